#ifndef PLATFORM_SAFE_FILE_H
#define PLATFORM_SAFE_FILE_H

// The program's own files (data files, the configuration file, the help
// file, the diagnostic copies of a transfer), read and written so that no
// name can hang the program or make it overwrite something that is not a
// file of its own.
//
// Only regular files are read or replaced. A name that is, or through
// symbolic links leads to, a FIFO, a device, a socket or a folder is
// refused before anything is opened for writing, and opened for reading
// only without blocking, so a FIFO never holds the program up.
//
// Every function returns true on success. On false, errno tells why: as the
// failing call set it, or EINVAL for a name that is not a regular file.

#include <cstddef>
#include <string>

namespace platform {

// Reads at most maxBytes from the start of the regular file `name` into
// bytes (which holds less when the file is shorter).
bool readRegularFile(const char *name, std::string &bytes, std::size_t maxBytes);

// Whether `name` is a regular file that readRegularFile could read.
bool isReadableRegularFile(const char *name);

// Puts bytes in the place of `name`, all of them or nothing: they are
// written to a new file of a unique name beside it, flushed to the disk,
// and only then renamed over the old file (whose permissions they take),
// after which the folder is flushed too. A file that may not be written
// (read-only) is refused, as writing it in place would be. Through a
// symbolic link the file it points to is replaced and the link stays. On
// any failure the old file is left exactly as it was and the new one is
// removed; a file size limit (ulimit -f) makes the write fail instead of
// ending the program.
bool replaceRegularFile(const char *name, const std::string &bytes);

}  // namespace platform

#endif

#include "platform/safe_file.h"

#include "platform/signal_hold.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Closes fd and removes the file `name` (when given) without losing the
// errno of the failure that led here. Returns false for the caller to pass
// on.
bool fail(int fd, const char *name = nullptr)
{
    int saved = errno;
    if (fd >= 0)
        ::close(fd);
    if (name)
        ::unlink(name);
    errno = saved;
    return false;
}

// Whether the name, followed through links, is something other than a
// regular file. Looked at before opening, so that no device is opened
// (opening a serial port alone raises its modem lines).
bool isOtherThanRegular(const char *name)
{
    struct stat st;
    return ::stat(name, &st) == 0 && !S_ISREG(st.st_mode);
}

// Whether the open file is a regular one; EINVAL when it is not. This
// settles it even if the name was changed after it was looked at.
bool isRegular(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// Opens a regular file for reading, never waiting (O_NONBLOCK, which a FIFO
// would otherwise wait with for a writer); -1 for anything else.
int openForReading(const char *name)
{
    if (isOtherThanRegular(name)) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!isRegular(fd)) {
        fail(fd);
        return -1;
    }
    return fd;
}

// The file that a save really replaces: through a symbolic link the file
// it points to, so that saving keeps the link.
std::string saveTarget(const char *name)
{
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(name, ec))) {
        fs::path target = fs::weakly_canonical(name, ec);
        if (!ec)
            return target.string();
    }
    return name;
}

// The permissions of a file the program creates, as open(2) would give it.
mode_t newFileMode()
{
    // umask can only be read by setting it; it is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::string &bytes)
{
    // At the size limit the kernel raises SIGXFSZ, which would end the
    // program; held back, the write fails with EFBIG instead.
    SignalHold hold({SIGXFSZ});
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// Flushes the folder that holds `name`, so that a rename in it lasts.
void flushFolder(const std::string &name)
{
    fs::path folder = fs::path(name).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool readRegularFile(const char *name, std::string &bytes, std::size_t maxBytes)
{
    bytes.clear();
    int fd = openForReading(name);
    if (fd < 0)
        return false;
    char buf[16384];
    while (bytes.size() < maxBytes) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, maxBytes - bytes.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(fd);
        }
        if (n == 0)
            break;
        bytes.append(buf, std::size_t(n));
    }
    ::close(fd);
    return true;
}

bool isReadableRegularFile(const char *name)
{
    int fd = openForReading(name);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool replaceRegularFile(const char *name, const std::string &bytes)
{
    const std::string target = saveTarget(name);
    struct stat old;
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            errno = EINVAL;
            return false;
        }
        // A file that may not be written is refused; the open does not
        // truncate, and does not wait should a FIFO have taken its place.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            return false;
        if (!isRegular(probe))
            return fail(probe);
        ::close(probe);
    }

    std::string temp = target + ".XXXXXX";
    int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    mode_t mode = exists ? old.st_mode & 07777 : newFileMode();
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0)
        return fail(fd, temp.c_str());
    if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
        return fail(-1, temp.c_str());
    // The new file is in place whatever this gives; a folder that cannot
    // be flushed leaves nothing to undo.
    flushFolder(target);
    return true;
}

}  // namespace platform

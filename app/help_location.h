#ifndef APP_HELP_LOCATION_H
#define APP_HELP_LOCATION_H

// Where F1 finds the help file "kv4720.HLP": in the current directory,
// else beside the program, else in the folder it was installed to.

#include <string>

// Remembers the program's own path (main's argv[0]) for helpFilePath.
void setProgramPath(const char *argv0);

// The first of the places above that holds the help file as a regular file
// that can be read; empty when none does (a FIFO or a folder of that name
// does not count).
std::string helpFilePath();

#endif

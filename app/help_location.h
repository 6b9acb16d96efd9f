#ifndef APP_HELP_LOCATION_H
#define APP_HELP_LOCATION_H

// Where F1 finds the help file "kv4720.HLP": in the current directory,
// else beside the program, else in the folder it was installed to.

#include <string>

// Remembers the program's own path (main's argv[0]) for helpFilePath.
void setProgramPath(const char *argv0);

// The first of the places above that holds the help file; the name in the
// current directory when none does, so that opening it fails.
std::string helpFilePath();

#endif

#ifndef APP_ABOUT_H
#define APP_ABOUT_H

// The program's title and version as the About box shows them; the
// command line's --version prints the version line.

const char ProgramTitle[] = "LTR KV4720 Programmer";
const char VersionLine[] = "Version 1.04 Mar 30 1995";

#endif

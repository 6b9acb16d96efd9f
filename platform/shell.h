#ifndef PLATFORM_SHELL_H
#define PLATFORM_SHELL_H

// The command interpreter for the program's shell command.

namespace platform {

// Clears the terminal, as the PC's "cls" does.
void clearScreen();

// Runs the command interpreter and waits until it ends: $COMSPEC when set,
// otherwise $SHELL, otherwise /bin/sh. The value is started directly as a
// program, never handed to another shell, so it cannot smuggle in further
// commands. Interrupt and quit keys reach only the interpreter meanwhile.
// Returns its exit status, or -1 when it could not be run.
int runInterpreter();

// The program runInterpreter starts.
const char *interpreterPath();

}  // namespace platform

#endif

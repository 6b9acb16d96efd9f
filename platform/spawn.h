#ifndef PLATFORM_SPAWN_H
#define PLATFORM_SPAWN_H

// Starting programs without a shell in between, for the printer pipe and
// the command interpreter. Internal to the platform layer.

#include <sys/types.h>

namespace platform {

// Starts argv[0] (looked up on PATH when it has no '/') with argv. With
// stdinPipe non-null the child's standard input is a pipe whose write end
// is stored there (close-on-exec). With errorFd 0 or more the child's
// standard error is that file instead of the program's. Interrupt and quit
// keys go to the child by default. Returns the child's pid, or -1.
pid_t spawn(const char *const argv[], int *stdinPipe, int errorFd = -1);

// Waits for the child; returns its exit status, or -1 when it did not exit
// normally.
int waitChild(pid_t pid);

// Whether `name` is an executable file in one of the PATH folders.
bool onPath(const char *name);

}  // namespace platform

#endif

/*
 * Clears the terminal and runs an interpreter as a direct child, with the interrupt and quit keys
 * ignored here from before the spawn until the wait is over.
 */
#include "platform/shell.h"

#include "platform/spawn.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace platform {

void clearScreen()
{
    std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
}

const char *interpreterPath()
{
    for (const char *name : {"COMSPEC", "SHELL"}) {
        const char *value = std::getenv(name);
        // An empty variable counts as unset, so the search goes on.
        if (value && *value)
            return value;
    }
    return "/bin/sh";
}

int runInterpreter()
{
    const char *argv[] = {interpreterPath(), nullptr};
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored signals stay ignored across fork and exec, so this relies on spawn resetting both in
    // the child.
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t pid = spawn(argv, nullptr);
    int status = pid < 0 ? -1 : waitChild(pid);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return status;
}

}  // namespace platform

/*
 * Forks and execs a program, waits for a child, and tests whether a name can be found on PATH. A
 * failed exec does not show in spawn's result: the pid is already returned, and the caller learns
 * of it as status 127 from waitChild.
 */
#include "platform/spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

pid_t spawn(const char *const argv[], int *stdinPipe, int errorFd)
{
    int fds[2] = {-1, -1};
    // Close-on-exec keeps the child from holding its own write end, which would deny it end of
    // file.
    if (stdinPipe && pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (stdinPipe) {
            dup2(fds[0], STDIN_FILENO);
        }
        if (errorFd >= 0)
            dup2(errorFd, STDERR_FILENO);
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    if (stdinPipe) {
        close(fds[0]);
        if (pid < 0)
            close(fds[1]);
        else
            *stdinPipe = fds[1];
    }
    return pid;
}

int waitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool onPath(const char *name)
{
    const char *path = std::getenv("PATH");
    if (!path)
        return false;
    std::string all(path);
    size_t from = 0;
    // The <= admits an empty last entry: "/bin:" gives "/bin", then at from = 5 an empty name,
    // meaning the current folder.
    while (from <= all.size()) {
        size_t to = all.find(':', from);
        if (to == std::string::npos)
            to = all.size();
        std::string dir = all.substr(from, to - from);
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

}  // namespace platform

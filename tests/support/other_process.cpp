/*
 * Forks helpers that act as another user or another program, with pipes joining them to the test.
 * asNobody carries a job's text back through one pipe until the child closes it. Holder uses two:
 * one reports whether the device was taken, the other keeps the child waiting until the destructor
 * closes it.
 */
#include "tests/support/other_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::string asNobody(gid_t gid, const std::function<std::string()> &job)
{
    const passwd *nobody = getpwnam("nobody");
    int out[2];
    if (!nobody || pipe(out) != 0)
        return "no user nobody";
    const uid_t uid = nobody->pw_uid;
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        std::string said = "could not become nobody";
        // The order matters: once setuid has given up root, the groups could no longer be changed.
        if (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0)
            said = job();
        if (write(out[1], said.data(), said.size()) < 0)
            _exit(1);
        // _exit skips the exit handlers and stream buffers copied from the test process.
        _exit(0);
    }
    // While the parent kept this end open, the read loop below would never see the end of the
    // pipe.
    close(out[1]);
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return got;
}

gid_t nobodysGroup()
{
    const passwd *nobody = getpwnam("nobody");
    return nobody ? nobody->pw_gid : static_cast<gid_t>(-1);
}

bool forDialoutOnly(const std::string &device)
{
    const group *dialout = getgrnam("dialout");
    return dialout && chown(device.c_str(), 0, dialout->gr_gid) == 0 &&
           chmod(device.c_str(), 0660) == 0;
}

Holder::Holder(const std::string &device, bool lock, bool exclusive)
{
    int ready[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_NAME, "kv-holder");
        // The child's own copy of the write end would keep its read below from ending.
        close(release[1]);
        const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const bool ok = fd >= 0 && (!lock || flock(fd, LOCK_EX | LOCK_NB) == 0) &&
                        (!exclusive || ioctl(fd, TIOCEXCL) == 0);
        char c;
        // Nothing is ever written to release; read gives 0 once the parent closes its end.
        if (write(ready[1], ok ? "y" : "n", 1) != 1 || read(release[0], &c, 1) != 0)
            _exit(1);
        if (exclusive)
            ioctl(fd, TIOCNXCL);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char c = 'n';
    held = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
}

Holder::~Holder()
{
    close(release[1]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

}  // namespace testsupport

/*
 * Runs jobs in forked children and hands the lines they write back to the caller. start gives each
 * child a pipe and the same index in children_ and forwardTo; run polls the pipes, delivers lines
 * and, at end of file, reaps the child and reports its status. Meanwhile a handler passes SIGINT
 * and SIGTERM on to the children, until run ends or the object is destroyed. The table and the
 * saved handlers are shared by the whole process, so one object at a time may forward.
 */
#include "platform/workers.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// The children a signal to the caller is passed on to. A slot is cleared
// once its child has ended, before the child is reaped, so that a process
// id the system has given to another process is never signalled.
const std::size_t MaxForwarded = 1024;
volatile pid_t forwardTo[MaxForwarded];
volatile std::sig_atomic_t forwardCount = 0;

struct sigaction oldInt, oldTerm;

void forward(int signal)
{
    // The handler can interrupt code that is about to look at errno, and kill may change it.
    const int saved = errno;
    for (std::sig_atomic_t i = 0; i < forwardCount; ++i) {
        // Zero marks an ended child; kill with pid 0 would signal the caller's whole process
        // group.
        if (forwardTo[i] > 0)
            kill(forwardTo[i], signal);
    }
    errno = saved;
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void Workers::Pipe::send(const std::string &line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the rest goes out in further writes.
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

Workers::~Workers()
{
    for (Child &c : children_) {
        // Closing the read end first makes a child blocked on a full pipe fail its write;
        // otherwise the wait below might not end.
        if (c.fd >= 0)
            ::close(c.fd);
        if (c.pid > 0)
            waitpid(c.pid, nullptr, 0);
    }
    stopForwarding();
}

bool Workers::start(const Job &job)
{
    // Ended children keep their entries, so the limit counts all that were started, not just those
    // running.
    if (children_.size() >= MaxForwarded)
        return false;
    if (!forwarding_) {
        forwardCount = 0;
        struct sigaction passOn {};
        passOn.sa_handler = forward;
        sigemptyset(&passOn.sa_mask);
        // Interrupted reads and waits resume by themselves; poll still returns EINTR.
        passOn.sa_flags = SA_RESTART;
        sigaction(SIGINT, &passOn, &oldInt);
        sigaction(SIGTERM, &passOn, &oldTerm);
        forwarding_ = true;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // No signal may reach the new child before it has its own handlers.
    const sigset_t stop = stopSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &stop, &old);
    const pid_t pid = fork();
    if (pid == 0) {
        // Kept open here, these read ends would stop a sibling's write from failing after the
        // caller closes its own.
        for (const Child &c : children_) {
            if (c.fd >= 0)
                ::close(c.fd);
        }
        ::close(fds[0]);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGPIPE, SIG_IGN);
        // A stop signal sent to the child since the fork is delivered here, with its default
        // action.
        sigprocmask(SIG_SETMASK, &old, nullptr);
        Pipe pipe(fds[1]);
        const int code = job(pipe);
        ::close(fds[1]);
        // _exit skips the caller's exit handlers and its copied output buffers; the caller sees
        // only the low eight bits of code.
        _exit(code);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return false;
    }
    Child child;
    child.pid = pid;
    child.fd = fds[0];
    children_.push_back(child);
    // The stop signals are still blocked, so one that arrives now finds this child in the table
    // once the mask is restored.
    forwardTo[children_.size() - 1] = pid;
    forwardCount = static_cast<std::sig_atomic_t>(children_.size());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return true;
}

bool Workers::take(Child &child, std::size_t i,
                   const std::function<void(std::size_t, const std::string &)> &line)
{
    char buf[4096];
    const ssize_t n = ::read(child.fd, buf, sizeof buf);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    // End of file needs every write end closed, which is why start closes the parent's copy right
    // after the fork.
    if (n == 0)
        return false;
    child.partial.append(buf, static_cast<std::size_t>(n));
    std::size_t start = 0;
    // With "ab" kept from before and "c\nde" just read, this delivers "abc" and leaves "de" for
    // the next read.
    for (std::size_t end; (end = child.partial.find('\n', start)) != std::string::npos;
         start = end + 1)
        line(i, child.partial.substr(start, end - start));
    child.partial.erase(0, start);
    return true;
}

void Workers::run(const std::function<void(std::size_t, const std::string &)> &line,
                  const std::function<void(std::size_t, int)> &ended)
{
    for (;;) {
        std::vector<pollfd> watched;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (children_[i].fd >= 0) {
                watched.push_back(pollfd{children_[i].fd, POLLIN, 0});
                which.push_back(i);
            }
        }
        if (watched.empty())
            break;
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;  // a signal, passed on
        for (std::size_t k = 0; k < watched.size(); ++k) {
            if (watched[k].revents == 0)
                continue;
            const std::size_t i = which[k];
            Child &c = children_[i];
            if (take(c, i, line))
                continue;
            ::close(c.fd);
            c.fd = -1;
            // A last line without a newline is still delivered, ahead of the call to ended.
            if (!c.partial.empty())
                line(i, c.partial);
            forwardTo[i] = 0;
            int status = 0;
            while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
            }
            c.pid = -1;
            // Exit code 3 is reported as 3, death by signal 15 as 143.
            ended(i, WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
        }
    }
    stopForwarding();
}

void Workers::stopForwarding()
{
    // Both run and the destructor come here; the guard keeps the second call from reinstalling
    // outdated handlers.
    if (!forwarding_)
        return;
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    forwardCount = 0;
    forwarding_ = false;
}

}  // namespace platform

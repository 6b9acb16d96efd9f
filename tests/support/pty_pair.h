#ifndef TESTS_SERIAL_PTY_PAIR_H
#define TESTS_SERIAL_PTY_PAIR_H

// A pseudo-terminal for port tests: the test holds the master end (the
// "radio" side) and COM port n of this process names the slave end.

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

class PtyPair {
  public:
    explicit PtyPair(int com = 1)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 && ptsname(master))
            slave = ptsname(master);
        setenv(("KV4720_COM" + std::to_string(com)).c_str(), slave.c_str(), 1);
    }
    ~PtyPair() { hangUp(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return master >= 0 && !slave.empty(); }
    void send(const std::string &bytes) const
    {
        if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }
    // What the port has sent, waiting up to `ms` for the first byte.
    std::string receive(int ms = 1000) const
    {
        std::string got;
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, got.empty() ? ms : 50) > 0) {
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // Closes the master end: the slave end sees a hang-up.
    void hangUp()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    int master = -1;
    std::string slave;
};

#endif

#include "platform/tty.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// The settings the link needs: raw, 8 data bits, no parity, one stop bit,
// receiver on, modem status ignored, no hardware or software flow control,
// lines left as they are on close, reads that wait for one byte (so that
// with O_NONBLOCK "nothing yet" is EAGAIN and a read of 0 is a hang-up).
void makeLineSettings(termios &t)
{
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
}

// tcsetattr succeeds when any one change took, so the settings are read
// back and every one the link depends on is checked.
bool settingsTook(const termios &want, const termios &got)
{
    const tcflag_t cmask = CSIZE | PARENB | CSTOPB | CRTSCTS | CREAD | CLOCAL | HUPCL;
    const tcflag_t imask = IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP;
    return (want.c_cflag & cmask) == (got.c_cflag & cmask) &&
           (want.c_iflag & imask) == (got.c_iflag & imask) &&
           (want.c_lflag & (ICANON | ECHO | ISIG)) == (got.c_lflag & (ICANON | ECHO | ISIG)) &&
           (want.c_oflag & OPOST) == (got.c_oflag & OPOST) && got.c_cc[VMIN] == 1 &&
           got.c_cc[VTIME] == 0 && cfgetispeed(&got) == B9600 && cfgetospeed(&got) == B9600;
}

bool unsupported(int e) { return e == ENOTTY || e == EINVAL || e == EOPNOTSUPP; }

// Closes what a failed open left half done, keeping the failure's errno.
template <class Device> int closeAndFail(Device &device)
{
    int e = errno;
    device.close();
    errno = e;
    return TtyErrFail;
}

bool wouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK; }

// read() and write(), retried when a signal interrupts them.
ssize_t readRetrying(int fd, uint8_t *buf, size_t len)
{
    ssize_t n;
    do
        n = ::read(fd, buf, len);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t writeRetrying(int fd, const uint8_t *buf, size_t len)
{
    ssize_t n;
    do
        n = ::write(fd, buf, len);
    while (n < 0 && errno == EINTR);
    return n;
}

timespec toTimespec(long long ns)
{
    if (ns < 0)
        ns = 0;
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// Sleeps on one descriptor; gives its revents, or 0 when the time ran out
// or a signal came. A negative timeoutNs waits without limit.
short pollOne(int fd, bool wantRead, bool wantWrite, long long timeoutNs, const sigset_t *mask)
{
    pollfd p{fd, static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0)), 0};
    timespec ts = toTimespec(timeoutNs);
    return ppoll(&p, 1, timeoutNs < 0 ? nullptr : &ts, mask) > 0 ? p.revents : 0;
}

}  // namespace

int Tty::open(const char *path)
{
    if (fd >= 0)
        return TtyErrArg;
    hangup = false;
    hupSeen = false;
    noModemLines = false;
    fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return TtyErrFail;
    if (!isatty(fd)) {
        errno = ENOTTY;
        return closeAndFail(*this);
    }
    // The lock keeps out every other program that locks (root ignores
    // TIOCEXCL); TIOCEXCL keeps out those that do not.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            errno = EBUSY;
        return closeAndFail(*this);
    }
    // Root gets past another program's exclusive mark, but the port is
    // still that program's (and closing would clear the mark it relies on).
    int marked = 0;
    if (ioctl(fd, TIOCGEXCL, &marked) == 0 && marked) {
        errno = EBUSY;
        return closeAndFail(*this);
    }
    if (ioctl(fd, TIOCEXCL) == 0)
        exclusive = true;
    else if (!unsupported(errno))
        return closeAndFail(*this);
    termios want;
    if (tcgetattr(fd, &want) != 0)
        return closeAndFail(*this);
    makeLineSettings(want);
    if (tcsetattr(fd, TCSANOW, &want) != 0)
        return closeAndFail(*this);
    termios got;
    if (tcgetattr(fd, &got) != 0)
        return closeAndFail(*this);
    if (!settingsTook(want, got)) {
        errno = EINVAL;
        return closeAndFail(*this);
    }
    return 0;
}

void Tty::close()
{
    if (fd < 0)
        return;
    // The exclusive mark belongs to the tty, not to this descriptor: clear
    // it, or a tty kept alive by someone else refuses the next open. Only
    // a mark set here is cleared; a failed open leaves the holder's.
    if (exclusive)
        ioctl(fd, TIOCNXCL);
    exclusive = false;
    flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

void Tty::markHungUp() { hangup = true; }

int Tty::read(uint8_t *buf, size_t len)
{
    if (fd < 0)
        return TtyErrArg;
    if (hangup)
        return 0;
    ssize_t n = readRetrying(fd, buf, len);
    if (n > 0)
        return static_cast<int>(n);
    if (n == 0) {
        markHungUp();
        return 0;
    }
    if (wouldBlock(errno)) {
        // Poll said "hung up" and there is nothing left to read.
        if (hupSeen)
            markHungUp();
        return 0;
    }
    if (errno == EIO || errno == ENXIO)
        markHungUp();
    return TtyErrFail;
}

int Tty::write(const uint8_t *buf, size_t len)
{
    if (fd < 0)
        return TtyErrArg;
    if (hangup)
        return static_cast<int>(len);  // a dead line swallows what is sent
    ssize_t n = writeRetrying(fd, buf, len);
    if (n >= 0)
        return static_cast<int>(n);
    if (wouldBlock(errno))
        return 0;
    if (errno == EIO || errno == ENXIO || errno == EPIPE) {
        markHungUp();
        return static_cast<int>(len);
    }
    return TtyErrFail;
}

int Tty::outputQueued()
{
    if (fd < 0)
        return TtyErrArg;
    int n = 0;
    if (hangup || ioctl(fd, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

int Tty::modemLines()
{
    if (fd < 0)
        return TtyErrArg;
    int m = 0;
    if (noModemLines || ioctl(fd, TIOCMGET, &m) != 0)
        return modemLinesFailed();
    return ((m & TIOCM_DTR) ? TtyDTR : 0) | ((m & TIOCM_RTS) ? TtyRTS : 0) |
           ((m & TIOCM_CTS) ? TtyCTS : 0) | ((m & TIOCM_DSR) ? TtyDSR : 0) |
           ((m & TIOCM_RI) ? TtyRI : 0) | ((m & TIOCM_CD) ? TtyDCD : 0);
}

int Tty::setModemLines(int bits)
{
    if (fd < 0)
        return TtyErrArg;
    int m = 0;
    if (noModemLines || ioctl(fd, TIOCMGET, &m) != 0)
        return modemLinesFailed();
    m &= ~(TIOCM_DTR | TIOCM_RTS);
    m |= ((bits & TtyDTR) ? TIOCM_DTR : 0) | ((bits & TtyRTS) ? TIOCM_RTS : 0);
    if (ioctl(fd, TIOCMSET, &m) != 0)
        return modemLinesFailed();
    return 0;
}

// A device without modem lines (a pseudo-terminal) is not asked again
// while it stays open: the driver looks at the lines on every tick.
int Tty::modemLinesFailed()
{
    if (noModemLines)
        return TtyErrSupp;
    if (!unsupported(errno))
        return TtyErrFail;
    noModemLines = true;
    return TtyErrSupp;
}

int Tty::setBreak(bool on)
{
    if (fd < 0)
        return TtyErrArg;
    if (ioctl(fd, on ? TIOCSBRK : TIOCCBRK) != 0)
        return unsupported(errno) ? TtyErrSupp : TtyErrFail;
    return 0;
}

int Tty::setSpeed(long rate)
{
    if (fd < 0)
        return TtyErrArg;
    static const struct {
        long rate;
        speed_t code;
    } speeds[] = {{300, B300},     {600, B600},      {1200, B1200},   {2400, B2400},
                  {4800, B4800},   {9600, B9600},    {19200, B19200}, {38400, B38400},
                  {57600, B57600}, {115200, B115200}};
    for (const auto &s : speeds) {
        if (s.rate != rate)
            continue;
        termios t;
        if (tcgetattr(fd, &t) != 0)
            return TtyErrFail;
        cfsetispeed(&t, s.code);
        cfsetospeed(&t, s.code);
        if (tcsetattr(fd, TCSANOW, &t) != 0)
            return TtyErrFail;
        return 0;
    }
    return TtyErrSupp;
}

int Tty::waitReady(bool wantRead, bool wantWrite, long long timeoutNs)
{
    if (fd < 0 || hangup || (!wantRead && !wantWrite)) {
        // Nothing to watch: only the time passes.
        timespec ts = toTimespec(timeoutNs);
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
        return 0;
    }
    short revents = pollOne(fd, wantRead, wantWrite, timeoutNs < 0 ? 0 : timeoutNs, nullptr);
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // Bytes that arrived before the hang-up are still worth reading.
        hupSeen = true;
        if (!(revents & POLLIN))
            markHungUp();
        return (revents & POLLIN) ? 1 : 0;
    }
    return ((revents & POLLIN) ? 1 : 0) | ((revents & POLLOUT) ? 2 : 0);
}

namespace {
SerialDeviceFactory *deviceFactory = nullptr;
}  // namespace

void setSerialDeviceFactory(SerialDeviceFactory *factory) { deviceFactory = factory; }

std::unique_ptr<SerialDevice> makeSerialDevice(const char *path)
{
    if (deviceFactory) {
        if (std::unique_ptr<SerialDevice> device = deviceFactory->make(path))
            return device;
    }
    return std::make_unique<Tty>();
}

int PtyMaster::open()
{
    if (master >= 0)
        return TtyErrArg;
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const char *name = nullptr;
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !(name = ptsname(master)) ||
        std::strlen(name) >= sizeof slave)
        return closeAndFail(*this);
    std::strcpy(slave, name);
    slaveFd = ::open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t;
    if (slaveFd < 0 || tcgetattr(slaveFd, &t) != 0)
        return closeAndFail(*this);
    makeLineSettings(t);
    if (tcsetattr(slaveFd, TCSANOW, &t) != 0)
        return closeAndFail(*this);
    return 0;
}

void PtyMaster::close()
{
    if (slaveFd >= 0)
        ::close(slaveFd);
    if (master >= 0)
        ::close(master);
    slaveFd = master = -1;
    slave[0] = '\0';
}

int PtyMaster::read(uint8_t *buf, size_t len)
{
    if (master < 0)
        return TtyErrArg;
    ssize_t n = readRetrying(master, buf, len);
    if (n >= 0)
        return static_cast<int>(n);
    return wouldBlock(errno) ? 0 : TtyErrFail;
}

int PtyMaster::write(const uint8_t *buf, size_t len)
{
    if (master < 0)
        return TtyErrArg;
    ssize_t n = writeRetrying(master, buf, len);
    if (n >= 0)
        return static_cast<int>(n);
    return wouldBlock(errno) ? 0 : TtyErrFail;
}

int PtyMaster::waitReady(bool wantRead, bool wantWrite, long long timeoutNs, const sigset_t *mask)
{
    if (master < 0)
        return TtyErrArg;
    short revents = pollOne(master, wantRead, wantWrite, timeoutNs, mask);
    return ((revents & POLLIN) ? 1 : 0) | ((revents & POLLOUT) ? 2 : 0);
}

namespace {
// The devices set for COM1 to COM4 in this process ("" where none is).
std::string comDevices[4];
}  // namespace

void setComDevice(int n, const char *path)
{
    if (n >= 1 && n <= 4)
        comDevices[n - 1] = path ? path : "";
}

const char *comDevicePath(int n, char *buf, size_t len)
{
    if (n >= 1 && n <= 4 && !comDevices[n - 1].empty())
        return comDevices[n - 1].c_str();
    char name[16];
    std::snprintf(name, sizeof name, "KV4720_COM%d", n);
    const char *env = std::getenv(name);
    if (env && *env)
        return env;
    std::snprintf(buf, len, "/dev/ttyS%d", n - 1);
    return buf;
}

}  // namespace platform

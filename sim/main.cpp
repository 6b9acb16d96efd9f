// kv4720-sim: a radio for the programmer to talk to, on a pseudo-terminal.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "sim/monitor.h"

namespace {

const char Usage[] =
    "Usage: kv4720-sim --link PATH --memory FILE [options]\n"
    "\n"
    "Plays a KV4720 radio's command monitor on a pseudo-terminal. The terminal's\n"
    "device is linked at PATH (point KV4720_COM1 at it) and the path is printed\n"
    "once the radio is ready. The radio answers at 9600 baud and runs until it is\n"
    "stopped (SIGINT or SIGTERM) or hangs up.\n"
    "\n"
    "  -l, --link PATH        where to put the symlink to the terminal (replaced)\n"
    "  -m, --memory FILE      the radio's memory, 3264 bytes for radio offsets\n"
    "                         0x1000 to 0x1CBF; created with a never-programmed\n"
    "                         image and its checksum when missing, rewritten after\n"
    "                         each download and each store into it\n"
    "  -g, --log FILE         append one line per line received, store and event,\n"
    "                         each after a CLOCK_MONOTONIC time stamp in ns\n"
    "\n"
    "Faults:\n"
    "      --silent           play a radio that is not attached: answer nothing,\n"
    "                         not even the echo, and store nothing (the lines\n"
    "                         received are still logged)\n"
    "      --lower-case       dump records in lower-case hex\n"
    "      --noise-prompts    send junk with a false start before each prompt\n"
    "      --noise-dump       send junk with a false start before the dump\n"
    "      --bad-checksum ADDR  dump the record at radio offset ADDR (hex) with a\n"
    "                         wrong checksum\n"
    "      --bad-data ADDR    dump the record at ADDR with its first data byte\n"
    "                         wrong (and the checksum of the right one)\n"
    "      --cut-after N      end every dump after N data records\n"
    "      --hangup-after N   hang up after receiving N bytes, as a pulled cable\n"
    "  -h, --help             show this text\n";

const long long ByteNs = 10LL * 1000000000LL / 9600;  // start, 8 data, stop bit

volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

long long nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Options {
    std::string link, memory, log;
    sim::Faults faults;
    long hangupAfter = -1;
};

bool parseNumber(const char *text, int base, long &value)
{
    char *end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, base);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

// 0: run; 1: usage error; 2: help shown.
int parseOptions(int argc, char **argv, Options &o)
{
    enum {
        Silent = 256,
        Lower,
        NoisePrompts,
        NoiseDump,
        BadChecksum,
        BadData,
        CutAfter,
        HangupAfter
    };
    static const option longOptions[] = {
        {"link", required_argument, nullptr, 'l'},
        {"memory", required_argument, nullptr, 'm'},
        {"log", required_argument, nullptr, 'g'},
        {"silent", no_argument, nullptr, Silent},
        {"lower-case", no_argument, nullptr, Lower},
        {"noise-prompts", no_argument, nullptr, NoisePrompts},
        {"noise-dump", no_argument, nullptr, NoiseDump},
        {"bad-checksum", required_argument, nullptr, BadChecksum},
        {"bad-data", required_argument, nullptr, BadData},
        {"cut-after", required_argument, nullptr, CutAfter},
        {"hangup-after", required_argument, nullptr, HangupAfter},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    int c;
    while ((c = getopt_long(argc, argv, "l:m:g:h", longOptions, nullptr)) != -1) {
        bool ok = true;
        switch (c) {
        case 'l': o.link = optarg; break;
        case 'm': o.memory = optarg; break;
        case 'g': o.log = optarg; break;
        case Silent: o.faults.silent = true; break;
        case Lower: o.faults.lowerCase = true; break;
        case NoisePrompts: o.faults.noisePrompts = true; break;
        case NoiseDump: o.faults.noiseDump = true; break;
        case BadChecksum: ok = parseNumber(optarg, 16, o.faults.badChecksumAt); break;
        case BadData: ok = parseNumber(optarg, 16, o.faults.badDataAt); break;
        case CutAfter: ok = parseNumber(optarg, 10, o.faults.cutAfter); break;
        case HangupAfter: ok = parseNumber(optarg, 10, o.hangupAfter); break;
        case 'h': std::fputs(Usage, stdout); return 2;
        default: ok = false; break;
        }
        if (!ok) {
            std::fprintf(stderr, "kv4720-sim: bad value for an option\n%s", Usage);
            return 1;
        }
    }
    if (optind != argc || o.link.empty() || o.memory.empty()) {
        std::fputs(Usage, stderr);
        return 1;
    }
    return 0;
}

bool loadMemory(const std::string &path, std::vector<uint8_t> &mem)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT)
            return false;
        mem = sim::defaultMemory();
        return true;
    }
    mem.assign(sim::MemorySize, 0);
    size_t n = std::fread(mem.data(), 1, mem.size(), f);
    bool exact = n == mem.size() && std::fgetc(f) == EOF;
    std::fclose(f);
    return exact;
}

// Written beside the file and renamed over it, so that a reader never sees
// half an image.
bool saveMemory(const std::string &path, const std::vector<uint8_t> &mem)
{
    std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(mem.data(), 1, mem.size(), f) == mem.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

class Log {
  public:
    explicit Log(const std::string &path)
    {
        if (!path.empty())
            file = std::fopen(path.c_str(), "a");
    }
    ~Log()
    {
        if (file)
            std::fclose(file);
    }
    bool failed(const std::string &path) const { return !path.empty() && !file; }
    // One line: the time stamp, then the text with control bytes as \xNN.
    void write(const std::string &text)
    {
        if (!file)
            return;
        std::fprintf(file, "%lld ", nowNs());
        for (unsigned char c : text) {
            if (c < 0x20 || c >= 0x7F || c == '\\')
                std::fprintf(file, "\\x%02X", c);
            else
                std::fputc(c, file);
        }
        std::fputc('\n', file);
        std::fflush(file);
    }

  private:
    FILE *file = nullptr;
};

// The pseudo-terminal: the master end is the radio's side. The emulator
// also keeps the slave end open (and never reads it), so that the PC
// closing its end is no hang-up here and the terminal outlives each open.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string slaveName;

    bool create()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        const char *name = ptsname(master);
        if (!name)
            return false;
        slaveName = name;
        slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0)
            return false;
        termios t;
        if (tcgetattr(slave, &t) != 0)
            return false;
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        return tcsetattr(slave, TCSANOW, &t) == 0;
    }
    void close()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }
};

bool placeLink(const std::string &link, const std::string &target)
{
    struct stat st;
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            errno = EEXIST;
            return false;
        }
        unlink(link.c_str());
    }
    return symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    int parsed = parseOptions(argc, argv, o);
    if (parsed != 0)
        return parsed == 2 ? 0 : 2;

    std::vector<uint8_t> mem;
    if (!loadMemory(o.memory, mem)) {
        std::fprintf(stderr, "kv4720-sim: %s: not a memory file of %u bytes\n", o.memory.c_str(),
                     sim::MemorySize);
        return 1;
    }
    if (!saveMemory(o.memory, mem)) {
        std::fprintf(stderr, "kv4720-sim: cannot write %s: %s\n", o.memory.c_str(),
                     std::strerror(errno));
        return 1;
    }
    Log log(o.log);
    if (log.failed(o.log)) {
        std::fprintf(stderr, "kv4720-sim: cannot open %s: %s\n", o.log.c_str(),
                     std::strerror(errno));
        return 1;
    }
    Pty pty;
    if (!pty.create() || !placeLink(o.link, pty.slaveName)) {
        std::fprintf(stderr, "kv4720-sim: cannot set up the terminal at %s: %s\n", o.link.c_str(),
                     std::strerror(errno));
        pty.close();
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);

    sim::Monitor monitor(mem, o.faults);
    monitor.onEvent = [&](const std::string &text) {
        log.write(text);
        // The file follows the memory after each download and each store.
        if ((text == "END" || text.compare(0, 4, "SET ") == 0) && monitor.memoryChanged) {
            saveMemory(o.memory, mem);
            monitor.memoryChanged = false;
        }
    };
    log.write("READY " + pty.slaveName);
    std::printf("%s\n", o.link.c_str());
    std::fflush(stdout);

    std::string out;        // bytes waiting to go out
    size_t sent = 0;        // of `out`, already on the line
    long long nextDue = 0;  // when the next byte has been fully sent
    long received = 0;
    bool hungUp = false;
    bool lineFull = false;  // the terminal took nothing last time
    while (!stopRequested && !hungUp) {
        long long now = nowNs();
        // Everything whose character time has passed goes out now.
        if (sent < out.size()) {
            if (nextDue < now - ByteNs)
                nextDue = now;  // the line was idle: start afresh
            size_t due = 0;
            while (sent + due < out.size() && nextDue + static_cast<long long>(due) * ByteNs <= now)
                ++due;
            if (due > 0) {
                ssize_t n = ::write(pty.master, out.data() + sent, due);
                lineFull = n <= 0;
                if (n > 0) {
                    sent += static_cast<size_t>(n);
                    nextDue += static_cast<long long>(n) * ByteNs;
                }
            }
            if (sent == out.size()) {
                out.clear();
                sent = 0;
            }
        }
        // While the terminal's buffer is full (nobody reads the other end),
        // wait for room instead of retrying at once.
        pollfd p{pty.master, static_cast<short>(POLLIN | (lineFull ? POLLOUT : 0)), 0};
        timespec wait{};
        timespec *timeout = nullptr;
        if (sent < out.size() && !lineFull) {
            long long ns = nextDue - nowNs();
            if (ns < 0)
                ns = 0;
            wait.tv_sec = static_cast<time_t>(ns / 1000000000LL);
            wait.tv_nsec = static_cast<long>(ns % 1000000000LL);
            timeout = &wait;
        }
        int r = ppoll(&p, 1, timeout, &waitMask);
        if (r > 0 && (p.revents & POLLOUT))
            lineFull = false;
        if (r <= 0 || !(p.revents & POLLIN))
            continue;
        uint8_t buf[256];
        ssize_t n = ::read(pty.master, buf, sizeof buf);
        for (ssize_t i = 0; i < n && !hungUp; ++i) {
            if (out.empty())
                nextDue = nowNs() + ByteNs;
            monitor.receive(buf[i], out);
            if (o.hangupAfter >= 0 && ++received >= o.hangupAfter)
                hungUp = true;
        }
    }
    if (hungUp)
        log.write("HANGUP");
    if (monitor.memoryChanged)
        saveMemory(o.memory, mem);
    pty.close();
    unlink(o.link.c_str());
    log.write("EXIT");
    return 0;
}

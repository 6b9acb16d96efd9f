// Measures what screen updates cost, side by side for two builds of the
// same program (tv_probe): one on the framework as it was, one on the
// framework as it is. Each runs in a pseudo-terminal of 80 by 25 and of 300
// by 100 as xterm; this program plays the user and measures:
//
// - processor time for one key typed into the dialog's input line (drawn,
//   idle work, flushed through the terminal encoder) and for one flush of
//   an unchanged screen: the program times these itself (see tv_probe), as
//   the pseudo-terminal's own cost of a key round trip (tens of
//   microseconds on a virtual machine, for any program) would hide them;
// - processor time (from the scheduler's account in /proc) and wake-ups
//   (voluntary context switches) per second while the program sits with
//   its menu open;
// - time from a key to the last byte of the screen's answer, for Alt+F
//   (the menu opens with its first item lit) and for a key in the field;
// - bytes for one key and for one full frame (after a resize).
//
// It prints the figures beside their targets; it checks nothing.
//
//   tv_screen_bench TODAY_PROBE NOW_PROBE [TODAY_LABEL]

#include <pty.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A number from a /proc file of the process: the first field of schedstat
// (nanoseconds on a processor) or the value after `key` in status.
long long procNumber(pid_t pid, const char *file, const std::string &key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string word;
    if (key.empty()) {
        long long v = 0;
        in >> v;
        return v;
    }
    while (in >> word)
        if (word == key) {
            long long v = 0;
            in >> v;
            return v;
        }
    return 0;
}

long long cpuNs(pid_t pid) { return procNumber(pid, "schedstat", ""); }

long long sleeps(pid_t pid) { return procNumber(pid, "status", "voluntary_ctxt_switches:"); }

// What the program sent after a key: how much, and when the last of it came.
struct Answer {
    size_t bytes = 0;
    Clock::time_point last;
};

// The probe on the master side of a pseudo-terminal.
class Session {
  public:
    Session(const std::string &program, int cols, int rows, const std::vector<std::string> &args)
    {
        winsize size{};
        size.ws_col = ushort(cols);
        size.ws_row = ushort(rows);
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            unsetenv("KV4720_COLORS");
            std::vector<char *> argv{const_cast<char *>(program.c_str())};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Session()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            close(master);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }

    void send(const char *keys)
    {
        if (write(master, keys, std::char_traits<char>::length(keys)) < 0)
            std::perror("write");
    }

    // Reads until the program has been silent for quietMs.
    Answer drain(int quietMs)
    {
        Answer a;
        a.last = Clock::now();
        while (readSome(quietMs, a)) {
        }
        return a;
    }

    void resize(int cols, int rows)
    {
        winsize size{};
        size.ws_col = ushort(cols);
        size.ws_row = ushort(rows);
        ioctl(master, TIOCSWINSZ, &size);
    }

  private:
    bool readSome(int waitMs, Answer &a)
    {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0)
            return false;
        char buf[65536];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            return false;
        a.bytes += size_t(n);
        a.last = Clock::now();
        return true;
    }

    pid_t pid = -1;
    int master = -1;
};

struct Figures {
    double keyCpuUs = 0, flushUs = 0, menuIdlePercent = 0, menuWakeups = 0;
    double menuLatencyMs = 0, keyLatencyMs = 0;
    double keyBytes = 0, frameBytes = 0;
};

// Quiet long enough to catch an answer that waits for an idle time-out.
const int quietMs = 250;
const double idleSeconds = 2.0;

void measureSession(const std::string &program, int cols, int rows, Figures &f)
{
    Session s(program, cols, rows, {});
    if (!s.started())
        return;
    s.drain(quietMs);  // the first screen

    // A full frame: the size changes and changes back.
    s.resize(cols + 1, rows);
    s.drain(quietMs);
    s.resize(cols, rows);
    f.frameBytes = double(s.drain(quietMs).bytes);

    // Keys in the field, one at a time: a letter, then Backspace.
    std::vector<double> latency;
    for (int i = 0; i < 10; ++i) {
        Clock::time_point sent = Clock::now();
        s.send(i % 2 ? "\x7f" : "x");
        Answer a = s.drain(quietMs);
        latency.push_back(msBetween(sent, a.last));
        if (i == 0)
            f.keyBytes = double(a.bytes);
    }
    f.keyLatencyMs = median(latency);

    // The menu: Alt+F opens it with its first item lit; Esc closes it.
    latency.clear();
    for (int i = 0; i < 3; ++i) {
        Clock::time_point sent = Clock::now();
        s.send("\x1b"
               "f");
        Answer a = s.drain(quietMs);
        latency.push_back(msBetween(sent, a.last));
        if (i == 2) {
            long long cpu = cpuNs(s.id()), woke = sleeps(s.id());
            std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
            f.menuIdlePercent = double(cpuNs(s.id()) - cpu) / 1e9 / idleSeconds * 100;
            f.menuWakeups = double(sleeps(s.id()) - woke) / idleSeconds;
        }
        s.send("\x1b");
        s.drain(quietMs);
    }
    f.menuLatencyMs = median(latency);
}

// Runs the probe with one of its own measurements (`what`, repeated about a
// hundred million cells' worth of times) and returns its figure.
double probeFigure(const std::string &program, int cols, int rows, const char *what)
{
    long count = std::max(1000L, 100000000L / (long(cols) * rows));
    char report[] = "/tmp/tv-screen-bench-XXXXXX";
    int fd = mkstemp(report);
    if (fd < 0)
        return 0;
    close(fd);
    unlink(report);
    double figure = 0;
    Session s(program, cols, rows, {what, std::to_string(count), report});
    for (int waited = 0; waited < 60000 && s.started(); waited += 50) {
        s.drain(0);
        std::ifstream in(report);
        if (in >> figure)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    unlink(report);
    return figure;
}

Figures measure(const std::string &program, int cols, int rows)
{
    Figures f;
    measureSession(program, cols, rows, f);
    f.keyCpuUs = probeFigure(program, cols, rows, "keys");
    f.flushUs = probeFigure(program, cols, rows, "flushes");
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tv_screen_bench TODAY_PROBE NOW_PROBE [TODAY_LABEL]\n");
        return 2;
    }
    std::string today = argv[1], now = argv[2];
    std::string label = argc > 3 ? argv[3] : today;

    struct Size {
        int cols, rows;
        Figures today, now;
    } sizes[] = {{80, 25, {}, {}}, {300, 100, {}, {}}};
    for (Size &z : sizes) {
        z.today = measure(today, z.cols, z.rows);
        z.now = measure(now, z.cols, z.rows);
    }

    struct Row {
        const char *what;
        int decimals;
        const char *target;
        double Figures::*field;
    } rows[] = {
        {"CPU for one typed key, us", 2, "<= 2", &Figures::keyCpuUs},
        {"CPU for a flush with nothing changed, us", 3, "<= 0.2", &Figures::flushUs},
        {"idle CPU in the menu, %", 3, "<= 0.05", &Figures::menuIdlePercent},
        {"idle wake-ups in the menu, per second", 1, "<= 10", &Figures::menuWakeups},
        {"Alt+F to last byte (menu open), ms", 2, "<= 1", &Figures::menuLatencyMs},
        {"key in a field to last byte, ms", 2, "<= 1", &Figures::keyLatencyMs},
        {"bytes for one key", 0, "<= today", &Figures::keyBytes},
        {"bytes for one full frame", 0, "<= today", &Figures::frameBytes},
    };
    std::printf("screen figures, tv_probe as xterm-256color in a pseudo-terminal\n");
    std::printf("today: %s\n", label.c_str());
    std::printf("%-42s %21s %21s   %s\n", "", "80 x 25", "300 x 100", "target");
    std::printf("%-42s %10s %10s %10s %10s\n", "", "today", "now", "today", "now");
    for (const Row &r : rows) {
        std::printf("%-42s", r.what);
        for (const Size &z : sizes) {
            std::printf("%11.*f", r.decimals, z.today.*r.field);
            std::printf("%11.*f", r.decimals, z.now.*r.field);
        }
        std::printf("   %s\n", r.target);
    }
    return 0;
}

// Measures the program as a dealer meets it, in a pseudo-terminal of 80 by
// 25: the time from start to the first complete screen, from Alt+X to the
// end of the process, its peak memory, and the bytes sent to the terminal
// for one key typed into a dialog field. Prints the figures beside their
// targets; it checks nothing.
//
//   app_bench [RUNS]

#include "app/datafile.h"

#include <pty.h>
#include <poll.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The program on the master side of a pseudo-terminal.
struct Session {
    pid_t pid = -1;
    int master = -1;
    std::string output;

    bool start(const fs::path &dir)
    {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0)
            return false;
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("TERM", "xterm-256color", 1);
            // A port nobody has, so the start-up probe costs nothing.
            setenv("KV4720_COM1", "/nonexistent/kv4720-bench", 1);
            execl(KV_PROGRAM, KV_PROGRAM, static_cast<char *>(nullptr));
            _exit(127);
        }
        return true;
    }

    // Reads what the program sends for at most timeoutMs; returns the
    // number of bytes read. Stops early once `until` has been seen.
    size_t read(int timeoutMs, const std::string &until = std::string())
    {
        size_t got = 0;
        Clock::time_point start = Clock::now();
        for (;;) {
            int left = timeoutMs - int(msSince(start));
            if (left <= 0)
                return got;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                return got;
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                return got;
            output.append(buf, size_t(n));
            got += size_t(n);
            if (!until.empty() && output.find(until) != std::string::npos)
                return got;
        }
    }

    // Reads until the program has been silent for quietMs.
    size_t drain(int quietMs)
    {
        size_t total = 0;
        while (size_t n = read(quietMs))
            total += n;
        return total;
    }

    void send(const std::string &keys)
    {
        if (::write(master, keys.data(), keys.size()) < 0)
            std::perror("write");
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    fs::path dir = fs::temp_directory_path() / ("kv4720-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    // A data file in place, so that the first screen is the desktop and
    // not the load error of a first start.
    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];
    if (!writeDataSet((dir / "kv4720.dat").c_str(), features, systems, calls)) {
        std::fprintf(stderr, "cannot write the data file in %s\n", dir.c_str());
        return 1;
    }

    std::vector<double> startMs, quitMs;
    std::vector<double> keyBytes;
    long peakKb = 0;
    for (int i = 0; i < runs; ++i) {
        Session s;
        Clock::time_point t0 = Clock::now();
        if (!s.start(dir)) {
            std::perror("forkpty");
            return 1;
        }
        // The status line is the last row drawn; its last item ends the
        // first screen.
        s.read(5000, "Menu");
        startMs.push_back(msSince(t0));
        s.drain(200);

        s.send("\x1bg");  // Alt+G: the features dialog, comments focused
        s.drain(300);
        s.send("a");
        keyBytes.push_back(double(s.drain(300)));
        s.send("\x1b");  // Esc closes the dialog
        s.drain(300);

        Clock::time_point tq = Clock::now();
        s.send("\x1bx");  // Alt+X
        int status = 0;
        rusage usage{};
        while (wait4(s.pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        quitMs.push_back(msSince(tq));
        peakKb = std::max(peakKb, usage.ru_maxrss);
        close(s.master);
    }
    fs::remove_all(dir);

    std::printf("kv4720 in an 80x25 pseudo-terminal, median of %d runs\n", runs);
    std::printf("  start to first screen  %8.2f ms   (target <= 20 ms)\n", median(startMs));
    std::printf("  Quit to exit           %8.2f ms   (target <= 50 ms)\n", median(quitMs));
    std::printf("  peak memory            %8.2f MB   (target <= 5 MB)\n", peakKb / 1024.0);
    std::printf("  bytes for one key      %8.0f      (target <= 32)\n", median(keyBytes));
    return 0;
}

// Measures the command line as a script meets it: the wall time of
// `kv4720 report` and `kv4720 ports` from start to exit, their standard
// output read through a pipe; then a whole `kv4720 write` (backup, download,
// read-back) against kv4720-sim on a pseudo-terminal, against the
// protocol's pace for the same work (link set-up, pauses and the
// characters awaited: the plan the progress display counts down), and the
// processor time it took. Prints the figures beside their targets; it
// checks nothing.
//
//   cli_bench [RUNS] [--no-radio]

#include "app/datafile.h"
#include "app/progress.h"
#include "tests/support/sim_radio.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Timed {
    int status = -1;
    double wallMs = 0;
    double cpuMs = 0;
    size_t outBytes = 0;
};

// Runs the program with `args` in `dir`, standard output into a pipe that
// is read to its end, standard error to /dev/null.
Timed runProgram(const fs::path &dir, const std::vector<std::string> &args)
{
    Timed t;
    int out[2];
    if (pipe(out) != 0)
        return t;
    Clock::time_point t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        dup2(out[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(KV_PROGRAM));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(KV_PROGRAM, argv.data());
        _exit(127);
    }
    close(out[1]);
    char buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        t.outBytes += n > 0 ? static_cast<size_t>(n) : 0;
    close(out[0]);
    rusage usage{};
    while (wait4(pid, &t.status, 0, &usage) < 0 && errno == EINTR) {
    }
    t.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    t.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median and worst wall time of `runs` runs of one command.
void timeCommand(const char *title, const fs::path &dir, const std::vector<std::string> &args,
                 int runs)
{
    std::vector<double> wall;
    size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        Timed t = runProgram(dir, args);
        if (!WIFEXITED(t.status) || WEXITSTATUS(t.status) != 0) {
            std::fprintf(stderr, "cli_bench: %s failed (status %d)\n", title, t.status);
            return;
        }
        wall.push_back(t.wallMs);
        bytes = t.outBytes;
    }
    std::printf("  %-22s median %6.2f ms, worst %6.2f ms  (target < 20 ms; %zu bytes out)\n", title,
                median(wall), *std::max_element(wall.begin(), wall.end()), bytes);
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = 21;
    bool noRadio = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-radio") == 0)
            noRadio = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    fs::path dir = fs::temp_directory_path() / ("kv4720-cli-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    // A data file with every system and call in use, so the report is as
    // long as it gets.
    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];
    for (int i = 0; i < SystemCount; ++i) {
        systems[i].base = 1;
        calls[i].systemNumber = i + 1;
    }
    if (!writeDataSet((dir / "fleet.dat").c_str(), features, systems, calls)) {
        std::fprintf(stderr, "cli_bench: cannot write the data file in %s\n", dir.c_str());
        return 1;
    }

    std::printf("kv4720 commands, %d runs each\n", runs);
    timeCommand("report", dir, {"report", "fleet.dat"}, runs);
    timeCommand("report --printer", dir, {"report", "fleet.dat", "--printer"}, runs);
    timeCommand("ports", dir, {"ports"}, runs);

    if (!noRadio) {
        testsupport::SimRadio radio;
        if (!radio.ok()) {
            std::fprintf(stderr, "cli_bench: the emulator did not start\n");
            return 1;
        }
        Timed t = runProgram(dir, {"write", "fleet.dat", "--port", radio.linkPath(), "--quiet"});
        const double floor = ProgressPlan::write(true).seconds();
        if (!WIFEXITED(t.status) || WEXITSTATUS(t.status) != 0) {
            std::fprintf(stderr, "cli_bench: the write failed (status %d)\n", t.status);
            return 1;
        }
        std::printf("kv4720 write (backup, download, read-back and compare) against kv4720-sim\n");
        std::printf("  wall time          %9.3f s\n", t.wallMs / 1e3);
        std::printf("  protocol pace      %9.3f s  (a Write and the backup's dump)\n", floor);
        std::printf("  wall / pace        %9.4f    (target at most 1.01)\n",
                    t.wallMs / 1e3 / floor);
        std::printf("  CPU user+system    %9.3f s  = %.3f %% of one core (target at most 1 %%)\n",
                    t.cpuMs / 1e3, 100.0 * t.cpuMs / t.wallMs);
    }
    fs::remove_all(dir);
    return 0;
}

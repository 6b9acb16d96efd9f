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

#include "app/progress.h"
#include "bench_support.h"
#include "tests/support/sim_radio.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
        bytes = t.output.size();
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
    if (!writeFullDataFile(dir / "fleet.dat")) {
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

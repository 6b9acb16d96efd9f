// Measures a fleet as a dealer runs one: `kv4720 write` (backup, download,
// read-back and compare) on one radio, then on four and on eight at once,
// each radio a kv4720-sim on a pseudo-terminal, all in the same run. For
// each: the wall time beside the single radio's (target at most 1.03
// times), the processor time of the program and all its radios' processes
// per radio (target at most 1 % of one core each), and the slowest gap
// between two download lines any radio received, from the emulators' own
// logs, beside the protocol's pace (a line, then a pause of 2 ticks: at
// most 3 ticks from one line to the next), and how late after the tick it
// was due on any line left. Prints the figures beside their targets;
// checks nothing. It takes about four minutes.
//
//   fleet_bench [RADIOS...]     (default: 4 8)

#include "bench_support.h"
#include "platform/tick.h"
#include "tests/support/sim_radio.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FleetRun {
    int radios = 0;
    Timed timed;
    double slowestGapMs = 0;  // between two download lines, over every radio
    int slowLines = 0;        // lines later than the pace allows
    double latestMs = 0;      // the latest a line left after the tick it was due on
    int lines = 0;
    int summaries = 0;  // "written and verified" lines
};

// A data record line, 43 characters and CR LF, takes this long on the
// line.
const double LineNs = 45 * 10.0 * 1e9 / 9600;

// The data record lines of the download radio `r` received after
// `sinceNs` (the segment record and the end record go at other times).
std::vector<testsupport::LogLine> downloadSince(const testsupport::SimRadio &r, uint64_t sinceNs)
{
    std::vector<testsupport::LogLine> recent;
    for (const testsupport::LogLine &l : r.log()) {
        if (l.ns >= sinceNs)
            recent.push_back(l);
    }
    std::vector<testsupport::LogLine> records;
    for (const testsupport::LogLine &l : testsupport::downloadLines(recent)) {
        if (l.text.compare(0, 6, "RX :10") == 0)
            records.push_back(l);
    }
    return records;
}

FleetRun writeFleet(const fs::path &dir,
                    const std::vector<std::unique_ptr<testsupport::SimRadio>> &radios, int n)
{
    FleetRun run;
    run.radios = n;
    // Each emulator's link is named "radio" in a folder of its own; the
    // fleet wants names of their own (they name the backups): "radio1", ...
    std::vector<std::string> args = {"write", "fleet.dat", "--quiet"};
    for (int i = 0; i < n; ++i)
        args.insert(args.end(), {"--port", (dir / ("radio" + std::to_string(i + 1))).string()});
    const uint64_t start = platform::monotonicNs();
    run.timed = runProgram(dir, args);
    // A line may follow the one before it by a pause of 2 ticks, which
    // lasts 2 to 3 tick periods, and a character's time of slack.
    const double paceMs = static_cast<double>(platform::nsAtTick(3)) / 1e6 + 10.0 / 9.6;
    for (int i = 0; i < n; ++i) {
        const std::vector<testsupport::LogLine> lines =
            downloadSince(*radios[static_cast<size_t>(i)], start);
        run.lines += static_cast<int>(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            // Each line is sent as a tick begins: how long after it did
            // its first character go?
            const auto left = static_cast<uint64_t>(static_cast<double>(lines[k].ns) - LineNs);
            const double late =
                static_cast<double>(left - platform::nsAtTick(platform::ticksAtNs(left))) / 1e6;
            run.latestMs = std::max(run.latestMs, late);
            if (k == 0)
                continue;
            const double gap = static_cast<double>(lines[k].ns - lines[k - 1].ns) / 1e6;
            run.slowestGapMs = std::max(run.slowestGapMs, gap);
            run.slowLines += gap > paceMs;
        }
    }
    // One radio alone prints no summary line: its exit code tells.
    std::istringstream out(run.timed.output);
    for (std::string line; std::getline(out, line);)
        run.summaries += line.find("  written and verified  ") != std::string::npos;
    if (n == 1)
        run.summaries = WIFEXITED(run.timed.status) && WEXITSTATUS(run.timed.status) == 0;
    return run;
}

void print(const FleetRun &run, double singleWallMs)
{
    const bool ok = WIFEXITED(run.timed.status) && WEXITSTATUS(run.timed.status) == 0;
    std::printf("%d radio%s at once%s\n", run.radios, run.radios == 1 ? "" : "s",
                ok ? "" : "  (FAILED: not every radio was written)");
    std::printf("  wall time          %9.3f s", run.timed.wallMs / 1e3);
    if (singleWallMs > 0)
        std::printf("  = %.4f x one radio's (target at most 1.03)",
                    run.timed.wallMs / singleWallMs);
    std::printf("\n");
    std::printf("  CPU user+system    %9.3f s  = %.3f %% of one core per radio (target at most "
                "1 %%)\n",
                run.timed.cpuMs / 1e3, 100.0 * run.timed.cpuMs / run.timed.wallMs / run.radios);
    std::printf("  slowest line gap   %9.1f ms  (pace: at most %.1f ms); %d of %d lines slower\n",
                run.slowestGapMs, static_cast<double>(platform::nsAtTick(3)) / 1e6 + 10.0 / 9.6,
                run.slowLines, run.lines);
    std::printf("  latest line        %9.1f ms after the tick it was due on\n", run.latestMs);
    std::printf("  written and verified  %d of %d\n", run.summaries, run.radios);
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> fleets;
    for (int i = 1; i < argc; ++i)
        fleets.push_back(std::max(2, std::atoi(argv[i])));
    if (fleets.empty())
        fleets = {4, 8};
    const int most = *std::max_element(fleets.begin(), fleets.end());

    fs::path dir = fs::temp_directory_path() / ("kv4720-fleet-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (!writeFullDataFile(dir / "fleet.dat")) {
        std::fprintf(stderr, "fleet_bench: cannot write the data file in %s\n", dir.c_str());
        return 1;
    }
    std::vector<std::unique_ptr<testsupport::SimRadio>> radios;
    for (int i = 0; i < most; ++i) {
        radios.push_back(std::make_unique<testsupport::SimRadio>());
        std::error_code ec;
        fs::create_symlink(radios.back()->linkPath(), dir / ("radio" + std::to_string(i + 1)), ec);
        if (!radios.back()->ok() || ec) {
            std::fprintf(stderr, "fleet_bench: emulator %d did not start\n", i + 1);
            return 1;
        }
    }

    std::printf("kv4720 write (backup, download, read-back and compare) against kv4720-sim\n");
    const FleetRun single = writeFleet(dir, radios, 1);
    print(single, 0);
    for (int n : fleets)
        print(writeFleet(dir, radios, n), single.timed.wallMs);
    fs::remove_all(dir);
    return 0;
}

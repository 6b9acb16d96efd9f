// A whole Write (download, read-back and compare) against kv4720-sim on a
// pseudo-terminal, measured against the protocol's own floor: the fixed
// waits of the link on the tick grid plus the time of the characters the
// run has to wait for at 9600 baud. Prints the figures; checks nothing.

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/prg_maps.h"
#include "platform/tick.h"
#include "tests/support/recording_console.h"
#include "tests/support/sim_radio.h"

namespace {

const double CharNs = 10.0 * 1e9 / 9600;  // start bit, 8 data bits, stop bit

// The earliest moment a timer of `ticks` started at `ns` reads as expired.
uint64_t expiry(uint64_t ns, int ticks)
{
    return platform::nsAtTick(platform::ticksAtNs(ns) + static_cast<uint64_t>(ticks) + 1);
}

double cpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}

// The floor of one Write started at `start`, walked step by step through
// what the link must wait for. Characters count where the link waits for
// them: the echoes it awaits and the dump; the echo of each download line
// arrives within the pause after it.
struct Floor {
    uint64_t at;
    double waitNs = 0, charNs = 0;

    explicit Floor(uint64_t start) : at(start) {}
    void timer(int ticks)
    {
        uint64_t next = expiry(at, ticks);
        waitNs += static_cast<double>(next - at);
        at = next;
    }
    void chars(size_t n)
    {
        double ns = static_cast<double>(n) * CharNs;
        charNs += ns;
        at += static_cast<uint64_t>(ns);
    }
    void establish()
    {
        timer(18);
        timer(18);
        timer(54);
    }
    void remove() { timer(18); }
};

long fileSize(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

int main()
{
    testsupport::SimRadio radio;
    if (!radio.ok() || chdir(radio.folder().c_str()) != 0) {
        std::fprintf(stderr, "write_bench: the emulator did not start\n");
        return 1;
    }
    radio.useAsCom(1);
    testsupport::RecordingConsole screen;

    radio_map map;
    reinterpret_cast<uint8_t *>(&map)[64 * 3 + 46] = 0x12;
    const double cpu0 = cpuSeconds();
    const uint64_t t0 = platform::monotonicNs();
    const int result = map.program(1);
    const uint64_t t1 = platform::monotonicNs();
    const double cpu = cpuSeconds() - cpu0;

    // The lines the radio received, to count the download and the echoes.
    size_t downloadLines = 0;
    bool inDownload = false;
    for (const std::string &line : radio.received()) {
        if (line == "*HEX")
            inDownload = true;
        else if (line == ":00000001FF")
            inDownload = false;
        else if (inDownload)
            ++downloadLines;
    }
    const long dumpAfterSegment = fileSize("read.hex");
    if (result != 0 || downloadLines != 205 || dumpAfterSegment <= 0) {
        std::fprintf(stderr,
                     "write_bench: the Write failed (result %d, %zu lines, dump %ld bytes)\n",
                     result, downloadLines, dumpAfterSegment);
        return 1;
    }

    Floor f(t0);
    // Download.
    f.establish();
    f.chars(std::string("*HEX\r\n").size());
    for (size_t i = 0; i < downloadLines; ++i)
        f.timer(2);
    f.chars(std::string(":00000001FF\r\n").size());
    f.remove();
    // Read-back.
    f.establish();
    f.chars(std::string("*DMP\r\n").size());
    f.chars(std::string("21000,21CBF,10\r\n").size());
    f.chars(std::string(":020000022000DC\r\n").size() + static_cast<size_t>(dumpAfterSegment));
    f.timer(18);
    f.chars(std::string("*RST\r\n").size());
    f.remove();

    rusage u;
    getrusage(RUSAGE_SELF, &u);
    const double wall = static_cast<double>(t1 - t0) / 1e9;
    const double floor = static_cast<double>(f.at - t0) / 1e9;
    std::printf("whole Write (program, download then read-back and compare)\n");
    std::printf("  wall time          %9.3f s\n", wall);
    std::printf(
        "  protocol floor     %9.3f s  (fixed waits %.3f s, characters at 9600 baud %.3f s)\n",
        floor, f.waitNs / 1e9, f.charNs / 1e9);
    std::printf("  wall / floor       %9.4f    (target at most 1.01)\n", wall / floor);
    std::printf("  CPU user+system    %9.3f s  = %.3f %% of one core (target at most 1 %%)\n", cpu,
                100.0 * cpu / wall);
    std::printf("  peak memory        %9.1f MB (maximum resident set)\n", u.ru_maxrss / 1024.0);
    return 0;
}

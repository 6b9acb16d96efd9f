// A whole Write (download, read-back and compare) and a whole Read against
// kv4720-sim on a pseudo-terminal, each measured against the protocol's
// own floor: the fixed waits of the link on the tick grid plus the time of
// the characters the run has to wait for at 9600 baud. Prints one figure a
// line ("write.ratio 1.0002"); checks nothing.
//
// Each operation runs between two changes of the process's name
// (prctl PR_SET_NAME "kv-write" or "kv-read", then "kv-done"), so that a
// trace of the process (bench/serial/compare.sh) can count the system
// calls of the operation alone.

#include <cstdio>
#include <string>
#include <sys/prctl.h>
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

// The floor of one operation started at `start`, walked step by step
// through what the link must wait for. Characters count where the link
// waits for them: the echoes it awaits and the dump; the echo of each
// download line arrives within the pause after it.
struct Floor {
    uint64_t at;

    explicit Floor(uint64_t start) : at(start) {}
    void timer(int ticks) { at = expiry(at, ticks); }
    void chars(size_t n) { at += static_cast<uint64_t>(static_cast<double>(n) * CharNs); }
    void establish()
    {
        timer(18);
        timer(18);
        timer(54);
    }
    void remove() { timer(18); }
    void download(size_t lines)
    {
        establish();
        chars(std::string("*HEX\r\n").size());
        for (size_t i = 0; i < lines; ++i)
            timer(2);
        chars(std::string(":00000001FF\r\n").size());
        remove();
    }
    // A dump of `dumpBytes` after the segment record.
    void dump(size_t dumpBytes)
    {
        establish();
        chars(std::string("*DMP\r\n").size());
        chars(std::string("21000,21CBF,10\r\n").size());
        chars(std::string(":020000022000DC\r\n").size() + dumpBytes);
        timer(18);
        chars(std::string("*RST\r\n").size());
        remove();
    }
};

long fileSize(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

struct Run {
    uint64_t startNs = 0, endNs = 0;
    double cpu = 0;
};

// Runs `operation` under the process name `name`, timed.
template <class Operation> Run measure(const char *name, Operation operation)
{
    Run r;
    prctl(PR_SET_NAME, name, 0, 0, 0);
    const double cpu0 = cpuSeconds();
    r.startNs = platform::monotonicNs();
    operation();
    r.endNs = platform::monotonicNs();
    r.cpu = cpuSeconds() - cpu0;
    prctl(PR_SET_NAME, "kv-done", 0, 0, 0);
    return r;
}

void print(const char *what, const Run &r, const Floor &f)
{
    const double wall = static_cast<double>(r.endNs - r.startNs) / 1e9;
    const double floor = static_cast<double>(f.at - r.startNs) / 1e9;
    std::printf("%s.wall_s %.3f\n", what, wall);
    std::printf("%s.floor_s %.3f\n", what, floor);
    std::printf("%s.ratio %.4f\n", what, wall / floor);
    std::printf("%s.cpu_pct %.3f\n", what, 100.0 * r.cpu / wall);
}

// Makes the emulator COM1 and works in its folder (write.hex, read.hex).
bool startRadio(testsupport::SimRadio &radio)
{
    if (!radio.ok() || chdir(radio.folder().c_str()) != 0) {
        std::fprintf(stderr, "serial_bench: the emulator did not start\n");
        return false;
    }
    radio.useAsCom(1);
    return true;
}

}  // namespace

int main()
{
    testsupport::RecordingConsole screen;
    radio_map map;
    reinterpret_cast<uint8_t *>(&map)[64 * 3 + 46] = 0x12;

    int result = -1;
    size_t downloadLines = 0;
    long dumpAfterSegment = -1;
    {
        testsupport::SimRadio radio;
        if (!startRadio(radio))
            return 1;
        const Run write = measure("kv-write", [&] { result = map.program(1); });
        // The lines the radio received, to count the download.
        bool inDownload = false;
        for (const std::string &line : radio.received()) {
            if (line == "*HEX")
                inDownload = true;
            else if (line == ":00000001FF")
                inDownload = false;
            else if (inDownload)
                ++downloadLines;
        }
        dumpAfterSegment = fileSize("read.hex");
        if (result != 0 || downloadLines != 205 || dumpAfterSegment <= 0) {
            std::fprintf(stderr,
                         "serial_bench: the Write failed (result %d, %zu lines, dump %ld bytes)\n",
                         result, downloadLines, dumpAfterSegment);
            return 1;
        }
        Floor f(write.startNs);
        f.download(downloadLines);
        f.dump(static_cast<size_t>(dumpAfterSegment));
        print("write", write, f);
    }
    {
        // A radio that was never programmed.
        testsupport::SimRadio radio;
        if (!startRadio(radio))
            return 1;
        radio_map read;
        const Run r = measure("kv-read", [&] { result = read.load(1, 0); });
        if (result != 0) {
            std::fprintf(stderr, "serial_bench: the Read failed (result %d)\n", result);
            return 1;
        }
        Floor f(r.startNs);
        f.dump(static_cast<size_t>(fileSize("read.hex")));
        print("read", r, f);
    }
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak_memory_mb %.1f\n", u.ru_maxrss / 1024.0);
    return 0;
}

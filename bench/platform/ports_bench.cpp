// Measures the port listing on this machine as `kv4720 ports` meets it: the
// first listing in a fresh process, the median listing after it, the
// formatting alone, and the doctor's search for the holder of a busy port
// (the same pass over every process). Prints the figures beside the target
// (the whole command under 20 ms); it checks nothing.
//
//   ports_bench [ROUNDS]

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

template <class F> double medianMs(int rounds, F f)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point t = Clock::now();
        f();
        times.push_back(msSince(t));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int processCount()
{
    int n = 0;
    if (DIR *d = opendir("/proc")) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] >= '1' && e->d_name[0] <= '9';
        closedir(d);
    }
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    Clock::time_point t = Clock::now();
    platform::PortListing listing = platform::listSerialPorts();
    const double first = msSince(t);
    const double list = medianMs(rounds, [&] { listing = platform::listSerialPorts(); });
    std::string text;
    const double format = medianMs(rounds, [&] { text = platform::formatPortListing(listing); });
    const double doctor =
        medianMs(rounds, [] { return platform::diagnoseOpenFailure("COM1", EBUSY).line(); });

    std::printf("%s\n", text.c_str());
    std::printf("processes on this machine       %d\n", processCount());
    std::printf("serial devices listed           %zu\n", listing.devices.size());
    std::printf("first listing (fresh process)   %.2f ms   (target: ports under 20 ms)\n", first);
    std::printf("listing, median of %-4d         %.2f ms\n", rounds, list);
    std::printf("formatting, median              %.4f ms\n", format);
    std::printf("holder search for EBUSY, median %.2f ms\n", doctor);
    return 0;
}

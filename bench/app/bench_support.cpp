/*
 * Forks and executes the benchmarked program, collects its output through a pipe, then reaps it
 * for exit status and processor time. The order matters: the pipe is emptied before the wait,
 * since a child blocked on a full pipe would never exit. A separate helper fills the data set
 * those runs work on.
 */
#include "bench_support.h"

#include "app/datafile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

using Clock = std::chrono::steady_clock;

Timed runProgram(const std::filesystem::path &dir, const std::vector<std::string> &args)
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
    // The parent's copy of the write end must go, or the read loop below would never see end of
    // file.
    close(out[1]);
    char buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            t.output.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // The usage of the child and of every child of its own it waited for.
    rusage usage{};
    while (wait4(pid, &t.status, 0, &usage) < 0 && errno == EINTR) {
    }
    t.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // Seconds and microseconds both become milliseconds: 1 s and 250000 us give 1250.
    t.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return t;
}

bool writeFullDataFile(const std::filesystem::path &file)
{
    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];
    // One index serves both arrays, so CallCount must be at least SystemCount; calls[0] gets
    // system number 1.
    for (int i = 0; i < SystemCount; ++i) {
        systems[i].base = 1;
        calls[i].systemNumber = i + 1;
    }
    return writeDataSet(file.c_str(), features, systems, calls);
}

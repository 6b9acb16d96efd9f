// Jobs in child processes of their own: each job's lines arrive in its
// order, each end with its exit code or its signal; SIGTERM to the caller
// goes on to every job still running and leaves the caller standing.

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "platform/workers.h"

namespace {

using Pipe = platform::Workers::Pipe;

volatile std::sig_atomic_t gotSignal = 0;
void keepSignal(int signal) { gotSignal = signal; }

// A job that says it is ready, sleeps until SIGTERM comes and tells which
// signal that was.
int waitForTerm(Pipe &pipe)
{
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &old);
    std::signal(SIGTERM, keepSignal);
    pipe.send("ready");
    while (gotSignal == 0)
        sigsuspend(&old);
    pipe.send("got " + std::to_string(gotSignal));
    return 0;
}

struct Seen {
    std::map<size_t, std::vector<std::string>> lines;
    std::map<size_t, int> ends;
};

TEST(Workers, EachJobsLinesInItsOrderAndItsEnd)
{
    platform::Workers workers;
    for (int job = 0; job < 3; ++job) {
        ASSERT_TRUE(workers.start([job](Pipe &pipe) {
            for (int n = 0; n < 200; ++n)
                pipe.send("job " + std::to_string(job) + " line " + std::to_string(n));
            if (job == 2)
                std::raise(SIGKILL);
            return job + 3;
        }));
    }
    Seen seen;
    workers.run([&](size_t i, const std::string &line) { seen.lines[i].push_back(line); },
                [&](size_t i, int status) {
                    EXPECT_EQ(seen.ends.count(i), 0u);
                    EXPECT_EQ(seen.lines[i].size(), 200u);  // every line before the end
                    seen.ends[i] = status;
                });
    EXPECT_EQ(seen.ends, (std::map<size_t, int>{{0, 3}, {1, 4}, {2, 128 + SIGKILL}}));
    for (size_t i = 0; i < 3; ++i) {
        for (size_t n = 0; n < 200; ++n)
            EXPECT_EQ(seen.lines[i][n], "job " + std::to_string(i) + " line " + std::to_string(n));
    }
}

TEST(Workers, ASignalToTheCallerGoesOnToEveryJob)
{
    platform::Workers workers;
    ASSERT_TRUE(workers.start(waitForTerm));
    ASSERT_TRUE(workers.start(waitForTerm));
    // A job that keeps the default action ends by the signal.
    ASSERT_TRUE(workers.start([](Pipe &pipe) {
        pipe.send("ready");
        for (;;)
            pause();
        return 0;
    }));
    Seen seen;
    int ready = 0;
    workers.run(
        [&](size_t i, const std::string &line) {
            seen.lines[i].push_back(line);
            if (line == "ready" && ++ready == 3)
                std::raise(SIGTERM);
        },
        [&](size_t i, int status) { seen.ends[i] = status; });
    EXPECT_EQ(seen.lines[0], (std::vector<std::string>{"ready", "got 15"}));
    EXPECT_EQ(seen.lines[1], (std::vector<std::string>{"ready", "got 15"}));
    EXPECT_EQ(seen.ends, (std::map<size_t, int>{{0, 0}, {1, 0}, {2, 128 + SIGTERM}}));
    // The caller's own handling is back.
    EXPECT_EQ(std::signal(SIGTERM, SIG_DFL), SIG_DFL);
}

}  // namespace

// The command line as a real process, where only a process shows it: no
// screen and no terminal needed for a command; a second program on a port
// in use turned away while the first goes on; SIGTERM in the middle of a
// write stopping it between two lines, with the radio's state told.

#include "test_files.h"
#include "tests/support/sim_radio.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The program started in `dir` with `args`, its standard input from
// /dev/null, its output into files.
class Program {
  public:
    Program(const fs::path &dir, const std::vector<std::string> &args)
        : out(dir / ("out-" + std::to_string(counter))),
          err(dir / ("err-" + std::to_string(counter)))
    {
        ++counter;
        pid = fork();
        if (pid != 0)
            return;
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, STDIN_FILENO);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        setsid();  // no controlling terminal
        std::vector<char *> argv{const_cast<char *>(KV_PROGRAM)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(KV_PROGRAM, argv.data());
        _exit(127);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;
    ~Program()
    {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The exit code, waiting up to `seconds`; -1 when it has not ended.
    int wait(double seconds)
    {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        while (status < 0) {
            int s;
            if (waitpid(pid, &s, WNOHANG) == pid)
                status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            else if (Clock::now() > end)
                return -1;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }

    pid_t pid = -1;
    int status = -1;
    fs::path out, err;

  private:
    static int counter;
};

int Program::counter = 0;

// Waits up to `seconds` for the emulator to have received `count` lines
// that start with `prefix`.
bool receivedLines(const testsupport::SimRadio &radio, const std::string &prefix, size_t count,
                   double seconds)
{
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    for (;;) {
        size_t n = 0;
        for (const std::string &line : radio.received())
            n += line.compare(0, prefix.size(), prefix) == 0;
        if (n >= count)
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

size_t linesStarting(const testsupport::SimRadio &radio, const std::string &prefix)
{
    size_t n = 0;
    for (const std::string &line : radio.received())
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

class CommandProcess : public ::testing::Test {
  protected:
    void SetUp() override { dir = scratchDir(); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(CommandProcess, ACommandNeedsNoTerminal)
{
    // Without a terminal and without TERM: the version line and nothing
    // else, not a byte of screen set-up.
    ::unsetenv("TERM");
    Program version(dir, {"--version"});
    EXPECT_EQ(0, version.wait(10));
    EXPECT_EQ("Version 1.04 Mar 30 1995\n", bytesOf(version.out));
    EXPECT_EQ("", bytesOf(version.err));
}

TEST_F(CommandProcess, SecondProgramTurnedAwayThenSigtermStopsTheWrite)
{
    testsupport::SimRadio radio;
    ASSERT_TRUE(radio.ok());
    ASSERT_TRUE(sampleData().save(dir / "data.dat"));
    Program writer(dir, {"write", "data.dat", "--no-backup", "--port", radio.linkPath()});
    // The download has begun: a few record lines are through.
    ASSERT_TRUE(receivedLines(radio, ":10", 3, 20)) << bytesOf(writer.err);

    // A second program on the same port is turned away at once.
    Program second(dir, {"verify", "data.dat", "--port", radio.linkPath()});
    EXPECT_EQ(3, second.wait(10));
    EXPECT_EQ("", bytesOf(second.out));
    const std::string refused = bytesOf(second.err);
    EXPECT_NE(std::string::npos, refused.find(radio.linkPath() + ": held by")) << refused;

    // ... and the first goes on undisturbed.
    const size_t before = linesStarting(radio, ":10");
    ASSERT_TRUE(receivedLines(radio, ":10", before + 3, 5));
    EXPECT_EQ(-1, writer.wait(0));

    // SIGTERM: the write stops between two lines, within the link's
    // closing pause, and says what the radio holds now.
    Clock::time_point signalled = Clock::now();
    ASSERT_EQ(0, kill(writer.pid, SIGTERM));
    EXPECT_EQ(4, writer.wait(10));
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(3));
    EXPECT_EQ("", bytesOf(writer.out));
    const std::string said = bytesOf(writer.err);
    EXPECT_NE(std::string::npos,
              said.find("kv4720: stopped by SIGTERM while the radio was written; it is not "
                        "programmed and holds part of data.dat; write again\n"))
        << said;
    for (const std::string &line : radio.received()) {
        EXPECT_NE(":00000001FF", line);  // no end record: the radio takes nothing as complete
        if (line.compare(0, 3, ":10") == 0) {
            EXPECT_EQ(43u, line.size()) << line;  // every record line whole
        }
    }
    EXPECT_LT(linesStarting(radio, ":10"), 204u);
}

}  // namespace

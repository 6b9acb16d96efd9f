// The host layer the program leans on beside the serial port: the tick
// grid, the printer and the command interpreter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/printer.h"
#include "platform/shell.h"
#include "platform/tick.h"

namespace {

// The two fixed values pin the rate: an hour gives 65543, which is 65536 + 7, so ticksAtNs() does
// not wrap, while a 16-bit count would read 7 there.
TEST(TickGrid, RunsAtTheTimerChipsRateAndEachTickHasAFirstNanosecond)
{
    EXPECT_EQ(platform::ticksAtNs(1000000000ull), 18u);
    EXPECT_EQ(platform::ticksAtNs(3600ull * 1000000000ull),
              65543u);  // the 16-bit count wraps in an hour
    // nsAtTick() has to round up: the nanosecond it returns already belongs to its tick and the
    // one before still to the previous tick. Tick 0 is left out because both `first - 1` and `tick
    // - 1` would wrap below zero.
    for (uint64_t tick : {1ull, 2ull, 18ull, 65535ull, 123456789ull}) {
        uint64_t first = platform::nsAtTick(tick);
        EXPECT_EQ(platform::ticksAtNs(first), tick);
        EXPECT_EQ(platform::ticksAtNs(first - 1), tick - 1);
    }
    // The clock is read before the count, so the count may be the same tick or the next, never an
    // earlier one.
    const uint64_t now = platform::monotonicNs();
    const uint16_t count = platform::tickCount();
    // The difference is cast back to 16 bits because the subtraction is done in int: a count of 0
    // after 65535 gives -65535, which the cast turns into 1.
    EXPECT_LE(static_cast<uint16_t>(count - static_cast<uint16_t>(platform::ticksAtNs(now))), 1);
}

class Scratch : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp() replaces the X's in place.
        char pattern[] = "/tmp/kv4720-platform-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
    std::string read(const std::string &name)
    {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir;
};

using PrinterTest = Scratch;

TEST_F(PrinterTest, AFileIsAppendedToWithCarriageReturnsBeforeLineFeeds)
{
    setenv("KV4720_PRINTER", (dir + "/prn").c_str(), 1);
    // The second round opens the same file again; x0 must still stand before x1, so open() may not
    // truncate.
    for (int i = 0; i < 2; ++i) {
        platform::Printer printer;
        ASSERT_TRUE(printer.open());
        printer.stream() << "Features\n\n  Comments: x" << i << '\n';
        printer.stream().put('\f');
        EXPECT_EQ(printer.close(), 0);
    }
    EXPECT_EQ(read("prn"),
              "Features\r\n\r\n  Comments: x0\r\n\fFeatures\r\n\r\n  Comments: x1\r\n\f");
}

TEST_F(PrinterTest, APipeFeedsTheCommandAndReportsItsFailure)
{
    setenv("KV4720_PRINTER", ("|cat > '" + dir + "/piped'").c_str(), 1);
    {
        platform::Printer printer;
        ASSERT_TRUE(printer.open());
        // Two literals, because a hex escape takes every hex digit that follows: "\x1bE" would be
        // read as one number.
        printer.stream() << "\x1b"
                            "E";
        printer.stream() << "a\nb\n";
        EXPECT_EQ(printer.close(), 0);
    }
    EXPECT_EQ(read("piped"), "\x1b"
                             "Ea\r\nb\r\n");

    // A command that reads nothing and fails: no SIGPIPE, a failed close.
    setenv("KV4720_PRINTER", "|exit 3", 1);
    platform::Printer printer;
    ASSERT_TRUE(printer.open());
    // More than a pipe holds by default on Linux (65536 bytes), so the text cannot just vanish
    // into the buffer of a command that never reads.
    printer.stream() << std::string(200000, 'x');
    EXPECT_NE(printer.close(), 0);
}

TEST_F(PrinterTest, ACommandsComplaintsGoNowhereAndItsExitStatusCounts)
{
    // The program's standard error is the terminal its screen is on; the
    // command's must not be, whatever it writes there.
    int saved = dup(STDERR_FILENO);
    FILE *err = std::fopen((dir + "/stderr").c_str(), "w");
    ASSERT_TRUE(err);
    // Done before open(), so that the command inherits the file as its standard error.
    dup2(fileno(err), STDERR_FILENO);
    struct Case {
        const char *command;
        int closed;
    };
    // A command that reads all its input and then exits with 4 sets one flag; one that cannot be
    // found reads nothing either, so the failed write is added to it.
    const Case cases[] = {
        {"|echo complaint >&2; cat > /dev/null", 0},
        {"|echo complaint >&2; cat > /dev/null; exit 4", platform::PrinterCommandFailed},
        {"|nosuchcommand-kv4720", platform::PrinterCommandFailed | platform::PrinterWriteFailed},
    };
    int results[3];
    for (int i = 0; i < 3; ++i) {
        setenv("KV4720_PRINTER", cases[i].command, 1);
        platform::Printer printer;
        if (!printer.open()) {
            results[i] = -2;
            continue;
        }
        printer.stream() << std::string(200000, 'x');
        results[i] = printer.close();
    }
    // Standard error comes back before the results are checked, which is why they were collected
    // first.
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(err);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cases[i].closed, results[i]) << cases[i].command;
    EXPECT_EQ(read("stderr"), "");
}

TEST_F(PrinterTest, WithoutASettingOrLpThereIsNoPrinter)
{
    unsetenv("KV4720_PRINTER");
    const char *oldPath = std::getenv("PATH");
    // A copy, because setenv() may invalidate the pointer getenv() gave.
    std::string saved = oldPath ? oldPath : "";
    setenv("PATH", dir.c_str(), 1);
    platform::Printer printer;
    EXPECT_FALSE(printer.open());
    printer.stream() << "dropped\n";
    EXPECT_EQ(printer.close(), -1);

    // An executable named lp on PATH is used.
    std::ofstream(dir + "/lp") << "#!/bin/sh\n/bin/cat > '" << dir << "/lp-out'\n";
    chmod((dir + "/lp").c_str(), 0755);
    EXPECT_TRUE(printer.open());
    printer.stream() << "line\n";
    EXPECT_EQ(printer.close(), 0);
    // TearDown() finds rm through PATH, so it has to be restored by then.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(read("lp-out"), "line\r\n");
}

using ShellTest = Scratch;

TEST_F(ShellTest, InterpreterIsComspecThenShellThenBinSh)
{
    // The two programs differ in exit status, 1 and 0, so the result shows which variable was
    // followed.
    setenv("COMSPEC", "/bin/false", 1);
    setenv("SHELL", "/bin/true", 1);
    EXPECT_STREQ(platform::interpreterPath(), "/bin/false");
    EXPECT_EQ(platform::runInterpreter(), 1);
    unsetenv("COMSPEC");
    EXPECT_EQ(platform::runInterpreter(), 0);
    unsetenv("SHELL");
    EXPECT_STREQ(platform::interpreterPath(), "/bin/sh");
}

TEST_F(ShellTest, AComspecWithACommandLineIsNotHandedToAShell)
{
    const std::string marker = dir + "/injected";
    // The whole value is taken as one program path, which does not exist, hence 127. A shell would
    // have run /bin/true and then created the marker.
    setenv("COMSPEC", ("/bin/true; touch " + marker).c_str(), 1);
    EXPECT_EQ(platform::runInterpreter(), 127);
    struct stat st;
    EXPECT_NE(stat(marker.c_str(), &st), 0);
    unsetenv("COMSPEC");
}

}  // namespace

// The radio commands against a radio that answers nothing (a terminal
// nobody plays), on the invented clock: every wait runs into its time-out
// at once. The exit code and its line, standard output empty, nothing
// written when the backup cannot be read, no file when the read fails, and
// a trace that shows each wait with its time-out.

#include "app/cli.h"
#include "cli_fixture.h"
#include "test_files.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/pty_pair.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class SilentRadioTest : public CommandLineTest {
  protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ASSERT_TRUE(radio.ok());
        ::setenv("KV4720_COM1", radio.slave.c_str(), 1);
        writeBytes("data.dat", defaultDataFile());
    }
    // Every byte sent to the radio, in order.
    std::string heard() { return sent += radio.receive(0); }

    FakeTicks ticks;
    PtyPair radio;
    std::string sent;
};

TEST_F(SilentRadioTest, VerifyTellsOfNoAnswerAndTracesEveryWait)
{
    CommandOutcome r = run({"verify", "data.dat", "--trace", "trace.txt"});
    expectFailure(r, ExitRadio, "COM1 is " + radio.slave + ": no answer from the radio");
    EXPECT_NE(std::string::npos, r.err.find("is it switched on, in programming mode")) << r.err;
    EXPECT_EQ("", r.out);

    // Each wait of the dump with its time-out and how it ended, after a
    // time stamp; then the outcome.
    const std::string trace = bytesOf("trace.txt");
    const std::regex stamped("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  ");
    std::istringstream lines(trace);
    int waits = 0, timeOuts = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_search(line, stamped)) << line;
        waits += line.find("wait  for ") != std::string::npos &&
                 line.find(", time-out 36 ticks") != std::string::npos;
        timeOuts += line.find("wait  ended: time-out after 36 ticks") != std::string::npos;
    }
    EXPECT_EQ(4, waits) << trace;  // "*DMP", the range line, the segment record, "*RST"
    EXPECT_EQ(4, timeOuts) << trace;
    for (const char *text : {"kv4720 verify data.dat on COM1", "opened as COM1", "sent  *DMP\\r\\n",
                             "wait  for \"21000,21CBF,10\\r\\n\"", "dump  ended: nothing came",
                             "outcome no answer", "exit 4"})
        EXPECT_NE(std::string::npos, trace.find(text)) << text << "\n" << trace;
}

TEST_F(SilentRadioTest, WriteSendsNothingWhenTheBackupCannotBeRead)
{
    CommandOutcome r = run({"write", "data.dat"});
    expectFailure(r, ExitRadio, "no answer from the radio");
    EXPECT_NE(std::string::npos, r.err.find("nothing was written")) << r.err;
    const std::string lines = heard();
    EXPECT_NE(std::string::npos, lines.find("*DMP\r\n"));
    EXPECT_EQ(std::string::npos, lines.find("*HEX")) << lines;
    EXPECT_EQ(std::string::npos, lines.find(":10")) << lines;
    EXPECT_FALSE(fs::exists("backups") && !fs::is_empty("backups"));
    EXPECT_FALSE(fs::exists("write.hex"));
}

TEST_F(SilentRadioTest, WriteWithoutBackupFailsAtTheReadBack)
{
    CommandOutcome r = run({"write", "data.dat", "--no-backup"});
    expectFailure(r, ExitRadio, "no answer from the radio");
    EXPECT_NE(std::string::npos, heard().find("*HEX\r\n"));
    EXPECT_TRUE(fs::exists("write.hex"));
    EXPECT_FALSE(fs::exists("backups"));
}

TEST_F(SilentRadioTest, ReadMakesNoFile)
{
    CommandOutcome r = run({"read", "new.dat"});
    expectFailure(r, ExitRadio, "no answer from the radio");
    EXPECT_NE(std::string::npos, r.err.find("nothing was saved")) << r.err;
    EXPECT_FALSE(fs::exists("new.dat"));
}

}  // namespace

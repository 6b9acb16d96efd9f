// The command line in-process: argv in, exit code, standard output and
// standard error out. Help, version and usage errors; the report against
// what File / Print sends to the printer.

#define Uses_TEvent
#include <tvision/tv.h>
#include <tvision/headless.h>

#include "app/cli.h"
#include "app/kv4720.h"
#include "cli_fixture.h"
#include "dialogs/prg_cmds.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test hands an argument list to run() and judges the exit code, standard output and standard
// error that come back; failures go through expectFailure with the expected code and a piece of
// the message. The report test makes its own reference by printing from TMyApp, so a new report
// layout moves both sides together and the test fails just when the two paths differ.
TEST_F(CommandLineTest, VersionIsTheAboutBoxLine)
{
    CommandOutcome r = run({"--version"});
    EXPECT_EQ(ExitDone, r.code);
    EXPECT_EQ("Version 1.04 Mar 30 1995\n", r.out);
    EXPECT_EQ("", r.err);
}

TEST_F(CommandLineTest, HelpListsCommandsAndExitCodes)
{
    // The third list puts -h before a FILE that this test does not create, so help has to win
    // before the file is looked at.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--help"}, {"report", "--help"}, {"report", "-h", "x.dat"}}) {
        CommandOutcome r = run(args);
        EXPECT_EQ(ExitDone, r.code) << args[0];
        EXPECT_EQ("", r.err);
        EXPECT_NE(std::string::npos, r.out.find("report")) << r.out;
        for (const char *line : {"  0  done", "  1  verify found a difference",
                                 "  2  usage or file error", "  3  the port cannot be used",
                                 "  4  the radio did not answer", "  5  a write was not confirmed"})
            EXPECT_NE(std::string::npos, r.out.find(line)) << line << "\n" << r.out;
    }
    EXPECT_NE(std::string::npos, run({"report", "--help"}).out.find("--printer"));
}

TEST_F(CommandLineTest, UsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        const char *what;
    };
    const Case cases[] = {
        {{"frobnicate"}, "no command 'frobnicate'"},
        {{"--bogus"}, "--bogus"},
        {{"report"}, "FILE is required"},
        {{"report", "--bogus", "x.dat"}, "--bogus"},
        {{"report", "a.dat", "b.dat"}, "b.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        CommandOutcome r = run(c.args);
        expectFailure(r, ExitUsage, c.what);
        // One newline in all: the message is a single line, with no usage text after it.
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    }
}

TEST_F(CommandLineTest, ReportRefusesWhatIsNoDataFile)
{
    writeBytes("short.dat", defaultDataFile().substr(0, 100));
    writeBytes("long.dat", defaultDataFile() + std::string(3300, '\0'));
    // A folder and a FIFO have names that exist but are no regular files. Opening a FIFO for
    // reading normally blocks until a writer comes, so a refusal that came too late would hang the
    // test.
    fs::create_directory("folder.dat");
    ::mkfifo("fifo.dat", 0600);
    for (const char *name : {"missing.dat", "short.dat", "long.dat", "folder.dat", "fifo.dat"}) {
        SCOPED_TRACE(name);
        expectFailure(run({"report", name}), ExitUsage, name);
    }
}

TEST_F(CommandLineTest, ReportIsThePrintedReport)
{
    // What File / Print sends to the printer for the sample data.
    ASSERT_TRUE(sampleData().save("kv4720.dat"));
    {
        THeadless device;
        // The key is queued before the application starts, so that app.run() finds Alt-X waiting
        // and returns. The print command does not pass through the queue; handleEvent gets it
        // directly, before the loop runs.
        device.key(kbAltX);
        TMyApp app;
        TEvent ev;
        ev.what = evCommand;
        ev.message.command = cmPrint;
        ev.message.infoPtr = nullptr;
        app.handleEvent(ev);
        app.run();
    }
    // Read after the block has closed, when the application and its device are destroyed and can
    // hold back no output.
    const std::string printed = bytesOf("printer.out");
    // Guards the comparisons below: two empty reports would be equal as well.
    ASSERT_NE(std::string::npos, printed.find("Call  1: [FIRE    ]")) << printed;

    // --printer: those bytes exactly.
    CommandOutcome r = run({"report", "kv4720.dat", "--printer"});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(printed, r.out);

    // Plain: LF line ends and no form feed.
    std::string plain;
    // A CR goes only when an LF follows it, so "A\r\nB\f" becomes "A\nB" while a lone CR stays.
    for (size_t i = 0; i < printed.size(); ++i) {
        if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n')
            continue;
        if (printed[i] != '\f')
            plain += printed[i];
    }
    r = run({"report", "kv4720.dat"});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(plain, r.out);
}

}  // namespace

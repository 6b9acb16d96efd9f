// The command line in-process: argv in, exit code, standard output and
// standard error out. Help, version and usage errors; the report against
// what File / Print sends to the printer.

#define Uses_TEvent
#include <tvision/tv.h>
#include <tvision/headless.h>

#include "app/cli.h"
#include "app/kv4720.h"
#include "dialogs/prg_cmds.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir = scratchDir();
        oldDir = fs::current_path();
        fs::current_path(dir);
        ::setenv("KV4720_PRINTER", (dir / "printer.out").c_str(), 1);
    }
    void TearDown() override
    {
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }

    static Outcome run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "kv4720");
        std::vector<const char *> argv;
        argv.reserve(args.size());
        for (const std::string &a : args)
            argv.push_back(a.c_str());
        std::ostringstream out, err;
        int code = runCommandLine(static_cast<int>(argv.size()), argv.data(), {out, err, false});
        return {code, out.str(), err.str()};
    }

    // A failure: the exit code, nothing on standard output, and one line on
    // standard error that says what happened and what to try.
    static void expectFailure(const Outcome &r, int code, const std::string &what)
    {
        EXPECT_EQ(code, r.code) << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_EQ(0u, r.err.find("kv4720: ")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(what)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("; ")) << r.err;
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        EXPECT_EQ('\n', r.err.back());
    }

    fs::path dir, oldDir;
};

TEST_F(CommandLineTest, VersionIsTheAboutBoxLine)
{
    Outcome r = run({"--version"});
    EXPECT_EQ(ExitDone, r.code);
    EXPECT_EQ("Version 1.04 Mar 30 1995\n", r.out);
    EXPECT_EQ("", r.err);
}

TEST_F(CommandLineTest, HelpListsCommandsAndExitCodes)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--help"}, {"report", "--help"}, {"report", "-h", "x.dat"}}) {
        Outcome r = run(args);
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
        expectFailure(run(c.args), ExitUsage, c.what);
    }
}

TEST_F(CommandLineTest, ReportRefusesWhatIsNoDataFile)
{
    writeBytes("short.dat", defaultDataFile().substr(0, 100));
    fs::create_directory("folder.dat");
    for (const char *name : {"missing.dat", "short.dat", "folder.dat"}) {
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
        device.key(kbAltX);
        TMyApp app;
        TEvent ev;
        ev.what = evCommand;
        ev.message.command = cmPrint;
        ev.message.infoPtr = nullptr;
        app.handleEvent(ev);
        app.run();
    }
    const std::string printed = bytesOf("printer.out");
    ASSERT_NE(std::string::npos, printed.find("Call  1: [FIRE    ]")) << printed;

    // --printer: those bytes exactly.
    Outcome r = run({"report", "kv4720.dat", "--printer"});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(printed, r.out);

    // Plain: LF line ends and no form feed.
    std::string plain;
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

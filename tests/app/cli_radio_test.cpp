// The radio commands where no radio is needed to show the fault: files
// that are no data files, a file read would replace, ports that cannot be
// used (missing, not a terminal, held by another program), a trace file
// that cannot be written. Each fails with its exit code before anything is
// sent, leaves no file behind and writes nothing on standard output. And
// the port listing of the ports command.

#include "app/cli.h"
#include "cli_fixture.h"
#include "platform/tty.h"
#include "test_files.h"
#include "tests/support/pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RadioCommandTest : public CommandLineTest {
  protected:
    static void writeDataFile() { writeBytes("data.dat", defaultDataFile()); }

    // Nothing of a transfer was left in the folder.
    void expectNoFilesMade(const std::vector<std::string> &kept)
    {
        for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), name)) << name;
        }
    }
};

TEST_F(RadioCommandTest, WhatIsNoDataFileIsRefusedBeforeThePort)
{
    // COM1 is a terminal that would hear the link's first line at once.
    PtyPair radio;
    ASSERT_TRUE(radio.ok());
    writeBytes("short.dat", defaultDataFile().substr(0, 9687));
    writeBytes("long.dat", defaultDataFile() + "x");
    fs::create_directory("folder.dat");
    for (const char *command : {"write", "verify"}) {
        for (const char *name : {"missing.dat", "short.dat", "long.dat", "folder.dat"}) {
            SCOPED_TRACE(std::string(command) + " " + name);
            CommandOutcome r = run({command, name});
            expectFailure(r, ExitUsage, name);
            EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        }
    }
    EXPECT_EQ("", radio.receive(50));
    expectNoFilesMade({"short.dat", "long.dat", "folder.dat"});
}

TEST_F(RadioCommandTest, ReadReplacesNoFileWithoutForce)
{
    writeBytes("radio.dat", "precious");
    fs::create_directory("folder.dat");
    expectFailure(run({"read", "radio.dat"}), ExitUsage, "radio.dat exists");
    expectFailure(run({"read", "folder.dat", "--force"}), ExitUsage, "folder.dat");
    EXPECT_EQ("precious", bytesOf("radio.dat"));
    expectNoFilesMade({"radio.dat", "folder.dat"});
}

TEST_F(RadioCommandTest, PortsThatCannotBeUsed)
{
    writeDataFile();
    writeBytes("plain-file", "not a terminal");
    const std::string missing = (dir / "no-port-2").string();
    struct Case {
        std::vector<std::string> args;
        std::string what;
    };
    const std::vector<Case> cases = {
        {{"verify", "data.dat", "--port", "/dev/kv4720-none"}, "/dev/kv4720-none: no such device"},
        {{"write", "data.dat", "--port", "COM2"}, "COM2 is " + missing + ": no such device"},
        {{"read", "new.dat", "--port", "com2"}, "COM2 is " + missing + ": no such device"},
        {{"verify", "data.dat", "--port", "plain-file"}, "plain-file: not a serial device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        CommandOutcome r = run(c.args);
        expectFailure(r, ExitPort, c.what);
        // A port that cannot be used shows no progress, only its failure.
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    }
    expectNoFilesMade({"data.dat", "plain-file"});
}

TEST_F(RadioCommandTest, DefaultPortIsTheConfiguredOne)
{
    writeDataFile();
    writeBytes("kv4720.cfg", "3\r\n");
    expectFailure(run({"verify", "data.dat"}), ExitPort,
                  "COM3 is " + (dir / "no-port-3").string() + ":");
    fs::remove("kv4720.cfg");
    expectFailure(run({"verify", "data.dat"}), ExitPort,
                  "COM1 is " + (dir / "no-port-1").string() + ":");
}

TEST_F(RadioCommandTest, APortHeldByAnotherProgram)
{
    // The holder keeps its port; every command gets exit code 3 and the
    // holder's line is not disturbed.
    writeDataFile();
    PtyPair radio;
    ASSERT_TRUE(radio.ok());
    platform::Tty holder;
    ASSERT_EQ(0, holder.open(radio.slave.c_str()));
    for (const std::vector<std::string> &args : {std::vector<std::string>{"write", "data.dat"},
                                                 {"read", "new.dat"},
                                                 {"verify", "data.dat"}}) {
        SCOPED_TRACE(args[0]);
        expectFailure(run(args), ExitPort, "COM1 is " + radio.slave + ": held by ");
    }
    EXPECT_EQ("", radio.receive(50));
    const uint8_t line[] = {'o', 'k'};
    EXPECT_EQ(2, holder.write(line, 2));
    EXPECT_EQ("ok", radio.receive());
    expectNoFilesMade({"data.dat"});
}

TEST_F(RadioCommandTest, TraceFileThatCannotBeWritten)
{
    writeDataFile();
    expectFailure(run({"verify", "data.dat", "--trace", "missing/trace.txt"}), ExitUsage,
                  "trace file missing/trace.txt");
}

TEST_F(RadioCommandTest, PortsListsWhatEachComPortStandsFor)
{
    PtyPair radio(2);
    ASSERT_TRUE(radio.ok());
    CommandOutcome r = run({"ports"});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find("COM1  " + (dir / "no-port-1").string() + "  missing"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("COM2  " + radio.slave)) << r.out;
    EXPECT_EQ('\n', r.out.back());
}

}  // namespace

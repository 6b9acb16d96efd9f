// Every way a port fails, provoked for real, and what the command line
// says of it: a path that is missing, a device this user may not open (as
// the unprivileged user nobody), a port a second process holds, a radio
// that never answers, a line that hangs up (a pseudo-terminal whose far
// end goes, the emulator's line dying). Through `kv4720 ports --check`,
// which wakes the radio once, and through the transfers themselves.

#include "app/cli.h"
#include "cli_fixture.h"
#include "test_files.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"
#include "tests/support/other_process.h"
#include "tests/support/pty_pair.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using testsupport::LineFaults;
using testsupport::MemoryRadio;

namespace {

const std::string HungUp =
    ": the adapter was unplugged or the radio switched off during the transfer; ";

class DoctorTest : public CommandLineTest {
  protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        writeBytes("data.dat", defaultDataFile());
    }
    FakeTicks ticks;
};

TEST_F(DoctorTest, TheCheckSaysWhatItFound)
{
    MemoryRadio answers(ticks);
    CommandOutcome ok = run({"ports", "--check", answers.devicePath()});
    EXPECT_EQ(ExitDone, ok.code) << ok.err;
    EXPECT_EQ("", ok.err);
    EXPECT_EQ(ok.out.find(answers.devicePath() + ": the radio answered the wake-up ("), 0u)
        << ok.out;
    EXPECT_EQ(answers.received(), (std::vector<std::string>{"", "@ASCII"}));

    sim::Faults off;
    off.silent = true;
    MemoryRadio silent(ticks, off);
    silent.useAsCom(2);
    expectFailure(run({"ports", "--check", "com2"}), ExitRadio,
                  "COM2 is " + silent.devicePath() +
                      ": no answer from the radio: is it switched on, in programming mode, and "
                      "the cable seated? (waited ");

    expectFailure(run({"ports", "--check", "/dev/kv4720-none"}), ExitPort,
                  "/dev/kv4720-none: no such device; ");
    expectFailure(run({"ports", "--check", "COM3"}), ExitPort,
                  "COM3 is " + (dir / "no-port-3").string() + ": no such device; ");
}

TEST_F(DoctorTest, PermissionDeniedAsAnotherUser)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(testsupport::forDialoutOnly(pty.slave));
    const std::string said = testsupport::asNobody(testsupport::nobodysGroup(), [&] {
        std::string out;
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"ports", "--check", pty.slave},
              {"verify", "data.dat", "--port", pty.slave}}) {
            CommandOutcome r = run(args);
            out += std::to_string(r.code) + " " + r.out + r.err;
        }
        return out;
    });
    const std::string told = "kv4720: " + pty.slave +
                             ": permission denied; add yourself to the dialout group and log in "
                             "again (sudo adduser $USER dialout)\n";
    EXPECT_EQ(said, "3 " + told + "3 " + told);
    EXPECT_EQ(pty.receive(50), "");
}

TEST_F(DoctorTest, APortASecondProcessHolds)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    testsupport::Holder holder(pty.slave, true, true);
    ASSERT_TRUE(holder.held);
    const std::string who = "kv-holder (pid " + std::to_string(holder.pid) + ")";
    const std::string told = "COM1 is " + pty.slave + ": held by " + who + "; close " + who +
                             " or let it finish, then try again\n";
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"ports", "--check", "COM1"}, {"write", "data.dat"}}) {
        SCOPED_TRACE(args[0]);
        expectFailure(run(args), ExitPort, told);
    }
    EXPECT_EQ(pty.receive(50), "");
}

TEST_F(DoctorTest, ALineThatHangsUp)
{
    // A terminal whose far end goes while the link waits for the radio,
    // during the check and during a read.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"ports", "--check", "COM1"},
          {"read", "new.dat", "--trace", "trace.txt"}}) {
        SCOPED_TRACE(args[0]);
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        ticks.at(uint16_t(ticks.tick + 60), [&pty] { pty.hangUp(); });
        CommandOutcome r = run(args);
        expectFailure(r, ExitRadio,
                      "COM1 is " + pty.slave + HungUp +
                          (args[0] == "ports" ? "the radio is unchanged; reconnect it and check "
                                                "again\n"
                                              : "nothing was read and the radio is unchanged; "
                                                "reconnect it and read again\n"));
    }
    // The trace tells when the line went, and how the read ended.
    const std::string trace = bytesOf("trace.txt");
    EXPECT_NE(trace.find("  line  hung up\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("  outcome hung up, "), std::string::npos) << trace;

    // The emulator's line dies in the middle of the backup before a write:
    // nothing was written.
    MemoryRadio radio(ticks, {}, {}, LineFaults{-1, 500, false});
    CommandOutcome w = run({"write", "data.dat", "--port", radio.devicePath()});
    expectFailure(w, ExitRadio,
                  radio.devicePath() + HungUp +
                      "the radio is unchanged and nothing was written; reconnect it and write "
                      "again\n");
    for (const std::string &line : radio.received())
        EXPECT_NE(line, "*HEX");
}

}  // namespace

// The menus' radio commands when the port fails, each way provoked for
// real, on the headless device: the box that first tells of the failure
// keeps its own text first and names the cause and the cure on a line of
// its own below, in a box large enough to show all of it; the boxes after
// it are the classic ones. A missing device, one this user may not open
// (as the unprivileged user nobody), a port a second process holds, a
// radio that never answers and a line that hangs up in the middle of a
// Write.

#define Uses_TEvent
#define Uses_TKeys
#include <tvision/tv.h>
#include <tvision/headless.h>

#include "app/kv4720.h"
#include "cli_fixture.h"
#include "dialogs/prg_cmds.h"
#include "test_files.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"
#include "tests/support/other_process.h"
#include "tests/support/pty_pair.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using testsupport::LineFaults;
using testsupport::MemoryRadio;

namespace {

// One box as the screen showed it: its first text line's column, and the
// whole screen.
struct Box {
    int column = -1;
    std::string screen;
};

// Runs a menu command on a fresh program whose COM1 is what the caller
// set, pressing Enter on each box that comes; gives each box's screen.
std::vector<Box> boxesOf(ushort command, const std::vector<std::string> &firstTexts)
{
    THeadless device;
    std::unique_ptr<TMyApp> app = std::make_unique<TMyApp>();
    std::vector<Box> boxes(firstTexts.size());
    for (size_t i = 0; i < firstTexts.size(); ++i) {
        device
            .action([&device, &boxes, &firstTexts, i] {
                Box &b = boxes[i];
                b.screen = device.screenText();
                for (int y = 0; y < device.rows() && b.column < 0; ++y) {
                    const std::string row = device.rowText(y);
                    const size_t at = row.find(firstTexts[i]);
                    if (at == std::string::npos)
                        continue;
                    // A cell's character is one to three bytes of UTF-8.
                    b.column = 0;
                    for (size_t k = 0; k < at; ++k)
                        b.column += (static_cast<unsigned char>(row[k]) & 0xC0) != 0x80;
                }
            })
            .key(kbEnter);
    }
    TEvent ev;
    ev.what = evCommand;
    ev.message.command = command;
    ev.message.infoPtr = nullptr;
    app->handleEvent(ev);
    EXPECT_EQ(device.pending(), 0);
    return boxes;
}

class MenuDoctor : public CommandLineTest {
  protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        writeBytes("kv4720.dat", defaultDataFile());
        writeBytes("kv4720.cfg", "1\r\n");
    }

    // The box tells `text` first and then `cause`, all of it, in a box
    // wider than the classic one (whose text starts at column 23 of 80).
    static void expectCause(const Box &b, const std::string &text, const std::string &cause)
    {
        EXPECT_NE(squeezed(b.screen).find(squeezed(text + cause)), std::string::npos)
            << text << "\n"
            << cause << "\n"
            << b.screen;
        EXPECT_GE(b.column, 0) << b.screen;
        EXPECT_LT(b.column, 23) << b.screen;
    }
    // The classic box: its text alone, where it always was.
    static void expectClassic(const Box &b, const std::string &text)
    {
        EXPECT_NE(squeezed(b.screen).find(squeezed(text)), std::string::npos) << b.screen;
        EXPECT_EQ(b.column, 23) << b.screen;
    }

    FakeTicks ticks;  // the link's clock
};

TEST_F(MenuDoctor, AMissingDevice)
{
    const std::string missing = (dir / "no-port-1").string();
    std::vector<Box> read = boxesOf(cmMyLoad, {"Unable to load data from the radio."});
    expectCause(read[0], "Unable to load data from the radio.",
                "COM1 is " + missing + ": no such device;");
    // A Write: the link's box names the cause, the summary is as ever.
    std::vector<Box> write = boxesOf(cmMyWrite, {"Error of writeData()", "Verification error."});
    expectCause(write[0], "Error of writeData()", "COM1 is " + missing + ": no such device;");
    expectClassic(write[1], "Verification error.");
}

TEST_F(MenuDoctor, ADeviceThisUserMayNotOpen)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(testsupport::forDialoutOnly(pty.slave));
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    const std::string said = testsupport::asNobody(testsupport::nobodysGroup(), [] {
        std::vector<Box> b = boxesOf(cmMyVerify, {"There are some difference."});
        return std::to_string(b[0].column) + "\n" + b[0].screen;
    });
    Box b;
    b.column = std::atoi(said.c_str());
    b.screen = said.substr(said.find('\n') + 1);
    expectCause(b, "There are some difference.",
                "COM1 is " + pty.slave +
                    ": permission denied; add yourself to the dialout group and log in again "
                    "(sudo adduser $USER dialout)");
}

TEST_F(MenuDoctor, APortASecondProcessHolds)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    testsupport::Holder holder(pty.slave, true, false);
    ASSERT_TRUE(holder.held);
    const std::string who = "kv-holder (pid " + std::to_string(holder.pid) + ")";
    std::vector<Box> b = boxesOf(cmMyVerify, {"There are some difference."});
    expectCause(b[0], "There are some difference.",
                "COM1 is " + pty.slave + ": held by " + who + "; close " + who +
                    " or let it finish, then try again");
}

TEST_F(MenuDoctor, ARadioThatNeverAnswers)
{
    sim::Faults off;
    off.silent = true;
    MemoryRadio radio(ticks, off);
    radio.useAsCom(1);
    const std::string cause =
        "COM1 is " + radio.devicePath() +
        ": no answer from the radio: is it switched on, in programming mode, and the cable "
        "seated? (waited ";
    std::vector<Box> verify = boxesOf(cmMyVerify, {"There are some difference."});
    expectCause(verify[0], "There are some difference.", cause);
    std::vector<Box> write = boxesOf(cmMyWrite, {"Error of load(,1)", "Verification error."});
    expectCause(write[0], "Error of load(,1)", cause);
    expectClassic(write[1], "Verification error.");
}

TEST_F(MenuDoctor, ALineThatHangsUpInTheMiddleOfAWrite)
{
    MemoryRadio radio(ticks, {}, {}, LineFaults{3000, -1, false});
    radio.useAsCom(1);
    std::vector<Box> write = boxesOf(cmMyWrite, {"Error of load(,1)", "Verification error."});
    EXPECT_TRUE(radio.hungUp());
    expectCause(write[0], "Error of load(,1)",
                "COM1 is " + radio.devicePath() +
                    ": the adapter was unplugged or the radio switched off during the transfer; "
                    "the radio is not programmed; reconnect it and write again");
    expectClassic(write[1], "Verification error.");
}

}  // namespace

// The radio link on an invented clock, over a pseudo-terminal that plays a
// silent radio: what each operation sends, how long it takes in ticks, what
// it shows on the screen, and how `wait` treats what arrives.

#include <gtest/gtest.h>

#include <iostream>
#include <sys/file.h>
#include <sstream>
#include <vector>

#include "tests/support/fake_ticks.h"
#include "link/radio_io.h"
#include "tests/support/pty_pair.h"
#include "serial/portdef.h"
#include "serial/ports.h"
#include "tests/support/recording_console.h"

namespace {

using testsupport::RecordingConsole;

// Puts bytes into the receive ring, as arriving from the radio.
void arrive(const std::string &bytes)
{
    for (unsigned char c : bytes)
        port1.put_rx(c);
}

class Link : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }
    void TearDown() override { port1.close(); }

    PtyPair pty;
    FakeTicks ticks;
    RecordingConsole screen;
};

struct WaitCase {
    const char *name;
    const char *expected;
    std::vector<std::pair<uint16_t, std::string>> arrivals;  // tick, bytes
    Boolean result;
    unsigned maxTicks;     // the wait ends within this many ticks
    const char *leftOver;  // what the ring still holds afterwards
};

// Test names show the case name instead of its bytes.
void PrintTo(const WaitCase &c, std::ostream *os) { *os << c.name; }

class LinkWait : public Link, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(LinkWait, ConsumesUpToTheTextOrTimesOut)
{
    const WaitCase &c = GetParam();
    portBase port;
    ASSERT_EQ(port.open(1, 9600, 0, 8, 1), 0);
    for (const auto &a : c.arrivals) {
        std::string bytes = a.second;
        ticks.at(a.first, [bytes] { arrive(bytes); });
    }
    EXPECT_EQ(wait(port, c.expected, EchoChars), c.result);
    EXPECT_LE(ticks.elapsed, c.maxTicks);
    std::string rest;
    for (int polls = 0; polls < 8; ++polls)
        while (port.rca())
            rest.push_back(static_cast<char>(port.get()));
    EXPECT_EQ(rest, c.leftOver);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinkWait,
    ::testing::Values(
        WaitCase{"PromptAfterTwoOtherCharacters", "-> ", {{3, "xy-> Z"}}, False, 4, "Z"},
        WaitCase{"FalseStartBeforeThePrompt", "ADRS = ", {{2, "AADRS = "}}, False, 3, ""},
        WaitCase{"TextSplitOverSeveralArrivals",
                 "*HEX\r\n",
                 {{1, std::string("\0*H", 3)}, {9, "EX"}, {20, "\r\n"}},
                 False,
                 21,
                 ""},
        WaitCase{"NothingArrives", "*RST\r\n", {}, True, 37, ""},
        WaitCase{"TextArrivesTooLate", "-> ", {{37, "-> "}}, True, 37, "-> "},
        WaitCase{"OtherTextOnly", "-> ", {{5, "->"}, {6, "x"}}, True, 37, ""}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(Link, WaitShowsWhatItReadsWhenAskedTo)
{
    portBase port;
    ASSERT_EQ(port.open(1, 9600, 0, 8, 1), 0);
    ticks.at(1, [] { arrive("A\x11\x13\x05 \xff\r\n~{"); });
    std::ostringstream shown;
    std::streambuf *old = std::cout.rdbuf(shown.rdbuf());
    wait(port, "~{", 1);
    std::cout.rdbuf(old);
    EXPECT_EQ(shown.str(), "A<xon><xoff> 0x 5  0x20  0xff \r\n 0x7e  0x7b ");
}

TEST_F(Link, TestModeSendsItsLinesInOrderAndTakesItsTimeWithoutAnswers)
{
    struct Case {
        Boolean on;
        const char *value;
    };
    for (const Case &c : {Case{True, "FF\r\n"}, Case{False, "FE\r\n"}}) {
        unsigned before = ticks.elapsed;
        EXPECT_EQ(setTestMode(c.on, 1), False);
        // Set-up 93, three unanswered waits of 37, the closing pause of 19.
        EXPECT_EQ(ticks.elapsed - before, 93u + 3 * 37 + 19);
        EXPECT_EQ(pty.receive(), std::string("\r\n@ASCII\r\n*SET\r\n2007\r\n") + c.value + ".\r\n");
    }
}

TEST_F(Link, NothingIsSentWhenAnotherProgramHoldsThePort)
{
    int holder = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(setTestMode(True, 1), True);
    std::ostringstream dump;
    EXPECT_EQ(readData(dump, 1), True);
    std::istringstream text(":020000022000DC\n");
    EXPECT_EQ(writeData(text, 1), 1);
    EXPECT_EQ(ticks.elapsed, 0u);
    ::close(holder);
    EXPECT_EQ(pty.receive(100), "");
    EXPECT_EQ(screen.at(25, 12), std::vector<std::string>(2, "Establish Link ... "));
}

TEST_F(Link, DumpOfASilentRadioIsEmptyAfterItsTimeOuts)
{
    std::ostringstream dump;
    EXPECT_EQ(readData(dump, 1), False);
    EXPECT_EQ(dump.str(), "");
    // Set-up 93, three waits in the exchange, the 36-tick first-byte wait,
    // the wait for the reset's echo, the closing pause.
    EXPECT_EQ(ticks.elapsed, 93u + 3 * 37 + 37 + 37 + 19);
    EXPECT_EQ(pty.receive(), "\r\n@ASCII\r\n*DMP\r\n21000,21CBF,10\r\n*RST\r\n");
    EXPECT_EQ(screen.at(25, 12),
              (std::vector<std::string>{"Establish Link ... ", " Read Address= "}));
}

TEST_F(Link, DumpKeepsEverythingAfterTheSegmentRecordAndCountsAddressesUpToTheLast)
{
    std::string records;
    for (int i = 0; i < 210; ++i)
        records += ":10ABCD00\r\n";
    // Echoes, the segment record and the records arrive right after "*DMP".
    ticks.at(93,
             [records] { arrive("junk*DMP\r\n21000,21CBF,10\r\n:020000022000DC\r\n" + records); });
    std::ostringstream dump;
    EXPECT_EQ(readData(dump, 1), False);
    EXPECT_EQ(dump.str(), records);
    std::vector<std::string> shown = screen.at(40, 12);
    ASSERT_EQ(shown.size(), 204u);
    EXPECT_EQ(shown.front(), "1000");
    EXPECT_EQ(shown.back(), "1CB0");
}

TEST_F(Link, DownloadSendsEachLineThenPausesAndTheEndRecordLast)
{
    std::istringstream text(":020000022000DC\n:10100000AA\n\n:00000001FF\n:101010\n");
    EXPECT_EQ(writeData(text, 1), 0);
    EXPECT_EQ(pty.receive(), "\r\n@ASCII\r\n*HEX\r\n"
                             ":020000022000DC\r\n:10100000AA\r\n\r\n:101010\r\n"
                             ":00000001FF\r\n");
    // Set-up 93, the unanswered "*HEX", four lines of three ticks each (a
    // 2-tick pause started on a tick boundary), the unanswered end record,
    // the closing pause.
    EXPECT_EQ(ticks.elapsed, 93u + 37 + 4 * 3 + 37 + 19);
    EXPECT_EQ(screen.at(25, 12),
              (std::vector<std::string>{"Establish Link ... ", "Write Address=     "}));
    EXPECT_EQ(screen.at(40, 12), (std::vector<std::string>{"0000", "1000", "", "1010"}));
}

TEST_F(Link, DownloadOfNothingStillSendsTheCommandAndTheEndRecord)
{
    std::istringstream empty("");
    EXPECT_EQ(writeData(empty, 1), 0);
    EXPECT_EQ(pty.receive(), "\r\n@ASCII\r\n*HEX\r\n:00000001FF\r\n");
}

TEST_F(Link, DownloadEndsAtALineTooLongForItsBuffer)
{
    std::istringstream text(":10100000AA\n" + std::string(200, 'F') + "\n:10101000BB\n");
    EXPECT_EQ(writeData(text, 1), 0);
    EXPECT_EQ(pty.receive(), "\r\n@ASCII\r\n*HEX\r\n:10100000AA\r\n:00000001FF\r\n");
}

TEST_F(Link, DownloadSendsLinesOfUpTo131CharactersWhole)
{
    for (size_t length : {129u, 130u, 131u, 132u}) {
        const std::string line = ":" + std::string(length - 1, 'F');
        std::istringstream text(":10100000AA\n" + line + "\n:10101000BB\n");
        EXPECT_EQ(writeData(text, 1), 0);
        const std::string rest = length <= 131 ? line + "\r\n:10101000BB\r\n" : "";
        EXPECT_EQ(pty.receive(), "\r\n@ASCII\r\n*HEX\r\n:10100000AA\r\n" + rest + ":00000001FF\r\n")
            << length;
    }
}

}  // namespace

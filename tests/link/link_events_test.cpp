// What the monitor link tells its observer, on an invented clock over a
// pseudo-terminal: the stages, the port, every text sent and byte taken,
// every wait and how it ended, and the progress through dumps and
// downloads.

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <vector>

#include "link/link_observer.h"
#include "link/radio_io.h"
#include "serial/portdef.h"
#include "serial/ports.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recording_console.h"

namespace {

// Writes each event as one line of text; the bytes taken are kept apart.
class EventLog : public LinkObserver {
  public:
    // Registers the log for as long as it lives. Copying is ruled out below because the destructor
    // of a copy would unregister the original.
    EventLog() { setLinkObserver(this); }
    ~EventLog() override { setLinkObserver(nullptr); }
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    void stage(LinkStage s) override
    {
        // Indexed by the value of the stage, so the names must stay in the order of LinkStage, and
        // a new stage needs a name here.
        const char *names[] = {"Establish", "Dump", "Download", "TestMode", "Close"};
        events.push_back(std::string("stage ") + names[int(s)]);
    }
    void portOpened(int comNo, const char *device) override
    {
        events.push_back("opened COM" + std::to_string(comNo) + " " + device);
    }
    void portRefused(int comNo, const char *device, int osError) override
    {
        events.push_back("refused COM" + std::to_string(comNo) + " " + device + " " +
                         std::to_string(osError));
    }
    void sent(const char *data, std::size_t length) override
    {
        // Built from the length, so the data need not end in a zero byte.
        events.push_back("sent " + std::string(data, length));
    }
    void received(unsigned char byte) override { bytes.push_back(char(byte)); }
    void waitBegan(const char *expected, int ticks) override
    {
        events.push_back("wait " + std::string(expected) + " " + std::to_string(ticks));
    }
    void waitEnded(const char *expected, bool seen) override
    {
        events.push_back(std::string(seen ? "seen " : "timed out ") + expected);
    }
    void dumpEnded(unsigned long count) override
    {
        events.push_back("dump ended " + std::to_string(count));
    }
    void progress(unsigned address, int done, int total) override
    {
        char text[40];
        std::snprintf(text, sizeof text, "%X %d/%d", address, done, total);
        progressed.emplace_back(text);
    }

    std::vector<std::string> events;
    std::vector<std::string> progressed;
    std::string bytes;
};

// Hands the bytes straight to port1 instead of writing them to the pseudo-terminal, so they count
// as received at the very tick the test chose.
void arrive(const std::string &bytes)
{
    for (unsigned char c : bytes)
        port1.put_rx(c);
}

class LinkEvents : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }
    // port1 is a global shared by the tests, so it is closed here, while the pseudo-terminal,
    // clock and log it works with still exist.
    void TearDown() override { port1.close(); }

    PtyPair pty;
    FakeTicks ticks;
    testsupport::RecordingConsole screen;
    EventLog log;
};

TEST_F(LinkEvents, TestModeOnASilentRadio)
{
    ticks.at(3, [] { arrive("noise"); });
    // No wait that times out ends the sequence: the next text is sent all the same and the call
    // returns False. A refused port, in the next test, gives True.
    EXPECT_EQ(setTestMode(True, 1), False);
    const std::vector<std::string> expected = {
        "stage Establish", "opened COM1 " + pty.slave,
        "sent \r\n",       "sent @ASCII\r\n",
        "stage TestMode",  "sent *SET\r\n",
        "wait ADRS =  36", "timed out ADRS = ",
        "sent 2007\r\n",   "wait ->  36",
        "timed out -> ",   "sent FF\r\n",
        "wait ->  36",     "timed out -> ",
        "sent .\r\n",      "stage Close",
    };
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(log.bytes, "noise");  // taken while the link was woken
    EXPECT_TRUE(log.progressed.empty());
}

TEST_F(LinkEvents, APortHeldElsewhereIsRefusedWithItsError)
{
    int holder = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    // The lock belongs to this separately opened descriptor, so it counts against the link even
    // within one process. The descriptor must stay open until writeData has returned, since
    // closing it releases the lock.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    std::istringstream text(":020000022000DC\n");
    EXPECT_EQ(writeData(text, 1), 1);
    ::close(holder);
    // The events end with the refusal: nothing is sent, and a port that never opened gets no Close
    // stage.
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "stage Establish",
                              "refused COM1 " + pty.slave + " " + std::to_string(EBUSY),
                          }));

    // Already open in this program: no error of the OS to tell.
    log.events.clear();
    portBase other;
    // Takes COM1 through the program's own port class, so the refusal that follows reports error 0
    // instead of EBUSY.
    ASSERT_EQ(other.open(1, 9600, 0, 8, 1), 0);
    EXPECT_EQ(setTestMode(True, 1), True);
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "stage Establish",
                              "refused COM1 " + pty.slave + " 0",
                          }));
}

TEST_F(LinkEvents, DumpCountsItsRecordsAndEveryByte)
{
    std::string records;
    // Two records more than the 204 of an image, to show that progress stops at the total while
    // the byte count goes on. Each record has 11 characters with its line end, so the dump ends at
    // 206 * 11 = 2266 bytes.
    for (int i = 0; i < 206; ++i)
        records += ":10ABCD00\r\n";
    // The whole answer arrives at once: both echoes, the segment record and the dump. Each wait
    // has to stop right after its own text and leave the rest for the next step. Only what follows
    // the segment record counts as dump.
    const std::string answer = "*DMP\r\n21000,21CBF,10\r\n:020000022000DC\r\n" + records;
    ticks.at(93, [answer] { arrive(answer); });
    std::ostringstream dump;
    // The *RST at the end gets no echo and times out, yet the read still counts as successful.
    EXPECT_EQ(readData(dump, 1), False);
    const std::vector<std::string> expected = {
        "stage Establish",
        "opened COM1 " + pty.slave,
        "sent \r\n",
        "sent @ASCII\r\n",
        "stage Dump",
        "sent *DMP\r\n",
        "wait *DMP\r\n 36",
        "seen *DMP\r\n",
        "sent 21000,21CBF,10\r\n",
        "wait 21000,21CBF,10\r\n 36",
        "seen 21000,21CBF,10\r\n",
        "wait :020000022000DC\r\n 36",
        "seen :020000022000DC\r\n",
        "dump ended " + std::to_string(records.size()),
        "sent *RST\r\n",
        "wait *RST\r\n 36",
        "timed out *RST\r\n",
        "stage Close",
    };
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(log.bytes, answer);
    ASSERT_EQ(log.progressed.size(), 204u);
    EXPECT_EQ(log.progressed.front(), "1000 1/204");
    // The address is counted up from 0x1000 by 16 and not read from the records, which all say
    // ABCD. The last one is 0x1000 + 16 * 203 = 0x1CB0.
    EXPECT_EQ(log.progressed[1], "1010 2/204");
    EXPECT_EQ(log.progressed.back(), "1CB0 204/204");
}

TEST_F(LinkEvents, DownloadTellsEachLineAsSentAndTheEndRecordLast)
{
    // The end record stands before the last data line on purpose: it is held back and sent after
    // everything else, and the line behind it is not lost.
    std::istringstream text(":020000022000DC\n:10100000AA\n:00000001FF\n:101010\n");
    ticks.at(140, [] { arrive(":10100000AA\r\n"); });  // an echo, discarded
    // Neither the missing echo of *HEX nor that of the end record makes the download fail.
    EXPECT_EQ(writeData(text, 1), 0);
    const std::vector<std::string> expected = {
        "stage Establish",
        "opened COM1 " + pty.slave,
        "sent \r\n",
        "sent @ASCII\r\n",
        "stage Download",
        "sent *HEX\r\n",
        "wait *HEX\r\n 36",
        "timed out *HEX\r\n",
        "sent :020000022000DC\r\n",
        "sent :10100000AA\r\n",
        "sent :101010\r\n",
        "sent :00000001FF\r\n",
        "wait :00000001FF\r\n 36",
        "timed out :00000001FF\r\n",
        "stage Close",
    };
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(log.bytes, ":10100000AA\r\n");
    // Here the address does come from each line's own digits, so the segment and end records show
    // 0. The total stays at 206, which is 204 data records and those two, even though this text
    // has only four lines.
    EXPECT_EQ(log.progressed,
              (std::vector<std::string>{"0 1/206", "1000 2/206", "1010 3/206", "0 4/206"}));
}

}  // namespace

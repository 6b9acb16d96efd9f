// The screen-free radio operations on an invented clock: over a
// pseudo-terminal named by its device path, with the radio's answers put in
// at the tick they arrive; against the emulator's monitor in this process,
// reached by the path of its line; and through a fake transfer link for
// Write. Each
// test runs in a scratch folder of its own (write.hex, read.hex).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "image/report.h"
#include "link/hex_records.h"
#include "link/transfer_link.h"
#include "platform/tty.h"
#include "radio/radio.h"
#include "serial/portdef.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recording_console.h"
#include "tests/support/scratch_folder.h"

namespace {

// Writes the phases, the link's stages, the messages and the end of an
// operation as lines of text, and counts the rest.
class EventLog : public radio::Observer {
  public:
    void phase(radio::Phase p) override
    {
        // The name is looked up by the enumerator's value, so this table has to stay in the order
        // of the enum; a reordered enum would show up as wrong names in the expected event lists.
        const char *names[] = {"Write", "ReadBack", "Read", "Verify", "TestMode"};
        events.push_back(std::string("phase ") + names[int(p)]);
    }
    void stage(LinkStage s) override
    {
        // Indexed by the enumerator's value like the phases. Phases and stages go into one list,
        // which lets a test check how they interleave, not just that each came.
        const char *names[] = {"Establish", "Dump", "Download", "TestMode", "Close"};
        events.push_back(std::string("stage ") + names[int(s)]);
    }
    void message(const char *text) override { events.push_back(std::string("message ") + text); }
    void finished(const radio::Result &result) override
    {
        events.push_back("finished " + std::to_string(result.status));
    }
    void sent(const char *data, std::size_t length) override { sentText.append(data, length); }
    void received(unsigned char) override { ++receivedBytes; }
    // Keeps just the latest report. A test that finds 204 of 204 here knows that the last report
    // was the complete one, not how many reports came before it.
    void progress(unsigned, int done, int total) override
    {
        lastDone = done;
        lastTotal = total;
    }

    std::vector<std::string> events;
    std::string sentText;
    unsigned long receivedBytes = 0;
    int lastDone = 0, lastTotal = 0;
};

// An image with varied bytes in every part.
radio_map sampleImage()
{
    radio_map map;
    auto *bytes = reinterpret_cast<std::uint8_t *>(&map);
    // 13 is odd, so the values run through all 256 bytes before they repeat and neighbours always
    // differ: 5, 18, 31 and so on. A record that is shifted or taken twice therefore can't pass
    // for the right one.
    for (int n = 0; n < hexrec::ImageBytes; ++n)
        bytes[n] = std::uint8_t(n * 13 + 5);
    bytes[hexrec::FeaturesStart + 3 - hexrec::ImageStart] = 1;  // the test mode byte
    return map;
}

const std::uint8_t *bytesOf(const radio_map &map)
{
    return reinterpret_cast<const std::uint8_t *>(&map);
}

// Takes an address as the radio counts it, not an offset, and gives a reference into the map, so
// tests can change the byte in place. The address must lie inside the image, as nothing here
// checks it.
std::uint8_t &byteAt(radio_map &map, unsigned address)
{
    return reinterpret_cast<std::uint8_t *>(&map)[address - hexrec::ImageStart];
}

// The data records (and the end record) a radio holding `map` sends after
// the segment record, their lines ended as the radio ends them: 45
// characters each.
std::string dumpOf(const radio_map &map)
{
    std::ostringstream text;
    // The checksums are worked out from the map as it is now. A byte changed before this call
    // gives a well-formed record with other data, and a test that wants a bad checksum has to
    // damage the finished text.
    hexrec::writeImageText(text, bytesOf(map));
    std::string dump;
    std::istringstream lines(text.str());
    std::string line;
    // Dropped because DumpPreamble already ends with that record; kept, it would reach the link
    // twice.
    std::getline(lines, line);  // the segment record
    // getline takes the "\n" off and the loop puts "\r\n" on. A data record is then 1 colon, 2
    // digits of count, 4 of address, 2 of type, 32 of data, 2 of checksum and the 2 line-end
    // characters: 45.
    while (std::getline(lines, line))
        dump += line + "\r\n";
    return dump;
}

// The radio's whole answer to a dump (the echoes, the segment record, the
// records), put into the port while the link awaits the echo of "*DMP",
// which it sends 93 ticks after opening the port.
const std::string DumpPreamble = "*DMP\r\n21000,21CBF,10\r\n:020000022000DC\r\n";
// Has to be called before the operation starts, since the operation doesn't return until the link
// is done and the answer can only come in through the clock.
void answerDump(FakeTicks &ticks, const std::string &dump)
{
    const std::string answer = DumpPreamble + dump;
    // Tick 95 is just after the link has sent "*DMP" at 93. The cast keeps the sum in the
    // counter's 16 bits: from tick 65500 the answer is due at 59, not at 65595. The text is
    // captured by value because the lambda runs after this function has returned.
    ticks.at(uint16_t(ticks.tick + 95), [answer] {
        for (unsigned char c : answer)
            port1.put_rx(c);
    });
}

// Members are built in the order they are declared, so scratch must stay above inScratch, which
// takes its path. They go in the reverse order, after TearDown has run.
class RadioTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(scratch.ok() && inScratch.ok());
        // COM1 itself names no device: the tests reach the radio by path.
        ::setenv("KV4720_COM1", "/nonexistent/com1", 1);
    }
    // port1 is shared by all the tests, so it is closed here, while the terminal it may be open on
    // still exists and before the next test uses it.
    void TearDown() override { port1.close(); }
    radio::Port radio() const { return radio::Port::path(pty.slave); }

    PtyPair pty{3};
    FakeTicks ticks;
    testsupport::RecordingConsole screen;
    EventLog log;
    testsupport::ScratchFolder scratch{"kv4720-radio"};
    testsupport::WorkingFolder inScratch{scratch.path()};
};

TEST_F(RadioTest, ReadThroughADevicePath)
{
    const radio_map source = sampleImage();
    const std::string dump = dumpOf(source);
    answerDump(ticks, dump);
    radio_map image;
    const radio::Result r = radio::readImage(radio(), image, &log);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.outcome, radio::Outcome::Done);
    EXPECT_EQ(r.device, pty.slave);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(std::memcmp(bytesOf(image), bytesOf(source), sizeof image), 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"phase Read", "stage Establish", "stage Dump",
                                                    "stage Close", "finished 0"}));
    // The range 21000 to 21CBF is 0xCC0 = 3264 bytes, and at 16 bytes a record that makes 204
    // records.
    EXPECT_EQ(log.lastDone, 204);
    EXPECT_EQ(log.lastTotal, 204);
    EXPECT_EQ(r.bytesReceived, log.receivedBytes);
    // Echoes and the segment record count as received too, not only the data records.
    EXPECT_EQ(r.bytesReceived, DumpPreamble.size() + dump.size());
    // This is what came out at the far end of the terminal: the wake-up, the dump command with its
    // range and step, and the reset that ends the dump.
    EXPECT_EQ(pty.receive(), "\r\n@ASCII\r\n*DMP\r\n21000,21CBF,10\r\n*RST\r\n");
    // The row-12 texts as the program shows them.
    EXPECT_EQ(screen.at(25, 12),
              (std::vector<std::string>{"Establish Link ... ", " Read Address= "}));

    // The device stood for COM1 only while the operation ran.
    char buf[32];
    EXPECT_STREQ(platform::comDevicePath(1, buf, sizeof buf), "/nonexistent/com1");
}

TEST_F(RadioTest, VerifyNamesTheFirstDifference)
{
    radio_map inRadio = sampleImage();
    // Both bytes are changed before dumpOf runs, so the records carry matching checksums and the
    // dump itself is accepted. What fails is the comparison, and the lower address has to be the
    // one named.
    byteAt(inRadio, 0x1234) ^= 0x5A;
    byteAt(inRadio, 0x1C00) ^= 0x01;  // later: not the first
    answerDump(ticks, dumpOf(inRadio));
    radio_map image = sampleImage();
    const radio::Result r = radio::verifyImage(radio(), image, &log);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.outcome, radio::Outcome::Different);
    EXPECT_EQ(r.address, 0x1234u);
    EXPECT_EQ(r.radioByte, byteAt(inRadio, 0x1234));
    EXPECT_EQ(r.imageByte, byteAt(image, 0x1234));
    EXPECT_EQ(r.message, "Data compare error.");
    // The message comes after the Close stage: the comparison reports its result once the link is
    // down.
    EXPECT_EQ(log.events, (std::vector<std::string>{"phase Verify", "stage Establish", "stage Dump",
                                                    "stage Close", "message Data compare error.",
                                                    "finished 1"}));
}

// Tells damaged answers from missing ones. Any byte received makes the failure BadData, even where
// no message goes with it, as in the dump that is cut short; NoAnswer is kept for a line on which
// nothing came.
TEST_F(RadioTest, FailedDumpsAreBadDataOrNoAnswer)
{
    struct Case {
        const char *what;
        std::function<void(std::string &)> edit;  // nullptr: the radio is silent
        int compare;
        radio::Outcome outcome;
        const char *message;
    };
    // The edits count in 45-character records. 45 + 41 is the first checksum digit of the second
    // record, after 9 characters of header and 32 of data. Erasing 45 makes the dump begin one
    // record late. Erasing from 45 * 100 leaves 100 of the 204 records and no end record.
    const Case cases[] = {
        {"bad checksum", [](std::string &d) { d[45 + 41] ^= 1; }, 0, radio::Outcome::BadData,
         "Checksum error."},
        {"wrong address", [](std::string &d) { d.erase(0, 45); }, 1, radio::Outcome::BadData,
         "Invalid address returned."},
        {"cut short", [](std::string &d) { d.erase(45 * 100); }, 1, radio::Outcome::BadData, ""},
        {"silent, reading", nullptr, 0, radio::Outcome::NoAnswer, ""},
        {"silent, verifying", nullptr, 1, radio::Outcome::NoAnswer, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With no edit nothing is scheduled on the clock, and the link runs into its own time
        // limits.
        if (c.edit) {
            std::string dump = dumpOf(sampleImage());
            c.edit(dump);
            answerDump(ticks, dump);
        }
        radio_map image = sampleImage();
        const radio::Result r =
            c.compare ? radio::verifyImage(radio(), image) : radio::readImage(radio(), image);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.bytesReceived == 0, c.outcome == radio::Outcome::NoAnswer);
        // Takes away what the link sent in this case, so that it doesn't pile up in the terminal
        // for the next one.
        pty.receive(10);
    }
}

TEST_F(RadioTest, APortThatCannotBeOpenedSaysWhy)
{
    std::fclose(std::fopen("plain-file", "w"));
    // A flock lock belongs to the open file, not to the process, so this second descriptor keeps
    // the port busy for the operations below although they run in the same process. O_NOCTTY stops
    // the terminal from becoming the test's controlling terminal.
    const int holder = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    struct Case {
        std::string device;
        int osError;
    };
    // Three ways to fail: a path that doesn't exist, a file that opens but is no terminal, and a
    // real terminal whose lock is taken.
    const Case cases[] = {
        {"/nonexistent/ttyUSB9", ENOENT},
        {scratch.path() + "/plain-file", ENOTTY},
        {pty.slave, EBUSY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        const radio::Port port = radio::Port::path(c.device);
        radio_map image;
        const radio::Result results[] = {
            radio::readImage(port, image),
            radio::verifyImage(port, image),
            radio::switchTestMode(port, true),
        };
        for (const radio::Result &r : results) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.outcome, radio::Outcome::PortUnavailable);
            EXPECT_EQ(r.osError, c.osError);
            EXPECT_EQ(r.device, c.device);
            EXPECT_EQ(r.message, "");
        }
        // The log belongs to the fixture, so without this the events of the case before would
        // still be in the list.
        log.events.clear();
        const radio::Result w = radio::writeImage(port, image, &log);
        EXPECT_EQ(w.outcome, radio::Outcome::PortUnavailable);
        EXPECT_EQ(w.osError, c.osError);
        // A refused write ends at once: there is no ReadBack phase, since nothing was written that
        // could be confirmed. Unlike the three operations above, it does leave a message.
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"phase Write", "stage Establish",
                                            "message Error of writeData()", "finished 1"}));
    }
    ::close(holder);
    // Not one tick has passed, so a port that can't be opened is reported without any waiting or
    // retrying on the clock.
    EXPECT_EQ(ticks.elapsed, 0u);
    // The held terminal got no bytes either: the lock is respected before anything is sent.
    EXPECT_EQ(pty.receive(50), "");
}

// Nobody answers on this line, yet the status is 0. The zero in bytesReceived is all that tells a
// caller that the radio may not have heard the command.
TEST_F(RadioTest, TestModeSucceedsUnansweredAndSaysSo)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        log.sentText.clear();
        const radio::Result r = radio::switchTestMode(radio(), on, &log);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.outcome, radio::Outcome::Done);
        EXPECT_EQ(r.bytesReceived, 0u);
        // On and off differ in the lowest bit of the byte stored at 2007: FF against FE.
        EXPECT_EQ(log.sentText,
                  std::string("\r\n@ASCII\r\n*SET\r\n2007\r\n") + (on ? "FF" : "FE") + "\r\n.\r\n");
        // Compares what the observer was told with what really went through the terminal. It also
        // empties the terminal for the second round.
        EXPECT_EQ(pty.receive(), log.sentText);
    }
}

TEST_F(RadioTest, TestModeByDevicePathIsStoredByTheRadio)
{
    // Reached by the path of its line, as a USB adapter is by its by-id
    // link: the radio answers the test mode dialogue and stores the byte.
    testsupport::MemoryRadio memoryRadio(ticks);
    const radio::Result r =
        radio::switchTestMode(radio::Port::path(memoryRadio.devicePath()), true);
    EXPECT_EQ(r.outcome, radio::Outcome::Done);
    EXPECT_EQ(r.device, memoryRadio.devicePath());
    EXPECT_GT(r.bytesReceived, 0u);  // the radio answered
    // The first entry is empty because the dialogue opens with a bare "\r\n", which the radio
    // takes as a line of its own.
    EXPECT_EQ(memoryRadio.received(),
              (std::vector<std::string>{"", "@ASCII", "*SET", "2007", "FF", "."}));
    std::vector<std::string> stores;
    for (const auto &l : memoryRadio.log())
        if (l.text.compare(0, 4, "SET ") == 0)
            stores.push_back(l.text);
    // Exactly one store: the dialogue changes this byte and no other.
    EXPECT_EQ(stores, std::vector<std::string>{"SET 2007 FF"});
}

// A radio behind the transfer link: it keeps what is written and gives it
// back when read, telling the link's observer what a link would.
class FakeRadio : public TransferLink {
  public:
    int writeData(std::istream &is, int) override
    {
        // The stage is told before the refusal, as the expected events of a refused write have
        // "stage Establish" ahead of the error message.
        linkObserver().stage(LinkStage::Establish);
        // Returns before the stream is read, so memory keeps what an earlier write left there.
        if (refuse != 0) {
            linkObserver().portRefused(1, "/dev/ttyUSB0", refuse);
            return 1;
        }
        std::string text(std::istreambuf_iterator<char>(is), {});
        // Cuts off the first line, the segment record, because a read-back consists of the records
        // after it. In a text without a line end, find gives npos, and npos + 1 is 0, so the whole
        // text is kept.
        memory = text.substr(text.find('\n') + 1);
        return 0;
    }
    int readData(std::ostream &os, int) override
    {
        linkObserver().stage(LinkStage::Establish);
        // A copy, so that tampering spoils this one answer and not what the radio holds.
        std::string dump = memory;
        if (tamper)
            tamper(dump);
        // The observer hears each byte, as the operation judges by these whether the radio
        // answered. An emptied dump reports none and so counts as NoAnswer, although this method
        // still returns 0.
        for (char c : dump)
            linkObserver().received(static_cast<unsigned char>(c));
        os << dump;
        return 0;
    }

    int refuse = 0;  // an errno: the port cannot be opened
    std::string memory;
    std::function<void(std::string &)> tamper;
};

class RadioWrite : public RadioTest {
  protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        setTransferLink(&fake);
    }
    void TearDown() override
    {
        // The link is taken out before the fixture is destroyed; otherwise the global link would
        // go on pointing at a fake that no longer exists.
        setTransferLink(nullptr);
        RadioTest::TearDown();
    }
    FakeRadio fake;
};

TEST_F(RadioWrite, WriteIsConfirmedByItsReadBack)
{
    radio_map image = sampleImage();
    const radio::Result r = radio::writeImage(radio(), image, &log);
    EXPECT_EQ(r.outcome, radio::Outcome::Done);
    // The fake tells only of the Establish stage, hence no Download, Dump or Close here. The
    // second Establish belongs to the read-back, which is a link of its own.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"phase Write", "stage Establish", "phase ReadBack",
                                        "stage Establish", "finished 0"}));
    std::ostringstream text;
    hexrec::writeImageText(text, bytesOf(image));
    std::ifstream written("write.hex");
    // The file left behind is the full image text, segment record included, which is what the link
    // was given to send.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), text.str());
}

TEST_F(RadioWrite, FailuresOfAWriteByKind)
{
    struct Case {
        const char *what;
        int refuse;
        std::function<void(std::string &)> tamper;
        radio::Outcome outcome;
        std::vector<std::string> messages;
    };
    // The records in the fake's memory end in "\n" alone, so one is 44 characters here, against 45
    // in dumpOf. Erasing 44 takes away exactly the first record, and the read-back starts at the
    // wrong address.
    const Case cases[] = {
        {"permission denied",
         EACCES,
         nullptr,
         radio::Outcome::PortUnavailable,
         {"Error of writeData()"}},
        {"radio holds another byte",
         0,
         [](std::string &d) {
             // Record 0x1010, byte 2, with its checksum mended.
             radio_map other = sampleImage();
             // The whole text is made anew from a changed image instead of patching a digit in d,
             // which would fail as a checksum error before the bytes were compared.
             byteAt(other, 0x1012) ^= 0xFF;
             std::ostringstream text;
             hexrec::writeImageText(text, bytesOf(other));
             d = text.str().substr(text.str().find('\n') + 1);
         },
         radio::Outcome::NotConfirmed,
         {"Data compare error.", "Error of load(,1)"}},
        {"read-back out of order",
         0,
         [](std::string &d) { d.erase(0, 44); },
         radio::Outcome::BadData,
         {"Invalid address returned.", "Error of load(,1)"}},
        {"read-back silent",
         0,
         [](std::string &d) { d.clear(); },
         radio::Outcome::NoAnswer,
         {"Error of load(,1)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are replaced in each case, so a refusal or a tampering doesn't carry over
        // into the next.
        fake.refuse = c.refuse;
        fake.tamper = c.tamper;
        log.events.clear();
        radio_map image = sampleImage();
        const radio::Result r = radio::writeImage(radio(), image, &log);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.outcome, c.outcome);
        std::vector<std::string> messages;
        for (const std::string &e : log.events)
            if (e.compare(0, 8, "message ") == 0)
                messages.push_back(e.substr(8));
        EXPECT_EQ(messages, c.messages);
        // Where there are two messages, the first names the cause and the second only says which
        // step failed; the result keeps the first.
        EXPECT_EQ(r.message, c.messages.front());
        EXPECT_EQ(r.osError, c.refuse);
        if (c.outcome == radio::Outcome::NotConfirmed) {
            EXPECT_EQ(r.address, 0x1012u);
            EXPECT_EQ(r.imageByte, byteAt(image, 0x1012));
            EXPECT_EQ(r.radioByte, byteAt(image, 0x1012) ^ 0xFF);
        }
    }
}

// Reports that reach the image code outside an operation go where they
// went before it.
std::vector<std::string> outside;
void keepOutside(const char *text) { outside.emplace_back(text); }

TEST_F(RadioWrite, AnOperationGivesTheHooksBack)
{
    setErrorReporter(keepOutside);
    radio_map image = sampleImage();
    // An empty read-back makes the write fail, so that the operation has an error text to report
    // while its own hooks are in place.
    fake.tamper = [](std::string &d) { d.clear(); };
    radio::writeImage(radio(), image);
    EXPECT_TRUE(outside.empty());  // the operation's own texts went to its observer
    reportError("after");
    EXPECT_EQ(outside, std::vector<std::string>{"after"});
    // These two show the rest of the state: the transfer link is the one set by the fixture, and
    // setLinkObserver, which returns the observer it replaces, finds none left behind.
    EXPECT_EQ(&transferLink(), &fake);
    EXPECT_EQ(setLinkObserver(nullptr), nullptr);
    // The reporter is global and would otherwise stay set for the tests that follow.
    setErrorReporter(nullptr);
}

// Goes from records to image and back, then to an image again. What the image has no room for, the
// comments, comes back empty; the other fields set here survive.
TEST(RadioRecords, ImageOfADataSetAndTheRecordsItGivesBack)
{
    featureData features;
    std::strcpy(features.comments, "dropped by the radio");
    features.dropOutDelay = 5;
    systemData systems[SystemCount];
    callData calls[CallCount];
    systems[3].base = 7;
    systems[3].channels[0] = {100, 1};
    calls[3].systemNumber = 4;
    calls[3].rxId = 200;
    std::strcpy(calls[3].cellLine1, "DISPATCH");
    radio_map image;
    radio::buildImage(image, features, systems, calls);
    // The call is kept in the block its system record has reset.
    EXPECT_EQ(image.system[3].rx_id, 200);
    EXPECT_EQ(image.system[3].P1E.baseRepeaterNo(), 7u);
    EXPECT_EQ(image.features.P00.delay(), 5u);

    featureData featuresBack;
    systemData systemsBack[SystemCount];
    callData callsBack[CallCount];
    radio::takeApart(image, featuresBack, systemsBack, callsBack);
    EXPECT_STREQ(featuresBack.comments, "");
    EXPECT_EQ(featuresBack.dropOutDelay, 5);
    EXPECT_EQ(systemsBack[3].base, 7);
    EXPECT_EQ(callsBack[3].rxId, 200);
    EXPECT_STREQ(callsBack[3].cellLine1, "DISPATCH");
    radio_map again;
    radio::buildImage(again, featuresBack, systemsBack, callsBack);
    // Comparing the two images byte by byte also covers the fields not checked by name above:
    // whatever takeApart lost or altered would make the second image differ.
    EXPECT_EQ(std::memcmp(bytesOf(again), bytesOf(image), sizeof image), 0);
}

TEST(RadioPorts, NamesNumbersAndTheConfigurationFile)
{
    struct PortCase {
        const char *text;
        int comNo;
        const char *device;
        const char *name;
    } const ports[] = {
        {"COM1", 1, "", "COM1"},
        {"com4", 4, "", "COM4"},
        {"Com2", 2, "", "COM2"},
        {"COM5", 1, "COM5", "COM5"},
        {"/dev/ttyUSB0", 1, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI_radio-if00-port0", 1,
         "/dev/serial/by-id/usb-FTDI_radio-if00-port0",
         "/dev/serial/by-id/usb-FTDI_radio-if00-port0"},
    };
    // COM1 to COM4 are recognised in upper or lower case and leave the device empty. Any other
    // text, COM5 included, is kept unchanged as a device path with comNo 1, and name() then gives
    // that path.
    for (const PortCase &c : ports) {
        const radio::Port port = radio::portFromText(c.text);
        EXPECT_EQ(port.comNo, c.comNo) << c.text;
        EXPECT_EQ(port.device, c.device) << c.text;
        EXPECT_EQ(port.name(), c.name) << c.text;
    }

    struct ConfigCase {
        const char *content;  // nullptr: no file
        int port;
    } const configs[] = {
        {nullptr, 1}, {"3\r\n", 3}, {"  4\n", 4}, {"abc\r\n", 2}, {"", 2}, {"7\r\n", 7},
    };
    for (const ConfigCase &c : configs) {
        std::istringstream file(c.content ? c.content : "");
        // A null pointer means that there is no file and gives port 1. A file that is there but
        // holds no number, even an empty one, gives the second argument, here 2. Leading blanks
        // are skipped, and a number is passed on without a check of its range, as 7 shows.
        EXPECT_EQ(radio::configuredPort(c.content ? &file : nullptr, 2), c.port)
            << (c.content ? c.content : "(no file)");
    }
}

}  // namespace

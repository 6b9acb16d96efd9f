// The emulator's monitor on its own: echo, download, dump, the "*SET"
// dialogue and each fault it can play.

#include <gtest/gtest.h>

#include <cstring>

#include "image/prg_maps.h"
#include "sim/monitor.h"

namespace {

// What the monitor sends back for `bytes`.
std::string feed(sim::Monitor &m, const std::string &bytes)
{
    // Only the reply is new for each call. The monitor keeps its state, so a dialogue can be fed
    // in several pieces.
    sim::Reply out;
    for (unsigned char c : bytes)
        m.receive(c, out);
    return out.bytes;
}

// The values differ from the default bytes that the tests look at (0 at mem[0] and mem[16], 3 at
// mem[31]), so a stored record can be told from an untouched image.
const uint8_t Data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// A download of one record, then a store through "*SET".
const std::string DownloadAndSet = "*HEX\r\n:020000022000DC\r\n" +
                                   sim::hexRecord(0, 0x1000, Data, 16) +
                                   "\r\n:00000001FF\r\n*SET\r\n1C83\r\n01\r\n.\r\n";

class MonitorTest : public ::testing::Test {
  protected:
    // The leading :: is needed because this member hides the free function of the same name.
    std::string feed(const std::string &bytes) { return ::feed(monitor, bytes); }

    // The order of these members matters: the monitor is built from mem and faults, so both must
    // come before it. Downloads and "*SET" stores change mem itself, which is how tests see them.
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    sim::Monitor monitor{mem, faults};
};

// First address, last address and bytes per record, in hex. Segment 2000 in the dump's first
// record gives base 20000, so record address 1000 means 21000, which is mem[0].
const char DumpRange[] = "21000,21CBF,10\r\n";

// Splits at each CR LF and keeps blank lines as empty strings. Text after the last CR LF is
// dropped: "a\r\nb" gives just "a". Checks that care about such a tail use the raw reply.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    size_t from = 0, to;
    while ((to = text.find("\r\n", from)) != std::string::npos) {
        result.push_back(text.substr(from, to - from));
        from = to + 2;
    }
    return result;
}

TEST_F(MonitorTest, DefaultMemoryIsANewImageWithItsChecksum)
{
    radio_map fresh;
    // The one extra byte is the checksum that follows the image; it is the last byte of the dump,
    // at 21CBF.
    ASSERT_EQ(mem.size(), sizeof fresh + 1);
    EXPECT_EQ(
        std::memcmp(mem.data(), reinterpret_cast<const unsigned char *>(&fresh), sizeof fresh), 0);
    EXPECT_EQ(mem.back(), 0xF8);
}

TEST_F(MonitorTest, EchoesWakeUpLinesAndUnknownCommands)
{
    const std::string text = "\r\n@ASCII\r\n*RST\r\nhello\r\n";
    // The reply equals the input exactly, so no prompt, record or error text was added.
    EXPECT_EQ(feed(text), text);
}

TEST_F(MonitorTest, DumpSendsTheSegmentRecordThenOneRecordPerSixteenBytes)
{
    std::string out = feed(std::string("*DMP\r\n") + DumpRange);
    std::vector<std::string> got = lines(out);
    // Two echoed lines, the segment record, 204 data records and the end record. 21000 to 21CBF is
    // 0xCC0 = 3264 bytes, and 3264 / 16 = 204.
    ASSERT_EQ(got.size(), 2u + 1 + 204 + 1);
    EXPECT_EQ(got[0], "*DMP");
    EXPECT_EQ(got[1], "21000,21CBF,10");
    EXPECT_EQ(got[2], ":020000022000DC");
    EXPECT_EQ(got[3], ":1010000000000000000000000000000000000000E0");
    EXPECT_EQ(got[4], ":1010100000000000000000000000000000000003CD");
    EXPECT_EQ(got[2 + 204], ":101CB000000000000000000000000000000000F82C");
    EXPECT_EQ(got.back(), ":00000001FF");
}

TEST_F(MonitorTest, DownloadStoresRecordsAndRefusesABadChecksum)
{
    feed("*HEX\r\n:020000022000DC\r\n");
    // The data is fifteen bytes 0x11 and one 0xAB for address 1000. With the header 10 10 00 00
    // they sum to 0x1CA, so the right checksum would be 36, not 00. Had the record been stored,
    // mem[0] would be 0x11.
    feed(":10100000" + std::string(30, '1') + "AB" + "00\r\n");  // checksum wrong
    EXPECT_EQ(mem[0], 0x00);
    std::vector<std::string> events;
    monitor.onEvent = [&](const std::string &e) { events.push_back(e); };
    // The refused record doesn't end the download: the next good one is still stored, here at
    // 1010, which is mem[16] to mem[31].
    feed(sim::hexRecord(0, 0x1010, Data, 16) + "\r\n:00000001FF\r\n");
    EXPECT_EQ(mem[16], 1);
    EXPECT_EQ(mem[31], 16);
    EXPECT_TRUE(monitor.memoryChanged);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "END");
    // After the end record, records are no longer stored.
    feed(sim::hexRecord(0, 0x1000, Data, 16) + "\r\n");
    EXPECT_EQ(mem[0], 0x00);
}

TEST(MonitorSilent, TakesNothingInAsWithNoRadioAttached)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    const std::vector<uint8_t> before = mem;
    sim::Faults faults;
    faults.silent = true;
    sim::Monitor monitor(mem, faults);
    std::vector<std::string> events;
    monitor.onEvent = [&](const std::string &e) { events.push_back(e); };
    // This input would change mem twice, at the start by the record and at mem[0xC83] by "*SET",
    // so an unchanged copy shows that neither took effect.
    EXPECT_EQ(feed(monitor, DownloadAndSet), "");
    EXPECT_EQ(mem, before);
    EXPECT_FALSE(monitor.memoryChanged);
    // The lines are still logged as heard on the wire.
    EXPECT_EQ(events,
              (std::vector<std::string>{"RX *HEX", "RX :020000022000DC",
                                        "RX " + sim::hexRecord(0, 0x1000, Data, 16),
                                        "RX :00000001FF", "RX *SET", "RX 1C83", "RX 01", "RX ."}));
}

TEST_F(MonitorTest, SetDialogueAsksForAnAddressAndValuesAndReportsEachStore)
{
    std::vector<std::string> events;
    monitor.onEvent = [&](const std::string &e) {
        // Received lines are reported as events too ("RX ..."), so only the stores are kept.
        if (e.compare(0, 3, "SET") == 0)
            events.push_back(e);
    };
    EXPECT_EQ(feed("*SET\r\n"), "*SET\r\nADRS = ");
    EXPECT_EQ(feed("2007\r\n"), "2007\r\n-> ");
    // Each value goes to the current address, which then moves on by one: FF to 2007, 1C to 2008.
    // The "." ends the dialogue without another prompt.
    EXPECT_EQ(feed("FF\r\n"), "FF\r\n-> ");
    EXPECT_EQ(feed("1C\r\n"), "1C\r\n-> ");
    EXPECT_EQ(feed(".\r\n"), ".\r\n");
    EXPECT_EQ(events, (std::vector<std::string>{"SET 2007 FF", "SET 2008 1C"}));
    feed("*SET\r\n1C83\r\n01\r\n.\r\n");
    // The typed address 1C83 less the image's start at 1000 gives index 0xC83.
    EXPECT_EQ(mem[0xC83], 0x01);
}

// One fault and its effect on a dump. Plain function pointers suffice because the lambdas capture
// nothing. The check gets the raw reply beside the lines, since noise, inverted bytes or an empty
// reply can't be judged line by line.
struct FaultCase {
    const char *name;
    void (*set)(sim::Faults &);
    void (*check)(const std::vector<std::string> &dumpLines, const std::string &raw);
};

// Test names show the case name instead of its bytes.
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class MonitorFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MonitorFaults, ChangeTheDumpAsAsked)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    GetParam().set(faults);
    sim::Monitor monitor(mem, faults);
    sim::Reply out;
    for (unsigned char c : std::string("*DMP\r\n") + DumpRange)
        monitor.receive(c, out);
    GetParam().check(lines(out.bytes), out.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MonitorFaults,
    ::testing::Values(FaultCase{"Silent", [](sim::Faults &f) { f.silent = true; },
                                [](const std::vector<std::string> &, const std::string &raw) {
                                    EXPECT_EQ(raw, "");
                                }},
                      FaultCase{"LowerCase", [](sim::Faults &f) { f.lowerCase = true; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    // Only the data and end records change to lower case; the
                                    // segment record holds its capitals.
                                    EXPECT_EQ(l[2], ":020000022000DC");
                                    EXPECT_EQ(l[4], ":1010100000000000000000000000000000000003cd");
                                    EXPECT_EQ(l.back(), ":00000001ff");
                                }},
                      FaultCase{"NoiseBeforeTheDump", [](sim::Faults &f) { f.noiseDump = true; },
                                [](const std::vector<std::string> &, const std::string &raw) {
                                    size_t at = raw.find(":020000022000DC\r\n");
                                    ASSERT_NE(at, std::string::npos);
                                    // The noise ends in the first five characters of a real
                                    // record, so a reader that locks on to the first ':' starts in
                                    // the wrong place.
                                    EXPECT_EQ(raw.substr(at - 5, 5), ":0200");
                                }},
                      FaultCase{"BadChecksum", [](sim::Faults &f) { f.badChecksumAt = 0x1010; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    // The right checksum is CD, sent as one more. The record after
                                    // it is correct, so the fault touches a single record.
                                    EXPECT_EQ(l[4], ":1010100000000000000000000000000000000003CE");
                                    EXPECT_EQ(l[5], ":1010200000000000000000000000000000FFFFFFC3");
                                }},
                      FaultCase{"BadData", [](sim::Faults &f) { f.badDataAt = 0x1020; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    // The first data byte is 01 instead of 00 while the checksum
                                    // is still C3, the one for the true data, so the sum no longer
                                    // agrees.
                                    EXPECT_EQ(l[5], ":1010200001000000000000000000000000FFFFFFC3");
                                }},
                      FaultCase{"CutShort", [](sim::Faults &f) { f.cutAfter = 3; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    // The cut counts data records (1000, 1010, 1020) and not the
                                    // segment record, and no end record follows.
                                    ASSERT_EQ(l.size(), 2u + 1 + 3);
                                    EXPECT_EQ(l.back().substr(0, 7), ":101020");
                                }},
                      FaultCase{"Garbage", [](sim::Faults &f) { f.garbage = true; },
                                [](const std::vector<std::string> &, const std::string &raw) {
                                    // Only the inverted echo comes back, with no dump behind it.
                                    std::string junk = std::string("*DMP\r\n") + DumpRange;
                                    for (char &c : junk)
                                        c = static_cast<char>(~c);
                                    EXPECT_EQ(raw, junk);
                                }},
                      FaultCase{"BlankFirstLine", [](sim::Faults &f) { f.blankFirstLine = true; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    // One line more than a normal dump: the blank one sits between
                                    // the segment record and the first data record.
                                    ASSERT_EQ(l.size(), 2u + 1 + 1 + 204 + 1);
                                    EXPECT_EQ(l[2], ":020000022000DC");
                                    EXPECT_EQ(l[3], "");
                                    EXPECT_EQ(l[4].substr(0, 7), ":101000");
                                }}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(MonitorNoStore, AnswersAsUsualButKeepsNothing)
{
    sim::Faults faults;
    faults.noStore = true;
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Monitor monitor(mem, faults);
    // The last 13 characters are the dialogue input "1C83\r\n01\r\n.\r\n" (6 + 4 + 3). They are
    // replaced by the same text with the prompts between; all before them is echoed unchanged.
    EXPECT_EQ(feed(monitor, DownloadAndSet), DownloadAndSet.substr(0, DownloadAndSet.size() - 13) +
                                                 "ADRS = 1C83\r\n-> 01\r\n-> .\r\n");
    EXPECT_EQ(mem, sim::defaultMemory());
    EXPECT_FALSE(monitor.memoryChanged);
}

// A slow radio's pauses are marked where they fall in the reply: before
// the echo of each line feed, and before the dump's record N.
TEST(MonitorPauses, FallBeforeTheLineEndsEchoAndInsideTheDump)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    faults.answerDelayMs = 300;
    faults.pauseAfter = 2;
    faults.pauseMs = 700;
    sim::Monitor monitor(mem, faults);
    sim::Reply out;
    for (unsigned char c : std::string("*DMP\r\n") + DumpRange)
        monitor.receive(c, out);
    ASSERT_EQ(out.pauses.size(), 3u);
    EXPECT_EQ(out.pauses[0].at, 5u);  // "*DMP\r" goes at once
    EXPECT_EQ(out.pauses[0].ms, 300);
    // The first line's echo is 6 bytes, and "21000,21CBF,10\r" adds 15, so the second pause falls
    // at 21, just before the line feed.
    EXPECT_EQ(out.pauses[1].at, 6u + 15);
    EXPECT_EQ(out.pauses[1].ms, 300);
    // The segment record and two data records, then the pause.
    EXPECT_EQ(out.bytes.substr(out.pauses[2].at, 7), ":101020");
    EXPECT_EQ(out.pauses[2].ms, 700);
}

// On the line, the reply leaves a character every 1/960 s from when the
// radio heard the byte it answers, pauses included.
TEST(PacedMonitor, SendsTheReplyAtNineSixHundredBaud)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    faults.answerDelayMs = 5;
    sim::PacedMonitor radio(mem, faults);
    EXPECT_EQ(radio.nextDue(), sim::PacedMonitor::NothingDue);
    const uint64_t t = 1000000000;
    radio.receive('A', t);
    radio.receive('\r', t);
    // Ten character times later the first two echoes have long gone out, so this one can't simply
    // queue behind them.
    radio.receive('\n', t + 10 * sim::CharNs);
    std::string out;
    // A character counts as sent only when its full time is over: one nanosecond earlier there is
    // nothing to take.
    radio.takeSent(t + sim::CharNs - 1, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(radio.nextDue(), t + sim::CharNs);
    radio.takeSent(t + 2 * sim::CharNs, out);
    EXPECT_EQ(out, "A\r");
    // The line was idle again: the line feed's echo starts when it was
    // heard, after the slow radio's pause.
    const uint64_t lineFeed = t + 10 * sim::CharNs + 5000000 + sim::CharNs;
    EXPECT_EQ(radio.nextDue(), lineFeed);
    radio.takeSent(lineFeed, out);
    EXPECT_EQ(out, "A\r\n");
    EXPECT_EQ(radio.nextDue(), sim::PacedMonitor::NothingDue);
}

TEST(MonitorPrompts, NoiseWithAFalseStartComesBeforeEachPrompt)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    faults.noisePrompts = true;
    sim::Monitor monitor(mem, faults);
    sim::Reply out;
    for (unsigned char c : std::string("*SET\r\n2007\r\n"))
        monitor.receive(c, out);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the 'A' would become part of it. That 'A' is the false start of "ADRS = ".
    EXPECT_EQ(out.bytes, "*SET\r\n#\x01"
                         "AADRS = 2007\r\n#\x01"
                         "A-> ");
}

}  // namespace

// Whole transfers on the invented clock against the emulator's monitor in
// this process (a MemoryRadio): Write, Read and Verify of an image, the
// test-mode dialogue, and the faults of a radio or a line, each ending in
// its result and messages, never in a hang. Every case takes milliseconds.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "image/prg_maps.h"
#include "image/report.h"
#include "link/radio_io.h"
#include "platform/tick.h"
#include "serial/portdef.h"
#include "serial/ports.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"
#include "tests/link/images.h"
#include "tests/support/recording_console.h"
#include "tests/support/scratch_folder.h"

namespace {

using testimages::changedImage;
using testimages::radioBytes;

using testsupport::LineFaults;
using testsupport::MemoryRadio;

std::vector<std::string> errors;
void captureError(const char *text) { errors.emplace_back(text); }

double seconds(uint64_t ns) { return static_cast<double>(ns) / 1e9; }

// Each test works in a folder of its own (write.hex, read.hex) with the
// error texts captured.
class Transfer : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.ok());
        ASSERT_TRUE(inScratch.ok());
        errors.clear();
        setErrorReporter(captureError);
    }
    void TearDown() override
    {
        setErrorReporter(nullptr);
        port1.close();
    }

    testsupport::ScratchFolder scratch{"kv4720-transfer"};
    testsupport::WorkingFolder inScratch{scratch.path()};
    testsupport::RecordingConsole screen;
    FakeTicks ticks;
};

TEST_F(Transfer, WriteLeavesTheImageInTheRadioWithAPauseAfterEachLine)
{
    MemoryRadio radio(ticks);
    radio.useAsCom(1);
    radio_map map = changedImage();
    EXPECT_EQ(map.program(1), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(radio.memory(), radioBytes(map));

    const std::vector<testsupport::LogLine> lines = testsupport::downloadLines(radio.log());
    ASSERT_EQ(lines.size(), 206u);
    EXPECT_EQ(lines.front().text, "RX :020000022000DC");
    // A 2-tick pause lasts 2 to 3 tick periods. Each line reached the
    // radio a character time per character (and its line end) after it
    // was queued.
    auto queued = [](const testsupport::LogLine &l) {
        return l.ns - (l.text.size() - 3 + 2) * sim::CharNs;
    };
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        uint64_t gap = queued(lines[i]) - queued(lines[i - 1]);
        EXPECT_GE(gap, platform::nsAtTick(2)) << "before line " << i;
        EXPECT_LE(gap, platform::nsAtTick(3)) << "before line " << i;
    }
}

TEST_F(Transfer, ReadReturnsTheRadiosImage)
{
    radio_map changed = changedImage();
    MemoryRadio radio(ticks, {}, radioBytes(changed));
    radio.useAsCom(1);
    radio_map map;
    EXPECT_EQ(map.load(1, 0), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(testimages::sameImage(map, changed));
    EXPECT_EQ(radio.received(), testimages::ReadDialogue);
}

// What a transfer does: Write the changed image (the radio starts from
// the default one), or Read or Verify it from a radio that holds it.
enum Operation { Write, Read, Verify };

// A radio and line with some faults, and one byte of the radio's image
// changed, end the operation with these results.
struct TransferCase {
    const char *name;
    Operation operation;
    sim::Faults faults;
    LineFaults line;
    long changedOffset;  // radio offset of a byte changed in the radio; -1 none
    int result;
    std::vector<std::string> messages;
};

// Test names show the case name instead of its bytes.
void PrintTo(const TransferCase &c, std::ostream *os) { *os << c.name; }

class TransferFaults : public Transfer, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferFaults, EndWithTheirMessagesAndResult)
{
    const TransferCase &c = GetParam();
    radio_map image = changedImage();
    std::vector<uint8_t> memory = c.operation == Write ? sim::defaultMemory() : radioBytes(image);
    if (c.changedOffset >= 0)
        memory[static_cast<size_t>(c.changedOffset - 0x1000)] ^= 0x40;
    MemoryRadio radio(ticks, c.faults, memory, c.line);
    radio.useAsCom(1);
    radio_map map = image;
    const int result = c.operation == Write ? map.program(1) : map.load(1, c.operation == Verify);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(errors, c.messages);
    // However the radio behaved, the port is closed again.
    EXPECT_EQ(port1.used, False);
}

// Faults and line faults as the cases name them.
template <class Fault, class Change> Fault with(Change change)
{
    Fault f;
    change(f);
    return f;
}
using Radio = sim::Faults;
using Line = LineFaults;
const Radio Silent = with<Radio>([](Radio &f) { f.silent = true; });
const Radio Garbage = with<Radio>([](Radio &f) { f.garbage = true; });
const Radio LowerCase = with<Radio>([](Radio &f) { f.lowerCase = true; });
const Radio Noise = with<Radio>([](Radio &f) { f.noisePrompts = f.noiseDump = true; });
const Radio NoStore = with<Radio>([](Radio &f) { f.noStore = true; });
const Radio BlankFirstLine = with<Radio>([](Radio &f) { f.blankFirstLine = true; });
Radio badChecksumAt(long offset)
{
    return with<Radio>([offset](Radio &f) { f.badChecksumAt = offset; });
}
Radio badDataAt(long offset)
{
    return with<Radio>([offset](Radio &f) { f.badDataAt = offset; });
}
Radio cutAfter(long records)
{
    return with<Radio>([records](Radio &f) { f.cutAfter = records; });
}
Radio dumpPause(long afterRecords, long ms)
{
    return with<Radio>([=](Radio &f) {
        f.pauseAfter = afterRecords;
        f.pauseMs = ms;
    });
}
Line hangUpAfterHeard(long bytes)
{
    return with<Line>([bytes](Line &l) { l.hangUpAfterHeard = bytes; });
}
Line hangUpAfterSent(long bytes)
{
    return with<Line>([bytes](Line &l) { l.hangUpAfterSent = bytes; });
}
const Line Echo = with<Line>([](Line &l) { l.echo = true; });

// The dump waits 36 ticks (1.98 to 2.03 s) for its first record and ends
// at a silence of 18 ticks (0.99 to 1.04 s); the pauses below fall just
// inside and just past those limits whatever the phase of the clock.
const long FirstRecordInside = 1970, FirstRecordPast = 2040;
const long SilenceInside = 980, SilencePast = 1050;

INSTANTIATE_TEST_SUITE_P(
    Radios, TransferFaults,
    ::testing::Values(
        TransferCase{"VerifySameImage", Verify, {}, {}, -1, 0, {}},
        TransferCase{"VerifyOneByteChanged",
                     Verify,
                     {},
                     {},
                     0x1000 + 64 * 30 + 5,
                     1,
                     {"Data compare error."}},
        TransferCase{"VerifyOnlyTheChecksumByteDiffers", Verify, {}, {}, 0x1CBF, 0, {}},
        TransferCase{"VerifySilentRadio", Verify, Silent, {}, -1, 1, {}},
        TransferCase{"VerifyLowerCaseHex", Verify, LowerCase, {}, -1, 0, {}},
        TransferCase{"VerifyNoiseBeforePromptsAndDump", Verify, Noise, {}, -1, 0, {}},
        TransferCase{
            "ReadWrongChecksum", Read, badChecksumAt(0x1C40), {}, -1, 1, {"Checksum error."}},
        TransferCase{
            "VerifyWrongChecksum", Verify, badChecksumAt(0x1010), {}, -1, 1, {"Checksum error."}},
        TransferCase{
            "VerifyWrongDataByte", Verify, badDataAt(0x1C90), {}, -1, 1, {"Data compare error."}},
        TransferCase{"ReadWrongDataByte", Read, badDataAt(0x1010), {}, -1, 1, {"Checksum error."}},
        TransferCase{"VerifyDumpCutShort", Verify, cutAfter(150), {}, -1, 1, {}},
        TransferCase{"ReadSilentRadio", Read, Silent, {}, -1, 1, {}},
        TransferCase{"ReadGarbage", Read, Garbage, {}, -1, 1, {}},
        TransferCase{"WriteGarbage", Write, Garbage, {}, -1, 1, {"Error of load(,1)"}},
        TransferCase{"WriteSilentRadio", Write, Silent, {}, -1, 1, {"Error of load(,1)"}},
        TransferCase{"WriteToARadioThatKeepsNothing",
                     Write,
                     NoStore,
                     {},
                     -1,
                     1,
                     {"Data compare error.", "Error of load(,1)"}},
        TransferCase{
            "ReadBlankFirstLine", Read, BlankFirstLine, {}, -1, 1, {"Invalid address returned."}},
        TransferCase{
            "WriteHangUpMidLine", Write, {}, hangUpAfterHeard(3000), -1, 1, {"Error of load(,1)"}},
        TransferCase{
            "ReadHangUpMidLine", Read, {}, hangUpAfterSent(2000), -1, 1, {"Checksum error."}},
        // The doubled echoes match no awaited text; the waits run out
        // over the start of the dump, which then begins inside a record.
        TransferCase{
            "ReadLineEchoesEveryByte", Read, {}, Echo, -1, 1, {"Invalid address returned."}},
        TransferCase{"WriteLineEchoesEveryByte",
                     Write,
                     {},
                     Echo,
                     -1,
                     1,
                     {"Invalid address returned.", "Error of load(,1)"}},
        TransferCase{"ReadFirstRecordJustInsideItsWait",
                     Read,
                     dumpPause(0, FirstRecordInside),
                     {},
                     -1,
                     0,
                     {}},
        TransferCase{
            "ReadFirstRecordJustPastItsWait", Read, dumpPause(0, FirstRecordPast), {}, -1, 1, {}},
        TransferCase{"VerifySilenceJustInsideTheDumpsEnd",
                     Verify,
                     dumpPause(100, SilenceInside),
                     {},
                     -1,
                     0,
                     {}},
        TransferCase{"VerifySilenceJustPastTheDumpsEnd",
                     Verify,
                     dumpPause(100, SilencePast),
                     {},
                     -1,
                     1,
                     {}}),
    [](const auto &test) { return std::string(test.param.name); });

// Each wait of the dialogue gives up after 36 ticks (1.98 to 2.03 s from
// the line being queued); an answer that comes just inside that ends it
// early, one just past it lets it run out and is left for the next wait.
// The dialogue goes on either way and the radio stores the value.
TEST_F(Transfer, TestModeAnswersJustInsideAndJustPastEachWait)
{
    // The answer follows the echo of the line's line feed by this delay.
    const struct {
        long delayMs;
        unsigned ticks;
    } cases[] = {
        // Set-up 93, three waits that each end on their answer, the
        // closing pause of 19.
        {1950, 93 + 3 * 36 + 19},
        // The first two waits run out (37 each); the third finds the
        // second's late prompt at once.
        {2010, 93 + 2 * 37 + 19},
    };
    for (const auto &c : cases) {
        sim::Faults slow;
        slow.answerDelayMs = c.delayMs;
        MemoryRadio radio(ticks, slow);
        radio.useAsCom(1);
        const unsigned before = ticks.elapsed;
        EXPECT_EQ(setTestMode(True, 1), False);
        EXPECT_EQ(ticks.elapsed - before, c.ticks) << c.delayMs;
        std::vector<std::string> stores;
        for (const auto &l : radio.log())
            if (l.text.compare(0, 4, "SET ") == 0)
                stores.push_back(l.text);
        EXPECT_EQ(stores, std::vector<std::string>{"SET 2007 FF"}) << c.delayMs;
    }
}

TEST_F(Transfer, TestModeSendsItsDialogueAndTheRadioStoresTheValue)
{
    MemoryRadio radio(ticks);
    radio.useAsCom(1);
    // The radio outlives the PC opening and closing its port.
    for (int i = 0; i < 50; ++i) {
        portBase port;
        ASSERT_EQ(port.open(1, 9600, 0, 8, 1), 0);
        port.close();
    }
    EXPECT_EQ(setTestMode(True, 1), False);
    EXPECT_EQ(setTestMode(False, 1), False);
    EXPECT_EQ(radio.received(),
              (std::vector<std::string>{"", "@ASCII", "*SET", "2007", "FF", ".", "", "@ASCII",
                                        "*SET", "2007", "FE", "."}));
    std::vector<std::string> stores;
    for (const auto &l : radio.log())
        if (l.text.compare(0, 4, "SET ") == 0)
            stores.push_back(l.text);
    EXPECT_EQ(stores, (std::vector<std::string>{"SET 2007 FF", "SET 2007 FE"}));
}

TEST_F(Transfer, ASilentRadioEndsADumpAfterSixteenSeconds)
{
    MemoryRadio radio(ticks, Silent);
    radio.useAsCom(1);
    std::ostringstream dump;
    EXPECT_EQ(readData(dump, 1), False);
    EXPECT_EQ(dump.str(), "");
    EXPECT_GT(seconds(ticks.ns()), 15.7);
    EXPECT_LT(seconds(ticks.ns()), 16.6);
}

TEST_F(Transfer, ASilentRadioEndsTheTestModeDialogueAfterTwelveSeconds)
{
    MemoryRadio radio(ticks, Silent);
    radio.useAsCom(1);
    EXPECT_EQ(setTestMode(True, 1), False);
    EXPECT_GT(seconds(ticks.ns()), 11.8);
    EXPECT_LT(seconds(ticks.ns()), 12.6);
}

TEST_F(Transfer, AHangUpMidDownloadEndsTheWriteByItsTimeOuts)
{
    MemoryRadio radio(ticks, {}, {}, hangUpAfterHeard(3000));
    radio.useAsCom(1);
    radio_map map = changedImage();
    EXPECT_EQ(map.program(1), 1);
    EXPECT_LT(seconds(ticks.ns()), 60.0);
    EXPECT_TRUE(radio.hungUp());
    // The download itself ends normally; the read-back finds no port.
    EXPECT_EQ(errors, (std::vector<std::string>{"Error of load(,1)"}));
    bool hungUp = false;
    for (const auto &l : radio.log())
        hungUp = hungUp || l.text == "HANGUP";
    EXPECT_TRUE(hungUp);
}

TEST_F(Transfer, NothingIsSentWhenAnotherProgramHoldsTheRadio)
{
    MemoryRadio radio(ticks);
    radio.useAsCom(1);
    radio.setBusy(true);
    radio_map map = changedImage();
    EXPECT_EQ(map.program(1), 1);
    EXPECT_EQ(map.load(1, 0), 1);
    EXPECT_EQ(setTestMode(True, 1), True);
    EXPECT_EQ(ticks.elapsed, 0u);
    EXPECT_TRUE(radio.received().empty());
    EXPECT_EQ(errors, std::vector<std::string>{"Error of writeData()"});
}

}  // namespace

// The whole link on the real clock against kv4720-sim on a pseudo-terminal:
// write, verify and read of an image, the test-mode dialogue, the radio's
// faults, a silent radio and a line that hangs up. Each test runs its own
// emulator in its own scratch folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <unistd.h>

#include "image/prg_maps.h"
#include "image/report.h"
#include "link/radio_io.h"
#include "platform/tick.h"
#include "serial/ports.h"
#include "tests/support/recording_console.h"
#include "tests/support/sim_radio.h"

namespace {

std::vector<std::string> errors;
void captureError(const char *text) { errors.emplace_back(text); }

// The image's bytes as the radio holds them: the map, then its checksum.
std::vector<uint8_t> radioBytes(const radio_map &map)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&map);
    std::vector<uint8_t> bytes(p, p + sizeof map);
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    bytes.push_back(static_cast<uint8_t>(0xFF - (sum & 0xFF)));
    return bytes;
}

// An image unlike the default one in a few blocks and in the features.
radio_map changedImage()
{
    radio_map map;
    uint8_t *p = reinterpret_cast<uint8_t *>(&map);
    p[0] = 0x2A;            // a channel of system 1
    p[64 * 7 + 46] = 0x21;  // transmit ID of call 8
    p[64 * 49 + 48] = 'Z';  // name of call 50
    p[3200] = 0x05;         // drop-out delay
    return map;
}

double secondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

class Realtime : public ::testing::Test {
  protected:
    void SetUp() override
    {
        errors.clear();
        setErrorReporter(captureError);
        ASSERT_TRUE(getcwd(oldDir, sizeof oldDir));
    }
    void TearDown() override
    {
        setErrorReporter(nullptr);
        EXPECT_EQ(chdir(oldDir), 0);
    }
    // Starts the radio as COM1 and works in its folder (write.hex, read.hex).
    void start(testsupport::SimRadio &radio)
    {
        ASSERT_TRUE(radio.ok());
        radio.useAsCom(1);
        ASSERT_EQ(chdir(radio.folder().c_str()), 0);
    }

    testsupport::RecordingConsole screen;
    char oldDir[4096];
};

TEST_F(Realtime, WriteLeavesTheImageInTheRadioWithAPauseAfterEachLine)
{
    testsupport::SimRadio radio;
    start(radio);
    radio_map map = changedImage();
    EXPECT_EQ(map.program(1), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(radio.memory(), radioBytes(map));

    // The download's lines, from the one after "*HEX" to the end record.
    std::vector<testsupport::LogLine> lines;
    bool inDownload = false;
    for (const auto &l : radio.log()) {
        if (l.text == "RX *HEX")
            inDownload = true;
        else if (inDownload && l.text.compare(0, 3, "RX ") == 0)
            lines.push_back(l);
        if (l.text == "RX :00000001FF")
            break;
    }
    ASSERT_EQ(lines.size(), 206u);
    EXPECT_EQ(lines.front().text, "RX :020000022000DC");
    // A 2-tick pause lasts 2 to 3 tick periods; the emulator's time stamps
    // may each be late by a scheduling delay.
    const uint64_t slack = 5000000;
    const uint64_t twoTicks = platform::nsAtTick(2);
    const uint64_t threeTicks = platform::nsAtTick(3);
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        uint64_t gap = lines[i].ns - lines[i - 1].ns;
        EXPECT_GE(gap, twoTicks - slack) << "before line " << i;
        EXPECT_LE(gap, threeTicks + 8 * slack) << "before line " << i;
    }
}

// A radio holding the changed image, told to play some faults and with one
// of its bytes changed, is read (compare 0) or verified (compare 1).
struct TransferCase {
    const char *name;
    std::vector<std::string> options;
    long changedOffset;  // radio offset of a byte changed in the radio; -1 none
    int compare;
    int result;
    std::vector<std::string> messages;
};

// Test names show the case name instead of its bytes.
void PrintTo(const TransferCase &c, std::ostream *os) { *os << c.name; }

class RealtimeTransfer : public Realtime, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(RealtimeTransfer, EndsWithItsMessagesAndResult)
{
    const TransferCase &c = GetParam();
    radio_map image = changedImage();
    std::vector<uint8_t> memory = radioBytes(image);
    if (c.changedOffset >= 0)
        memory[static_cast<size_t>(c.changedOffset - 0x1000)] ^= 0x40;
    testsupport::SimRadio radio(c.options, memory);
    start(radio);
    radio_map map = image;
    EXPECT_EQ(map.load(1, c.compare), c.result);
    EXPECT_EQ(errors, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Radios, RealtimeTransfer,
    ::testing::Values(
        TransferCase{"VerifySameImage", {}, -1, 1, 0, {}},
        TransferCase{
            "VerifyOneByteChanged", {}, 0x1000 + 64 * 30 + 5, 1, 1, {"Data compare error."}},
        TransferCase{"VerifyOnlyTheChecksumByteDiffers", {}, 0x1CBF, 1, 0, {}},
        TransferCase{"VerifySilentRadio", {"--silent"}, -1, 1, 1, {}},
        TransferCase{"VerifyLowerCaseHex", {"--lower-case"}, -1, 1, 0, {}},
        TransferCase{
            "VerifyNoiseBeforePromptsAndDump", {"--noise-prompts", "--noise-dump"}, -1, 1, 0, {}},
        TransferCase{
            "ReadWrongChecksum", {"--bad-checksum", "1C40"}, -1, 0, 1, {"Checksum error."}},
        TransferCase{
            "VerifyWrongChecksum", {"--bad-checksum", "1010"}, -1, 1, 1, {"Checksum error."}},
        TransferCase{
            "VerifyWrongDataByte", {"--bad-data", "1C90"}, -1, 1, 1, {"Data compare error."}},
        TransferCase{"ReadWrongDataByte", {"--bad-data", "1010"}, -1, 0, 1, {"Checksum error."}},
        TransferCase{"VerifyDumpCutShort", {"--cut-after", "150"}, -1, 1, 1, {}}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(Realtime, ReadReturnsTheRadiosImage)
{
    radio_map changed = changedImage();
    testsupport::SimRadio radio({}, radioBytes(changed));
    start(radio);
    radio_map map;
    EXPECT_EQ(map.load(1, 0), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char *>(&map),
                          reinterpret_cast<const unsigned char *>(&changed), sizeof map),
              0);
    EXPECT_EQ(radio.received(),
              (std::vector<std::string>{"", "@ASCII", "*DMP", "21000,21CBF,10", "*RST"}));
}

TEST_F(Realtime, TestModeSendsItsDialogueAndTheRadioStoresTheValue)
{
    testsupport::SimRadio radio;
    start(radio);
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

TEST_F(Realtime, ASilentRadioEndsADumpAfterSixteenSeconds)
{
    testsupport::SimRadio radio({"--silent"});
    start(radio);
    std::ostringstream dump;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(readData(dump, 1), False);
    double took = secondsSince(t0);
    EXPECT_EQ(dump.str(), "");
    EXPECT_GT(took, 15.7);
    EXPECT_LT(took, 16.6);
}

TEST_F(Realtime, ASilentRadioEndsTheTestModeDialogueAfterTwelveSeconds)
{
    testsupport::SimRadio radio({"--silent"});
    start(radio);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(setTestMode(True, 1), False);
    double took = secondsSince(t0);
    EXPECT_GT(took, 11.8);
    EXPECT_LT(took, 12.6);
}

TEST_F(Realtime, AHangUpMidDownloadEndsTheWriteByItsTimeOuts)
{
    testsupport::SimRadio radio({"--hangup-after", "3000"});
    start(radio);
    radio_map map = changedImage();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(map.program(1), 1);
    EXPECT_LT(secondsSince(t0), 60.0);
    EXPECT_TRUE(radio.waitExit(5));
    // The download itself ends normally; the read-back finds no port.
    EXPECT_EQ(errors, (std::vector<std::string>{"Error of load(,1)"}));
    bool hungUp = false;
    for (const auto &l : radio.log())
        hungUp = hungUp || l.text == "HANGUP";
    EXPECT_TRUE(hungUp);
}

}  // namespace

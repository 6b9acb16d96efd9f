// The link on the real clock against kv4720-sim on a pseudo-terminal: a
// download of the records in which an image differs from the radio's, with
// the protocol's pause after each line measured by the emulator, and a
// dump read back into an image; in both, the reads and writes the port
// makes are counted. The faults and the rest of the transfers (a whole
// image's download among them) run on the invented clock
// (transfer_test.cpp). Each test runs its own emulator in its own scratch
// folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <unistd.h>

#include "image/prg_maps.h"
#include "image/report.h"
#include "link/radio_io.h"
#include "platform/tick.h"
#include "serial/ports.h"
#include "sim/monitor.h"
#include "tests/link/images.h"
#include "tests/support/counting_tty.h"
#include "tests/support/recording_console.h"
#include "tests/support/sim_radio.h"

namespace {

using testimages::changedImage;
using testimages::radioBytes;

std::vector<std::string> errors;
void captureError(const char *text) { errors.emplace_back(text); }

// The record text of a download of the records of `bytes` (radio offsets
// from 0x1000) at the offsets `at`: the segment record, those records, the
// end record.
std::string recordText(const std::vector<uint8_t> &bytes, const std::vector<size_t> &at)
{
    const uint8_t segment[2] = {0x20, 0x00};
    std::string text = sim::hexRecord(0x02, 0, segment, 2) + "\n";
    for (size_t offset : at)
        text +=
            sim::hexRecord(0x00, static_cast<uint16_t>(0x1000 + offset), &bytes[offset], 16) + "\n";
    return text + sim::hexRecord(0x01, 0, nullptr, 0) + "\n";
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

TEST_F(Realtime, DownloadLeavesTheImageInTheRadioWithAPauseAfterEachLine)
{
    // Only the records in which the image differs from what the radio
    // holds go down (the whole image goes on the invented clock, in
    // transfer_test.cpp): a few lines show the pause and the counts per
    // line as well as 204 would.
    testsupport::SimRadio radio;
    start(radio);
    const std::vector<uint8_t> image = radioBytes(changedImage());
    const std::vector<uint8_t> held = radio.memory();
    ASSERT_EQ(held.size(), image.size());
    std::vector<size_t> differing;
    for (size_t at = 0; at < image.size(); at += 16)
        if (!std::equal(&image[at], &image[at] + 16, &held[at]))
            differing.push_back(at);
    ASSERT_GE(differing.size(), 4u);
    std::istringstream text(recordText(image, differing));
    const size_t sent = 1 + differing.size();  // with the segment record
    testsupport::CountingTtys ttys;
    EXPECT_EQ(writeData(text, 1), 0);
    EXPECT_EQ(radio.memory(), image);
    // Each line goes to the kernel in one write: the two wake-up lines,
    // "*HEX", the records and the end record. The echo of each line comes
    // back in a read or two, not one a character.
    const testsupport::CountingTtys::Counts counts = ttys.take();
    EXPECT_EQ(counts.writes, static_cast<long>(2 + 1 + sent + 1));
    EXPECT_LE(counts.reads, 2 * counts.writes);

    const std::vector<testsupport::LogLine> lines = testsupport::downloadLines(radio.log());
    ASSERT_EQ(lines.size(), sent + 1);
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

TEST_F(Realtime, ReadReturnsTheRadiosImage)
{
    radio_map changed = changedImage();
    testsupport::SimRadio radio({}, radioBytes(changed));
    start(radio);
    // The radio outlives the PC opening and closing its port.
    for (int i = 0; i < 50; ++i) {
        portBase port;
        ASSERT_EQ(port.open(1, 9600, 0, 8, 1), 0);
        port.close();
    }
    radio_map map;
    testsupport::CountingTtys ttys;
    EXPECT_EQ(map.load(1, 0), 0);
    // The dump's 9 180 characters (about ten seconds) come in reads of a
    // tick's worth each, not one a character; each line goes in one write.
    const testsupport::CountingTtys::Counts counts = ttys.take();
    EXPECT_LE(counts.reads, 300);
    EXPECT_EQ(counts.writes, 5);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(testimages::sameImage(map, changed));
    EXPECT_EQ(radio.received(), testimages::ReadDialogue);
}

}  // namespace

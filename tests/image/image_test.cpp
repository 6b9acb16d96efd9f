// The memory image's bytes: defaults and packed values.

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "image/prg_maps.h"

namespace {

// A fresh system block byte by byte: offset 31 holds 3, offsets 45 to 47 hold 0xFF, offsets 48 to
// 63 hold spaces and the rest are 0. A default changed in systemMap has to change here as well.
const std::uint8_t DefaultBlock[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    3,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
};

const std::uint8_t *bytesOf(const void *object)
{
    return static_cast<const std::uint8_t *>(object);
}

TEST(ImageLayout, NewImageHoldsTheDefaults)
{
    radio_map map;
    const std::uint8_t *image = bytesOf(&map);
    for (int block = 0; block < SystemCount; ++block)
        EXPECT_EQ(std::memcmp(image + 64 * block, DefaultBlock, 64), 0) << "block " << block;
    // The features start at byte 3200, right after 50 blocks of 64 bytes.
    const std::uint8_t features[4] = {0x02, 0x04, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(image + 3200, features, 4), 0);
    for (int n = 3204; n < 3263; ++n)
        EXPECT_EQ(image[n], 0) << "byte " << n;
}

// A change of one packed value and the byte it must give, starting from
// the default block or default features.
struct packedCase {
    const char *what;
    std::function<void(systemMap &, radio_features &)> change;
    bool inFeatures;
    // Counted from the start of the object that inFeatures selects, not from the start of the
    // image.
    int offset;
    std::uint8_t expected;
};

TEST(ImageLayout, PackedValuesGiveTheirBytes)
{
    const packedCase cases[] = {
        {"area", [](systemMap &b, radio_features &) { b.P1E.area(1); }, false, 30, 0x80},
        {"area and base 20",
         [](systemMap &b, radio_features &) {
             // Both setters write into the same byte and must keep each other's bits: 0x80 for the
             // area plus 20 (0x14) gives 0x94.
             b.P1E.area(1);
             b.P1E.baseRepeaterNo(20);
         },
         false, 30, 0x94},
        {"base cut to 5 bits", [](systemMap &b, radio_features &) { b.P1E.baseRepeaterNo(0x3F); },
         false, 30, 0x1F},
        {"RIC time-out 3", [](systemMap &b, radio_features &) { b.P1F.ricTot(3); }, false, 31,
         0x0F},
        {"dispatch time-out 1", [](systemMap &b, radio_features &) { b.P1F.dispatchTot(1); }, false,
         31, 0x01},
        {"RIC call", [](systemMap &b, radio_features &) { b.P2C.ric(1); }, false, 44, 0x01},
        {"emergency tone", [](systemMap &b, radio_features &) { b.P2C.emergencyTone(1); }, false,
         44, 0x02},
        {"queing", [](systemMap &b, radio_features &) { b.P2C.queing(1); }, false, 44, 0x04},
        {"compander", [](systemMap &b, radio_features &) { b.P2C.compander(1); }, false, 44, 0x20},
        {"delay 7", [](systemMap &, radio_features &f) { f.P00.delay(7); }, true, 0, 0x07},
        {"queue size 15", [](systemMap &, radio_features &f) { f.P01.adaptiveScanQueueSize(15); },
         true, 1, 0x0F},
        {"connect off", [](systemMap &, radio_features &f) { f.P02.connect(0); }, true, 2, 0x00},
        {"test mode", [](systemMap &, radio_features &f) { f.P03.testMode(1); }, true, 3, 0x01},
    };
    for (const packedCase &c : cases) {
        // Fresh objects for each case, so that no change leaks into the next one and untouched
        // bits keep their defaults. RIC time-out 3 therefore gives 0x0F: 3 shifted left by two is
        // 0x0C, and the default dispatch time-out 3 stays in the low two bits.
        systemMap block;
        radio_features features;
        c.change(block, features);
        const std::uint8_t *bytes = c.inFeatures ? bytesOf(&features) : bytesOf(&block);
        EXPECT_EQ(bytes[c.offset], c.expected) << c.what;
    }
}

TEST(ImageLayout, PackedValuesReadBack)
{
    systemMap block;
    // 0x94 is 1001 0100: the top bit is the area, and the low five bits, 1 0100, are 20.
    block.P1E.value = 0x94;
    block.P1F.value = 0xF9;  // filler bits set: the values ignore them
    block.P2C.value = 0xFF;
    EXPECT_EQ(block.P1E.area(), 1u);
    EXPECT_EQ(block.P1E.baseRepeaterNo(), 20u);
    // 0xF9 ends in 1001: the low pair, 01, is the dispatch time-out and the pair above it, 10, the
    // RIC time-out.
    EXPECT_EQ(block.P1F.dispatchTot(), 1u);
    EXPECT_EQ(block.P1F.ricTot(), 2u);
    EXPECT_EQ(block.P2C.ric() + block.P2C.emergencyTone() + block.P2C.queing() +
                  block.P2C.compander(),
              4u);
    radio_features features;
    // 0xFD ends in 101, so the three delay bits read 5 although the bits above them are set.
    features.P00.value = 0xFD;
    EXPECT_EQ(features.P00.delay(), 5u);
}

}  // namespace

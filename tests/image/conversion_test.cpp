// Conversions between the records and the memory image.

#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "image/prg_maps.h"

namespace {

const std::uint8_t *bytesOf(const void *object)
{
    return static_cast<const std::uint8_t *>(object);
}

// Sets every byte of an image block, filler and reserved bytes included.
void fillBlock(systemMap &block, int value)
{
    // The cast to void * says that overwriting the bytes of a class with constructors is meant;
    // GCC can warn without it.
    std::memset(static_cast<void *>(&block), value, sizeof block);
}

const systemMap DefaultBlock;

std::string nameBytes(const systemMap &block) { return std::string(block.call_name, 16); }

TEST(ToImage, DefaultRecordsGiveTheDefaultBlock)
{
    systemMap block;
    // Two bytes that differ from a new block, one reserved and one in the name, show that the
    // assignments write the defaults and do not just leave what was there.
    block.P26_to_P2B[0] = 9;
    block.call_name[3] = 'X';
    block = systemData();
    block = callData();
    EXPECT_EQ(std::memcmp(bytesOf(&block), bytesOf(&DefaultBlock), 64), 0);
}

TEST(ToImage, DefaultFeatureRecordHasNoConnectTone)
{
    radio_features features{featureData()};
    const std::uint8_t expected[4] = {0x02, 0x04, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytesOf(&features), expected, 4), 0);
}

TEST(ToImage, FeatureValuesAreCutToTheirBits)
{
    featureData f;
    f.dropOutDelay = 9;
    f.asqs = 0x13;
    f.features = 0xFFFF;
    std::memset(f.OperatorLockInfo, 0x55, 4);
    radio_features features(f);
    // Delay 9 keeps 3 bits and gives 1, asqs 0x13 keeps 4 bits and gives 3. Of features, bit 1
    // goes to byte 2 and bit 0 to byte 3. OperatorLockInfo is not carried over, so the bytes after
    // them stay 0.
    const std::uint8_t expected[8] = {0x01, 0x03, 0x01, 0x01, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytesOf(&features), expected, 8), 0);
}

TEST(ToImage, ChannelNumbersAndFlags)
{
    systemData s;
    s.base = 0x25;  // cut to 5 bits: 5
    s.area = 3;
    s.options = 1;
    s.channels[0] = {761, 0};
    s.channels[2] = {12, 1};
    systemMap block(s);
    // Channel 761 is 0x2F9: F9 goes to ch_data_a and the upper bits, 2, to the high nibble of
    // ch_data_b, where the offset option adds 4 and gives 6. Channel 3 has 8 for its flag and 4
    // for the option, so C. Odd channels use the high nibble, even ones the low. An unused channel
    // gets no option bit.
    EXPECT_EQ(block.ch_data_a[0], 0xF9);
    EXPECT_EQ(block.ch_data_a[1], 0x00);
    EXPECT_EQ(block.ch_data_a[2], 0x0C);
    EXPECT_EQ(block.ch_data_b[0], 0x60);
    EXPECT_EQ(block.ch_data_b[1], 0xC0);
    EXPECT_EQ(block.P1E.value, 0x85);

    systemData back;
    back = block;
    // Writing lets 761 through, but reading takes numbers up to 760 only, so the channel comes
    // back as 0. The area has one bit: 3 comes back as 1.
    EXPECT_EQ(back.channels[0].fccId, 0);
    EXPECT_EQ(back.channels[2].fccId, 12);
    EXPECT_EQ(back.channels[2].ricFlag, 1);
    EXPECT_EQ(back.options, 1);
    EXPECT_EQ(back.base, 5);
    EXPECT_EQ(back.area, 1);
}

TEST(ToImage, HighestChannelWithoutOptions)
{
    systemData s;
    s.channels[0] = {760, 0};
    s.channels[19] = {0x1FF, 1};
    systemMap block(s);
    EXPECT_EQ(block.ch_data_a[0], 0xF8);
    // ch_data_b follows the 20 bytes of ch_data_a, so byte 20 holds channels 1 and 2. Channel 20
    // sits in the low nibble of ch_data_b[9]: 8 for the flag plus 1, the upper bit of 0x1FF.
    EXPECT_EQ(bytesOf(&block)[20], 0x20);
    EXPECT_EQ(block.ch_data_b[9], 0x09);
}

TEST(ToImage, TransmitInhibitNeedsBothBounds)
{
    struct {
        std::int32_t first, last;
        std::uint8_t byte0, byte1;
    } const cases[] = {{10, 20, 10, 20}, {0, 20, 0, 0}, {10, 0, 0, 0}, {0x1FF, 0x102, 0xFF, 0x02}};
    // A range with one bound missing is stored as no range at all. Bounds above 255 lose their
    // upper bits: 0x102 becomes 0x02.
    for (const auto &c : cases) {
        systemData s;
        s.inhibit[0] = c.first;
        s.inhibit[1] = c.last;
        systemMap block(s);
        EXPECT_EQ(block.tx_inhibit[0], c.byte0) << c.first << " - " << c.last;
        EXPECT_EQ(block.tx_inhibit[1], c.byte1) << c.first << " - " << c.last;
    }
}

TEST(ToImage, CallWithoutTransmitId)
{
    systemMap block;
    callData c;
    c.systemNumber = 5;
    c.rxId = 7;
    block = c;
    EXPECT_EQ(block.P2D.system_number, 0x05);
    // A missing transmit ID is stored as 0xFF, not 0. It reads as 0 again because it lies above
    // 250, the highest ID.
    EXPECT_EQ(block.tx_id, 0xFF);
    EXPECT_EQ(block.rx_id, 0x07);
    EXPECT_EQ(callData(block).txId, 0);
}

TEST(ToImage, CallNeedsSystemAndReceiveId)
{
    // Without a system number or a receive ID the call is dropped whole: its transmit ID and name
    // must not reach the block either.
    for (int missing = 0; missing < 2; ++missing) {
        callData c;
        c.systemNumber = missing == 0 ? 0 : 5;
        c.rxId = missing == 0 ? 7 : 0;
        c.txId = 3;
        std::strcpy(c.cellLine1, "GONE");
        systemMap block;
        block = c;
        EXPECT_EQ(std::memcmp(bytesOf(&block), bytesOf(&DefaultBlock), 64), 0) << missing;
    }
}

TEST(ToImage, CallKeepsFillerBitsAndNamesOfEmptyLines)
{
    systemMap block;
    block.P2C.value = 0xD8;  // filler bits only
    std::memcpy(block.call_name, "OLDNAME1OLDNAME2", 16);
    callData c;
    c.systemNumber = 1;
    c.rxId = 1;
    c.options = 5;
    std::strcpy(c.cellLine2, "NEW");
    block = c;
    // Options 5 sets the bits 0x20 and 0x02 and leaves the filler bits alone. An empty line leaves
    // its 8 characters as they are, so an old name stays until a new one is given.
    EXPECT_EQ(block.P2C.value, 0xD8 | 0x20 | 0x02);
    EXPECT_EQ(nameBytes(block), "OLDNAME1NEW     ");
}

TEST(ToImage, NameLinesArePadded)
{
    callData c;
    c.systemNumber = 2;
    c.rxId = 9;
    std::strcpy(c.cellLine1, "AB");
    systemMap block;
    block = c;
    EXPECT_EQ(nameBytes(block), "AB              ");
    callData back(block);
    EXPECT_STREQ(back.cellLine1, "AB");
    EXPECT_STREQ(back.cellLine2, "");
}

TEST(FromImage, NameLinesLoseTrailingSpacesOnly)
{
    struct {
        const char *name;  // 16 bytes of the image
        const char *line1, *line2;
    } const cases[] = {
        {"A B     FIRE DEPT", "A B", "FIRE DEP"},
        {"        ABCDEFGH", "", "ABCDEFGH"},
        {" X              ", " X", ""},
    };
    for (const auto &c : cases) {
        systemMap block;
        // Only 16 characters are copied, so the T of FIRE DEPT is lost here and not in the
        // reading. A full line has no blank to end it, so the record needs its terminating zero at
        // index 8.
        std::memcpy(block.call_name, c.name, 16);
        callData back(block);
        EXPECT_STREQ(back.cellLine1, c.line1) << c.name;
        EXPECT_STREQ(back.cellLine2, c.line2) << c.name;
        EXPECT_EQ(back.cellLine1[8], '\0');
    }
}

TEST(FromImage, BaseRepeaterOutsideOneToTwenty)
{
    // The 5 bits can hold 0 to 31, but only 1 to 20 count. Any of these numbers makes the whole
    // block read as an empty system: the channel is ignored and the base of 3 set before is
    // overwritten.
    for (unsigned repeater : {0u, 21u, 25u, 31u}) {
        systemMap block;
        block.P1E.baseRepeaterNo(repeater);
        block.P1E.area(1);
        block.ch_data_a[0] = 100;
        block.ch_data_b[0] = 0x40;
        systemData back;
        back.base = 3;
        back = block;
        EXPECT_EQ(back, systemData()) << repeater;
    }
}

TEST(FromImage, SystemWithoutChannelsHasTheOffsetOption)
{
    systemMap block;
    block.P1E.baseRepeaterNo(1);
    systemData back;
    back = block;
    EXPECT_EQ(back.base, 1);
    EXPECT_EQ(back.options, 1);
}

TEST(FromImage, OffsetOptionComesFromTheLastChannelInUse)
{
    systemMap block;
    block.P1E.baseRepeaterNo(2);
    block.ch_data_a[0] = 1;
    block.ch_data_b[0] = 0x40;  // channel 1: offset
    block.ch_data_a[5] = 2;     // channel 6: no offset; its nibble is 0
    systemData back;
    back = block;
    EXPECT_EQ(back.options, 0);
    // With channel 6 out of use, channel 1 is the last one used, and the 4 in its nibble decides.
    block.ch_data_a[5] = 0;
    back = block;
    EXPECT_EQ(back.options, 1);
}

TEST(FromImage, ValuesOutsideTheRecordsRangesBecomeZero)
{
    struct {
        std::uint8_t value;
        std::int32_t system, id, inhibit, scan;
    } const cases[] = {
        // value, system number, IDs, inhibit bounds, preferred scan entry
        {0, 0, 0, 0, 0},
        {50, 50, 50, 50, 50},
        {51, 0, 51, 51, 0},
        {250, 0, 250, 250, 0},
        {251, 0, 0, 0, 0},
        {255, 0, 0, 0, 0},
        {0x45, 0, 0x45, 0x45, 0x45},
        {0xC5, 0, 0xC5, 0xC5, 0xC5},
        {0x33, 0, 0x33, 0x33, 0},
    };
    // Each value is checked by itself. System numbers count up to 50, IDs and inhibit bounds up to
    // 250. The preferred scan results fit a check of the low six bits with the byte kept whole:
    // 0x45 and 0xC5 have 5 there and pass, 0x33 has 51 and 250 has 58, so both become 0.
    for (const auto &c : cases) {
        systemMap block;
        // Without a valid base repeater the whole system would read as empty and show nothing
        // about the bounds.
        block.P1E.baseRepeaterNo(1);
        block.P2D.system_number = c.value;
        block.tx_id = block.rx_id = c.value;
        block.tx_inhibit[0] = block.tx_inhibit[1] = c.value;
        block.preferredScan[2] = c.value;
        callData call(block);
        systemData system;
        system = block;
        EXPECT_EQ(call.systemNumber, c.system) << int(c.value);
        EXPECT_EQ(call.txId, c.id) << int(c.value);
        EXPECT_EQ(call.rxId, c.id) << int(c.value);
        EXPECT_EQ(system.inhibit[0], c.inhibit) << int(c.value);
        EXPECT_EQ(system.inhibit[1], c.inhibit) << int(c.value);
        EXPECT_EQ(system.preferredScan[2], c.scan) << int(c.value);
    }
}

TEST(FromImage, ChannelRicFlagSurvivesAnOutOfRangeNumber)
{
    systemMap block;
    block.P1E.baseRepeaterNo(1);
    block.ch_data_a[1] = 0xFF;
    block.ch_data_b[0] = 0x0B;  // channel 2: bits 8 and 9, phone
    systemData back;
    back = block;
    EXPECT_EQ(back.channels[1].fccId, 0);  // 1023 is above 760
    EXPECT_EQ(back.channels[1].ricFlag, 1);
}

TEST(FromImage, FeaturesClearCommentsAndOtherBits)
{
    radio_features features;
    features.P00.value = 0xFF;
    features.P01.value = 0xFF;
    features.P02.value = 0x01;
    features.P03.value = 0x03;
    featureData f;
    std::strcpy(f.comments, "old comment");
    f.features = 0xFFFC;
    f = features;
    EXPECT_STREQ(f.comments, "");
    EXPECT_EQ(f.comments[1], ' ');
    EXPECT_EQ(f.dropOutDelay, 7);
    EXPECT_EQ(f.asqs, 15);
    EXPECT_EQ(f.features, 3);
    // A new radio_features has bit 1 set, while a default featureData writes 0 there: a new image
    // and default records are not the same.
    EXPECT_EQ(featureData(radio_features()).features, 2);
}

TEST(BlockCopy, ReservedBytesAndFillerBitsEndZero)
{
    systemMap source;
    fillBlock(source, 0xFF);
    for (bool self : {false, true}) {
        systemMap target = source;
        systemMap &from = self ? target : source;
        // The copy made above may already have lost its filler, so for the self case the block is
        // filled again. Assigning a block to itself must clean it too; an early return for equal
        // addresses would fail here.
        if (self)
            fillBlock(target, 0xFF);
        target = from;
        std::uint8_t expected[64];
        std::memset(expected, 0xFF, 64);
        // Byte 30 keeps the area bit and the 5 base bits, 0x9F. Bytes 38 to 43 are reserved. Byte
        // 44 keeps 0x27, the bits outside the filler 0xD8.
        expected[30] = 0x9F;
        expected[31] = 0x0F;
        std::memset(expected + 38, 0, 6);
        expected[44] = 0x27;
        EXPECT_EQ(std::memcmp(bytesOf(&target), expected, 64), 0) << (self ? "self" : "other");
    }
}

// ---- Round trip over random records -----------------------------------------------

struct dataSet {
    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];
};

// Builds the image in the order the radio operations use and takes it
// apart again.
dataSet throughImage(const dataSet &records)
{
    radio_map map;
    map.features = radio_features(records.features);
    for (int i = 0; i < SystemCount; ++i)
        map.system[i] = records.systems[i];
    for (int i = 0; i < CallCount; ++i)
        map.system[i] = records.calls[i];
    dataSet back;
    back.features = map.features;
    // One block holds system i and call i, so a single loop reads both back. It needs SystemCount
    // to equal CallCount, or systems would be left out.
    for (int i = 0; i < CallCount; ++i) {
        back.calls[i] = map.system[i];
        back.systems[i] = map.system[i];
    }
    return back;
}

// What the image carries of a record, in the records' own terms.
featureData carried(const featureData &f)
{
    featureData expected;
    expected.dropOutDelay = f.dropOutDelay;
    expected.asqs = f.asqs;
    expected.features = f.features & 3;
    return expected;
}

systemData carried(const systemData &s)
{
    if (s.base == 0)
        return systemData();
    systemData expected(s);
    bool anyChannel = false;
    // A channel without a number loses its flag. If no channel is in use, the option has nowhere
    // to go and reads as 1.
    for (systemData::channel &c : expected.channels) {
        anyChannel = anyChannel || c.fccId != 0;
        if (c.fccId == 0)
            c.ricFlag = 0;
    }
    if (!anyChannel)
        expected.options = 1;
    if (s.inhibit[0] == 0 || s.inhibit[1] == 0)
        expected.inhibit[0] = expected.inhibit[1] = 0;
    return expected;
}

callData carried(const callData &c) { return c.systemNumber == 0 || c.rxId == 0 ? callData() : c; }

TEST(RoundTrip, RandomRecordsComeBackAsTheImageCarriesThem)
{
    // The fixed seed gives the same random numbers in each run, since the standard lays down the
    // sequence of mt19937. A failure can be repeated.
    std::mt19937 random(1995);
    auto upTo = [&random](int highest) { return int(random() % unsigned(highest + 1)); };
    auto orZero = [&](int highest) { return upTo(3) == 0 ? 0 : upTo(highest); };
    auto name = [&](char(&line)[9]) {
        int length = upTo(8);
        // Blanks are put only between letters. A blank at the end would be lost in reading, and
        // the comparison would then fail although the conversion keeps its rules.
        for (int i = 0; i < length; ++i)
            line[i] = (i > 0 && i < length - 1 && upTo(4) == 0) ? ' ' : char('A' + upTo(25));
        line[length] = '\0';
    };
    for (int round = 0; round < 50; ++round) {
        dataSet records;
        records.features.dropOutDelay = std::uint16_t(upTo(7));
        records.features.asqs = upTo(15);
        // Goes up to 7 although the image has places for bits 0 and 1 only: carried() expects bit
        // 2 to vanish.
        records.features.features = std::uint16_t(upTo(7));
        std::strcpy(records.features.comments, "not sent");
        for (systemData &s : records.systems) {
            s.area = upTo(1);
            s.base = orZero(20);
            s.options = std::uint16_t(upTo(1));
            for (systemData::channel &c : s.channels)
                c = {orZero(760), std::uint16_t(upTo(1))};
            s.inhibit[0] = orZero(250);
            s.inhibit[1] = orZero(250);
            s.ricTOT = std::uint16_t(upTo(3));
            s.dispatchTOT = std::uint16_t(upTo(3));
            for (std::int32_t &entry : s.preferredScan)
                entry = orZero(50);
        }
        for (callData &c : records.calls) {
            name(c.cellLine1);
            name(c.cellLine2);
            c.systemType = std::uint16_t(upTo(1));
            c.systemNumber = orZero(50);
            c.txId = orZero(250);
            c.rxId = orZero(250);
            c.options = std::uint16_t(upTo(7));
        }

        dataSet back = throughImage(records);
        EXPECT_EQ(back.features, carried(records.features)) << round;
        for (int i = 0; i < SystemCount; ++i) {
            systemData expected = carried(records.systems[i]);
            EXPECT_EQ(back.systems[i], expected) << round << " system " << i;
            // Compared by itself, so the scan list is checked whatever the == of the records looks
            // at. 16 bytes are four 32-bit entries.
            EXPECT_EQ(std::memcmp(back.systems[i].preferredScan, expected.preferredScan, 16), 0)
                << round << " system " << i;
        }
        for (int i = 0; i < CallCount; ++i)
            EXPECT_EQ(back.calls[i], carried(records.calls[i])) << round << " call " << i;
    }
}

}  // namespace

// The data file: 9688 bytes, the records' fields one after another,
// little-endian, whatever the host.

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "records/data_set.h"
#include "records/prg_data.h"

namespace {

// Reads the records one after another from bytes, as far as they go.
void readRecords(dataSet &set, const std::string &bytes)
{
    std::istringstream is(bytes, std::ios_base::binary);
    // The order of these reads is the file's layout: the feature record, then the systems, then
    // the calls. A stream that runs dry stays failed, so the reads after that point still run but
    // must leave their records alone.
    set.features.read(is);
    for (systemData &s : set.systems)
        s.read(is);
    for (callData &c : set.calls)
        c.read(is);
}

// Each value becomes one char, so zero bytes stay in the result, where a string literal passed to
// std::string would end at its first NUL.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += char(v);
    return text;
}

TEST(DataFile, DefaultDataSetBytes)
{
    // The feature record takes 88 bytes: a NUL and 79 spaces of comment, then dropOutDelay 2 and
    // features 4 in two bytes each and asqs 4 in four, low byte first.
    std::string expected = bytes({0x00}) + std::string(79, ' ') + bytes({2, 0, 4, 0, 4, 0, 0, 0});
    std::string system(158, '\0');
    // Offset 140 is the low byte of dispatchTOT, whose default is 3: area, base and options take
    // 10 bytes, the 20 channels 120, the inhibit pair 8 and ricTOT 2.
    system[140] = 3;
    // Two names of nine bytes and 16 zero bytes of numbers make 34. With 50 systems and 50 calls
    // the total is 88 + 50 * 158 + 50 * 34 = 9688.
    std::string call =
        bytes({0}) + std::string(8, ' ') + bytes({0}) + std::string(8, ' ') + std::string(16, '\0');
    for (int i = 0; i < SystemCount; ++i)
        expected += system;
    for (int i = 0; i < CallCount; ++i)
        expected += call;
    ASSERT_EQ(expected.size(), 9688u);
    EXPECT_EQ(dataSet().fileBytes(), expected);
}

TEST(DataFile, ChannelWithPhoneFlag)
{
    systemData s;
    s.channels[0] = {300, 1};
    std::ostringstream os;
    s.write(os);
    ASSERT_EQ(os.str().size(), 158u);
    // Channel 0 starts at byte 10, after area, base and options. 300 is 0x012C, so 2C comes first,
    // and the flag follows directly with no padding between or after the two fields.
    EXPECT_EQ(os.str().substr(10, 6), bytes({0x2C, 0x01, 0x00, 0x00, 0x01, 0x00}));
}

// A record image in which byte n holds n + 1, so that every field reads as
// a distinct little-endian number.
std::string countingBytes(int size)
{
    std::string text;
    // The largest image is a system's 158 bytes, so n + 1 stays below 256 and no byte value
    // repeats within one record.
    for (int n = 0; n < size; ++n)
        text += char(n + 1);
    return text;
}

// The value that countingBytes gives a field at `offset` of `width` bytes.
std::uint32_t countingValue(int offset, int width)
{
    std::uint32_t value = 0;
    // Runs from the highest byte down, as the last byte of a little-endian field weighs most:
    // offset 80 and width 2 take 82 (0x52), then 81 (0x51), and give 0x5251.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | std::uint32_t((offset + i + 1) & 0xFF);
    return value;
}

TEST(DataFile, FieldsAreReadInOrderLittleEndian)
{
    // Each image starts counting at 1 again, so the offsets below are relative to their own
    // record. A record that took a byte too many or too few would shift all fields of the next
    // one.
    std::string file = countingBytes(featureData::FileSize) + countingBytes(systemData::FileSize) +
                       countingBytes(callData::FileSize);
    std::istringstream is(file);
    featureData f;
    systemData s;
    callData c;
    f.read(is);
    s.read(is);
    c.read(is);
    ASSERT_TRUE(is);

    EXPECT_EQ(std::memcmp(f.comments, file.data(), 80), 0);
    EXPECT_EQ(f.dropOutDelay, countingValue(80, 2));
    EXPECT_EQ(f.features, countingValue(82, 2));
    EXPECT_EQ(std::uint32_t(f.asqs), countingValue(84, 4));

    EXPECT_EQ(std::uint32_t(s.area), countingValue(0, 4));
    EXPECT_EQ(std::uint32_t(s.base), countingValue(4, 4));
    EXPECT_EQ(s.options, countingValue(8, 2));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(std::uint32_t(s.channels[i].fccId), countingValue(10 + 6 * i, 4)) << i;
        EXPECT_EQ(s.channels[i].ricFlag, countingValue(14 + 6 * i, 2)) << i;
    }
    // The bytes 131 to 134 read as 0x86858483, which is negative in a signed 32-bit field. The
    // cast compares the bit pattern with the unsigned expected value.
    EXPECT_EQ(std::uint32_t(s.inhibit[0]), countingValue(130, 4));
    EXPECT_EQ(std::uint32_t(s.inhibit[1]), countingValue(134, 4));
    EXPECT_EQ(s.ricTOT, countingValue(138, 2));
    EXPECT_EQ(s.dispatchTOT, countingValue(140, 2));
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(std::uint32_t(s.preferredScan[j]), countingValue(142 + 4 * j, 4)) << j;

    EXPECT_EQ(std::memcmp(c.cellLine1, "\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9), 0);
    EXPECT_EQ(std::memcmp(c.cellLine2, "\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12", 9), 0);
    EXPECT_EQ(c.systemType, countingValue(18, 2));
    EXPECT_EQ(std::uint32_t(c.systemNumber), countingValue(20, 4));
    EXPECT_EQ(std::uint32_t(c.txId), countingValue(24, 4));
    EXPECT_EQ(std::uint32_t(c.rxId), countingValue(28, 4));
    EXPECT_EQ(c.options, countingValue(32, 2));

    // The writer is the reader's mirror.
    std::ostringstream os;
    os << f << s << c;
    EXPECT_EQ(os.str(), file);
}

TEST(DataFile, ShortFileLeavesTheRestAsItWas)
{
    dataSet before;
    // Values that differ from both the defaults and the source show whether a read went past the
    // end of the short file.
    before.systems[0].base = 9;
    before.calls[49].rxId = 77;
    before.features.features = 0x1234;

    dataSet source;
    source.features.dropOutDelay = 7;
    source.features.features = 0xABCD;
    const std::string file = source.fileBytes();

    // Exactly the feature record.
    dataSet loaded = before;
    readRecords(loaded, file.substr(0, 88));
    EXPECT_EQ(loaded.features, source.features);
    EXPECT_EQ(loaded.systems[0].base, 9);
    EXPECT_EQ(loaded.calls[49].rxId, 77);

    // A file that ends inside a field fills only the bytes it holds.
    loaded = before;
    // 83 bytes hold the comment, dropOutDelay and the low byte of features. That byte, 0xCD,
    // replaces 0x34 in 0x1234, and the high byte 0x12 stays.
    readRecords(loaded, file.substr(0, 83));
    EXPECT_EQ(loaded.features.dropOutDelay, 7);
    EXPECT_EQ(loaded.features.features, 0x12CD);
    EXPECT_EQ(loaded.features.asqs, 4);
}

TEST(DataFile, RandomDataSetsReadBackIdentical)
{
    std::mt19937 random(4720);
    // Keeps the top bits of a 32-bit draw: any(1) shifts by 24 and gives 0 to 255, any(4) shifts
    // by 0. The argument must be 1 to 4, since a shift by 32 is undefined.
    auto any = [&random](int bytes) { return std::uint32_t(random()) >> (32 - 8 * bytes); };
    auto anyText = [&](char *text, int size) {
        for (int i = 0; i < size; ++i)
            text[i] = char(any(1));
    };
    for (int round = 0; round < 20; ++round) {
        dataSet written;
        anyText(written.features.comments, 80);
        written.features.dropOutDelay = std::uint16_t(any(2));
        written.features.features = std::uint16_t(any(2));
        written.features.asqs = std::int32_t(any(4));
        for (systemData &s : written.systems) {
            s.area = std::int32_t(any(4));
            s.base = std::int32_t(any(4));
            s.options = std::uint16_t(any(2));
            for (systemData::channel &c : s.channels)
                c = {std::int32_t(any(4)), std::uint16_t(any(2))};
            s.inhibit[0] = std::int32_t(any(4));
            s.inhibit[1] = std::int32_t(any(4));
            s.ricTOT = std::uint16_t(any(2));
            s.dispatchTOT = std::uint16_t(any(2));
            for (std::int32_t &entry : s.preferredScan)
                entry = std::int32_t(any(4));
        }
        for (callData &c : written.calls) {
            anyText(c.cellLine1, 9);
            anyText(c.cellLine2, 9);
            c.systemType = std::uint16_t(any(2));
            c.systemNumber = std::int32_t(any(4));
            c.txId = std::int32_t(any(4));
            c.rxId = std::int32_t(any(4));
            c.options = std::uint16_t(any(2));
        }
        const std::string file = written.fileBytes();
        ASSERT_EQ(file.size(), 9688u);
        dataSet read;
        // OperatorLockInfo has no place in the file, so loading must leave these four bytes as
        // they are.
        std::memcpy(read.features.OperatorLockInfo, "KEEP", 4);
        ASSERT_TRUE(read.setFileBytes(file));
        // Every byte came back, also those no comparison looks at.
        EXPECT_EQ(read.fileBytes(), file);
        EXPECT_EQ(read.features, written.features);
        for (int i = 0; i < SystemCount; ++i)
            EXPECT_EQ(read.systems[i], written.systems[i]) << i;
        for (int i = 0; i < CallCount; ++i)
            EXPECT_EQ(read.calls[i], written.calls[i]) << i;
        EXPECT_EQ(std::memcmp(read.features.OperatorLockInfo, "KEEP", 4), 0);
        // A copy of a whole data set keeps the bytes after the terminators
        // too, which the records' own copies drop.
        const dataSet copy = read;
        EXPECT_EQ(copy.fileBytes(), file);
    }
}

TEST(DataFile, OnlyExactlyAWholeFileIsADataSet)
{
    dataSet set;
    // 9 differs from the default 4, so the check on the other set would notice even a feature
    // record taken from a refused file.
    set.features.asqs = 9;
    const std::string whole = set.fileBytes();
    // The sizes are empty, one byte short and one byte long; the long one ends in an added 0x01.
    for (std::size_t size : {std::size_t(0), whole.size() - 1, whole.size() + 1}) {
        std::string bytes = whole;
        bytes.resize(size, '\x01');
        dataSet other;
        EXPECT_FALSE(other.setFileBytes(bytes)) << size;
        EXPECT_EQ(other.features.asqs, 4) << "a refused file touches no record";
    }
}

}  // namespace

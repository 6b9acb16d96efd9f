// The hex record codec on its own: record lines and their checksums, the
// image's whole text, and taking received lines apart.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "link/hex_records.h"

namespace {

// A line as the parser holds it: in a zeroed buffer of its size.
struct LineBuffer {
    // Copies at most 131 characters, so the last byte of the zeroed buffer always remains as the
    // terminator, however long the text is.
    explicit LineBuffer(const std::string &text)
    {
        std::memcpy(chars, text.data(), text.size() < 131 ? text.size() : 131);
    }
    char chars[132] = {};
};

TEST(HexRecords, DataRecordLines)
{
    const std::uint8_t zeros[16] = {};
    std::uint8_t tail[16] = {};
    tail[13] = tail[14] = tail[15] = 0xFF;
    std::uint8_t counting[16];
    for (int i = 0; i < 16; ++i)
        counting[i] = std::uint8_t(i + 1);
    // The last two digits bring the sum of all the record's bytes to 0 modulo 256. Here 0x10 +
    // 0x10 + 0x00 is 0x20, and 0x100 - 0x20 gives E0. In the third record the length and address
    // add up to 0xDC and the data to 0x88; the sum 0x164 keeps 0x64, which gives 9C.
    EXPECT_EQ(hexrec::dataRecord(0x1000, zeros), ":1010000000000000000000000000000000000000E0");
    EXPECT_EQ(hexrec::dataRecord(0x1020, tail), ":1010200000000000000000000000000000FFFFFFC3");
    EXPECT_EQ(hexrec::dataRecord(0x1CB0, counting), ":101CB0000102030405060708090A0B0C0D0E0F109C");
    EXPECT_EQ(hexrec::recordChecksum(0x1CB0, counting), 0x9C);
    char header[hexrec::HeaderLength + 1];
    hexrec::recordHeader(header, 0x11CB0);  // only 16 address bits exist
    EXPECT_STREQ(header, ":101CB000");
}

TEST(HexRecords, ImageChecksumMakesTheSumFF)
{
    std::vector<std::uint8_t> bytes(hexrec::ImageBytes, 0);
    EXPECT_EQ(hexrec::imageChecksum(bytes.data(), bytes.size()), 0xFF);
    // The image checksum is 0xFF minus the low byte of the sum, unlike a record's checksum, which
    // is taken from 0x100: 0xFF - 0x06 is 0xF9.
    bytes[0] = 0x06;
    EXPECT_EQ(hexrec::imageChecksum(bytes.data(), bytes.size()), 0xF9);
    bytes[1] = 0xFA;  // the sum wraps to 0
    EXPECT_EQ(hexrec::imageChecksum(bytes.data(), bytes.size()), 0xFF);
}

TEST(HexRecords, ImageTextPutsEachByteAtItsRadioOffset)
{
    std::vector<std::uint8_t> image(hexrec::ImageBytes);
    // Neighbouring bytes differ by 7 and the same place in neighbouring records by 112, so a byte
    // shifted within a record or a record out of turn shows up in the comparison.
    for (std::size_t n = 0; n < image.size(); ++n)
        image[n] = std::uint8_t(n * 7 + 3);
    std::ostringstream os;
    hexrec::writeImageText(os, image.data());
    std::vector<std::string> lines;
    std::istringstream text(os.str());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // The two extra lines are the segment record in front and the end record behind, which is why
    // data record r is found at lines[r + 1].
    ASSERT_EQ(lines.size(), std::size_t(hexrec::DataRecords + 2));
    EXPECT_EQ(lines.front(), hexrec::SegmentRecord);
    EXPECT_EQ(lines.back(), hexrec::EndRecord);
    EXPECT_EQ(lines[1].substr(0, 9), ":10100000");
    EXPECT_EQ(lines[201].substr(0, 9), ":101C8000");  // the features
    EXPECT_EQ(lines[204].substr(0, 9), ":101CB000");

    std::vector<std::uint8_t> back;
    for (int r = 0; r < hexrec::DataRecords; ++r) {
        const unsigned address = unsigned(hexrec::ImageStart + 16 * r);
        LineBuffer line(lines[std::size_t(r) + 1]);
        ASSERT_EQ(std::strlen(line.chars), std::size_t(hexrec::RecordLength));
        ASSERT_TRUE(hexrec::hasHeader(line.chars, address)) << r;
        std::uint8_t bytes[16];
        ASSERT_TRUE(hexrec::decodeRecord(line.chars, address, bytes)) << r;
        back.insert(back.end(), bytes, bytes + 16);
    }
    // The records carry one byte more than the image: the final data byte is the image checksum,
    // so it is left out here and compared by itself below.
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end() - 1), image);
    EXPECT_EQ(back.back(), hexrec::imageChecksum(image.data(), image.size()));
}

TEST(HexRecords, ReceivedLinesAreTakenApart)
{
    struct Case {
        const char *line;
        unsigned address;
        bool header;
        bool checksum;
        // Compared only when the header matches; in the other rows they are placeholders.
        std::uint8_t first, last;
    } const cases[] = {
        {":101CB0000102030405060708090A0B0C0D0E0F109C", 0x1CB0, true, true, 0x01, 0x10},
        {":101cb0000102030405060708090a0b0c0d0e0f109c\r", 0x1CB0, true, true, 0x01, 0x10},
        {":101CB0000102030405060708090A0B0C0D0E0F109D", 0x1CB0, true, false, 0x01, 0x10},
        {":101CB0000102030405060708090A0B0C0D0E0F109C", 0x1CA0, false, false, 0, 0},
        {":10100000FF", 0x1000, true, false, 0xFF, 0x00},  // short: the rest counts as 0
        {":10100000-1000000000000000000000000000000E1", 0x1000, true, true, 0xFF, 0x00},
        {"", 0x1000, false, false, 0, 0},
        {":020000022000DC", 0x1000, false, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LineBuffer line(c.line);
        // Has to come before the header check: the second case arrives in lower case with a
        // carriage return, and matches only once the letters are raised and the return is gone.
        hexrec::normaliseLine(line.chars);
        EXPECT_EQ(std::strchr(line.chars, '\r'), nullptr);
        for (const char *p = line.chars; *p; ++p)
            EXPECT_FALSE(*p >= 'a' && *p <= 'z');
        ASSERT_EQ(hexrec::hasHeader(line.chars, c.address), c.header);
        if (!c.header)
            continue;
        std::uint8_t bytes[16];
        // The bytes are filled in even when the checksum fails, as the case ending in 9D shows.
        // The case with "-1" passes because those two characters decode to 0xFF: 0x20 + 0xFF is
        // 0x11F, whose low byte 0x1F needs E1.
        EXPECT_EQ(hexrec::decodeRecord(line.chars, c.address, bytes), c.checksum);
        EXPECT_EQ(bytes[0], c.first);
        EXPECT_EQ(bytes[15], c.last);
    }
}

TEST(HexRecords, EndRecordIsKnownByItsFirstElevenCharacters)
{
    EXPECT_TRUE(hexrec::isEndRecord(":00000001FF"));
    EXPECT_TRUE(hexrec::isEndRecord(":00000001FF\r"));
    EXPECT_TRUE(hexrec::isEndRecord(":00000001FFxyz"));
    EXPECT_FALSE(hexrec::isEndRecord(":00000001F"));
    // The comparison is case-sensitive, so a received line must go through normaliseLine first.
    EXPECT_FALSE(hexrec::isEndRecord(":00000001ff"));
    EXPECT_FALSE(hexrec::isEndRecord(""));
}

TEST(Decode, ConvertsAsStrtolDoes)
{
    struct {
        const char *line;
        // The field is cut out before it is converted, so digits after it do not count: offset 1
        // and length 2 of "12345" give 0x23. Conversion stops at the first character that is no
        // hex digit, and a field without digits gives 0.
        int offset, len;
        long value;
    } const cases[] = {
        {":10100000", 1, 2, 0x10},
        {":1010ABCD", 5, 4, 0xABCD},
        {"ff", 0, 2, 255},
        {" 7", 0, 2, 7},
        {"-1", 0, 2, -1},
        {"+f", 0, 2, 15},
        {"G1", 0, 2, 0},
        {"1G", 0, 2, 1},
        {"12345", 1, 2, 0x23},
        {"5", 0, 2, 5},
        {"", 0, 2, 0},
        {"0x", 0, 2, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decode(c.line, c.offset, c.len), c.value) << c.line;
}

}  // namespace

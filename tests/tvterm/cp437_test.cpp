// The CP437 table: the characters the framework draws and the way back.

#include "cp437.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The code point of a UTF-8 string of one character, or -1 when the string
// is not exactly one well-formed character.
long decodeOne(const char *s) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    size_t n = std::strlen(s);
    if (n == 1 && p[0] < 0x80)
        return p[0];
    if (n == 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80)
        return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (n == 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
        return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return -1;
}

TEST(Cp437, CharactersTheFrameworkDraws) {
    struct { unsigned char ch; long cp; } table[] = {
        {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593}, {0xFE, 0x25A0},
        {0x1E, 0x25B2}, {0x1F, 0x25BC}, {0x11, 0x25C4}, {0x10, 0x25BA},
        {0x18, 0x2191}, {0x12, 0x2195}, {0xDE, 0x2590}, {0x19, 0x2193},
        {0xDD, 0x258C}, {0xDC, 0x2584}, {0xDB, 0x2588}, {0xDF, 0x2580},
        {0x07, 0x2022}, {0xAF, 0x00BB}, {0xAE, 0x00AB}, {0x1A, 0x2192},
        {0x1B, 0x2190}, {0xDA, 0x250C}, {0xC4, 0x2500}, {0xBF, 0x2510},
        {0xB3, 0x2502}, {0xC0, 0x2514}, {0xD9, 0x2518}, {0xC9, 0x2554},
        {0xCD, 0x2550}, {0xBB, 0x2557}, {0xBA, 0x2551}, {0xC8, 0x255A},
        {0xBC, 0x255D}, {0xC3, 0x251C}, {0xB4, 0x2524}, {0xC2, 0x252C},
        {0xC1, 0x2534}, {0xC5, 0x253C}, {0xC7, 0x255F}, {0xB6, 0x2562},
        {0xD1, 0x2564}, {0xCF, 0x2567}, {0xF0, 0x2261}, {0xFF, 0x00A0},
        {0x00, 0x0020}, {0x01, 0x263A}, {0x7F, 0x2302}, {0x41, 0x0041},
        {0x82, 0x00E9}, {0xE1, 0x00DF},
    };
    for (const auto &t : table)
        EXPECT_EQ(decodeOne(tvb::cp437ToUtf8(t.ch)), t.cp) << std::hex << int(t.ch);
}

// Every code is one distinct printable character (0x00 and 0x20 are both
// a space), and printable ASCII and the upper half come back from Unicode to its code.
TEST(Cp437, WholeTableIsDistinctAndReversible) {
    std::set<long> seen;
    for (int ch = 1; ch < 256; ++ch) {
        long cp = decodeOne(tvb::cp437ToUtf8(uint8_t(ch)));
        ASSERT_GE(cp, 0x20) << std::hex << ch;
        EXPECT_TRUE(seen.insert(cp).second) << "twice: " << std::hex << cp;
        if (ch >= 0x20 && ch != 0x7F) {
            EXPECT_EQ(tvb::unicodeToCp437(uint32_t(cp)), ch) << std::hex << ch;
        }
    }
    EXPECT_EQ(tvb::unicodeToCp437(0x20AC), 0);    // euro sign: not in CP437
    EXPECT_EQ(tvb::unicodeToCp437(0x263A), 0);    // glyph of a control code
    EXPECT_EQ(tvb::unicodeToCp437(0x1F600), 0);
}

}  // namespace

/*
 * Plays a byte stream onto a grid of cells, so that a test can ask afterwards what the screen
 * would show. apply() splits the bytes: characters go to put(), escape sequences to csi(), which
 * hands style changes on to sgr(). Position, style and pending wrap last between calls, so output
 * may come in pieces, but each piece must end on a whole character or sequence. Final bytes and
 * style numbers the model does not know become test failures.
 */
#include "virtual_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The added semicolon flushes the last field and an empty field counts as 0, so "" gives {0} and
// "5;" gives {5, 0}. Callers rely on this when they read v[0] unchecked.
std::vector<int> numbers(const std::string &params)
{
    std::vector<int> out;
    std::string cur;
    for (char c : params + ";") {
        if (c == ';') {
            out.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

}  // namespace

long utf8Char(const char *s)
{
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

VirtualTerminal::VirtualTerminal(int c, int r) : cols(c), rows(r), cells(size_t(c * r)) {}

void VirtualTerminal::apply(const std::string &bytes)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t n = bytes.size(), i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b == 0x1B) {
            // A fatal assertion returns from apply() at once, so nothing after a malformed
            // sequence is applied.
            ASSERT_LT(i + 1, n) << "sequence cut short";
            ASSERT_EQ(p[i + 1], '[') << "unknown escape at " << i;
            size_t j = i + 2;
            std::string params;
            // The space is collected with the parameters, so "3 q" arrives as "3 " and 'q'; atoi
            // then stops at the space.
            while (j < n && ((p[j] >= 0x30 && p[j] <= 0x3F) || p[j] == ' '))
                params += char(p[j++]);
            ASSERT_LT(j, n) << "sequence without final";
            csi(params, char(p[j]));
            i = j + 1;
        } else if (b == '\r') {
            x = 0;
            wrapPending = false;
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            ADD_FAILURE() << "control byte " << int(b) << " at " << i;
            ++i;
        } else {
            size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            ASSERT_LE(i + len, n) << "character cut short";
            // The mask keeps the payload bits of the lead byte. E2 95 94 has length 3 and mask
            // 0x0F: 2, then 0x95, then 0x2554.
            uint32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (p[i + k] & 0x3F);
            put(cp);
            i += len;
        }
    }
}

void VirtualTerminal::put(uint32_t cp)
{
    EXPECT_FALSE(wrapPending) << "writes past the last column at row " << y;
    cells[y * cols + x] = VtCell{cp, style};
    // The cursor stays on the last column; a further character is reported and overwrites that
    // same cell.
    if (x == cols - 1)
        wrapPending = true;
    else
        ++x;
}

void VirtualTerminal::csi(const std::string &params, char final)
{
    std::vector<int> v = numbers(params);
    // A missing or zero count moves by one.
    int n = std::max(1, v[0]);
    bool relative = final == 'A' || final == 'B' || final == 'C' || final == 'D';
    if (relative) {
        EXPECT_FALSE(wrapPending) << "relative move while a wrap is pending";
    }
    switch (final) {
    case 'A': y = std::max(0, y - n); break;
    case 'B': y = std::min(rows - 1, y + n); break;
    case 'C': x = std::min(cols - 1, x + n); break;
    case 'D': x = std::max(0, x - n); break;
    case 'G': x = std::min(cols - 1, n - 1); break;
    // Positions are sent row first and counted from 1: "5;10" gives y = 4, x = 9.
    case 'H':
        y = std::min(rows - 1, std::max(1, v[0]) - 1);
        x = std::min(cols - 1, std::max(1, v.size() > 1 ? v[1] : 1) - 1);
        break;
    case 'J':
        EXPECT_EQ(v[0], 2) << "only whole-screen erase is expected";
        for (VtCell &c : cells)
            c = VtCell{' ', style};
        // Erasing, styling and cursor looks do not move the cursor, so they return before the
        // pending wrap is cleared.
        return;
    case 'm': sgr(params); return;
    case 'l':
    case 'h':
        EXPECT_EQ(params, "?25");
        visible = final == 'h';
        return;
    case 'q': shape = v[0]; return;
    default: ADD_FAILURE() << "unknown sequence: ESC [ " << params << " " << final; return;
    }
    wrapPending = false;
}

// Parameters take effect from left to right: "0;1;33" resets, then sets bold and colour 3. An
// empty list reads as 0, a reset.
void VirtualTerminal::sgr(const std::string &params)
{
    for (int p : numbers(params)) {
        switch (p) {
        case 0: style = VtStyle(); break;
        case 1: style.bold = true; break;
        case 4: style.underline = true; break;
        case 5: style.blink = true; break;
        case 7: style.reverse = true; break;
        case 22: style.bold = false; break;
        case 24: style.underline = false; break;
        case 25: style.blink = false; break;
        case 27: style.reverse = false; break;
        case 39: style.fg = -1; break;
        case 49: style.bg = -1; break;
        default:
            if (p >= 30 && p <= 37)
                style.fg = p - 30;
            else if (p >= 90 && p <= 97)
                style.fg = p - 90 + 8;
            else if (p >= 40 && p <= 47)
                style.bg = p - 40;
            else if (p >= 100 && p <= 107)
                style.bg = p - 100 + 8;
            else
                ADD_FAILURE() << "unknown SGR " << p;
        }
    }
}

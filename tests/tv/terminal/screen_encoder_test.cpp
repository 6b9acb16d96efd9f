// The screen encoder: frames of cells in, terminal bytes out, checked by
// playing the bytes into a strict model of a terminal.

#include "screen_encoder.h"

#include "cp437.h"
#include "virtual_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using tvb::Cell;
using tvb::ColorMode;
using tvb::CursorShape;
using tvb::ScreenEncoder;

const tvb::CursorStrings cursorStrings{"\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[?25h\x1b[1 q"};

uint32_t unicodeOf(uint8_t ch) { return uint32_t(utf8Char(tvb::cp437ToUtf8(ch))); }

// A frame of rows rows of cols cells, every one of them damaged.
struct WholeFrame {
    std::vector<tvb::Span> rowSpans;
    tvb::Frame frame;
    WholeFrame(const Cell *cells, int cols, int rows, int cursorX, int cursorY, CursorShape shape)
        : rowSpans(size_t(rows), tvb::Span{0, cols}), frame{cells,           cols,    rows,
                                                            rowSpans.data(), 0,       rows,
                                                            cursorX,         cursorY, shape}
    {
    }
};

// How an attribute looks when it is the only thing drawn on a fresh
// terminal (the mapping itself is pinned by AttributesInEveryMode): every
// cell of a frame must look so, whatever colour changes led to it.
VtStyle drawnAlone(ColorMode mode, uint8_t attr)
{
    ScreenEncoder encoder(mode, cursorStrings);
    encoder.setSize(1, 1);
    VirtualTerminal vt(1, 1);
    Cell cell{'x', attr};
    std::string out;
    encoder.encode(WholeFrame(&cell, 1, 1, 0, 0, CursorShape::Hidden).frame, out);
    vt.apply(out);
    return vt.at(0, 0).style;
}

const VtStyle &freshStyle(ColorMode mode, uint8_t attr)
{
    static std::map<std::pair<ColorMode, uint8_t>, VtStyle> seen;
    auto key = std::make_pair(mode, attr);
    auto it = seen.find(key);
    if (it == seen.end())
        it = seen.emplace(key, drawnAlone(mode, attr)).first;
    return it->second;
}

// A frame of cells, a terminal model and an encoder of the same size. The
// cells handed out for writing are the frame's damage.
struct Screen {
    int cols, rows;
    ColorMode mode;
    std::vector<Cell> frame;
    std::vector<tvb::Span> damage;
    int firstRow, endRow;
    ScreenEncoder encoder;
    VirtualTerminal vt;
    int cursorX = 0, cursorY = 0;
    CursorShape shape = CursorShape::Hidden;

    Screen(int c, int r, ColorMode m = ColorMode::Colors16, Cell fill = {' ', 0x07})
        : cols(c), rows(r), mode(m), frame(size_t(c * r), fill), damage(size_t(r), tvb::Span{0, c}),
          firstRow(0), endRow(r), encoder(m, cursorStrings), vt(c, r)
    {
        encoder.setSize(c, r);
    }
    Cell &at(int x, int y)
    {
        tvb::Span &d = damage[size_t(y)];
        d = d.begin < d.end ? tvb::Span{std::min(d.begin, x), std::max(d.end, x + 1)}
                            : tvb::Span{x, x + 1};
        firstRow = firstRow < endRow ? std::min(firstRow, y) : y;
        endRow = std::max(endRow, y + 1);
        return frame[y * cols + x];
    }
    const Cell &cell(int x, int y) const { return frame[y * cols + x]; }
    void text(int x, int y, const char *s, uint8_t attr)
    {
        for (; *s; ++s, ++x)
            at(x, y) = Cell{uint8_t(*s), attr};
    }
    // Encodes the frame, plays it into the model and returns the bytes.
    std::string send()
    {
        std::string out;
        encoder.encode(tvb::Frame{frame.data(), cols, rows, damage.data(), firstRow, endRow,
                                  cursorX, cursorY, shape},
                       out);
        std::fill(damage.begin(), damage.end(), tvb::Span{0, 0});
        firstRow = endRow = 0;
        vt.apply(out);
        return out;
    }
    // The model shows the frame, cell by cell, and the cursor.
    void check(const char *when)
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const Cell &c = cell(x, y);
                ASSERT_EQ(vt.at(x, y).cp, unicodeOf(c.ch)) << when << " at " << x << "," << y;
                ASSERT_TRUE(vt.at(x, y).style == freshStyle(mode, c.attr))
                    << when << " attribute " << std::hex << int(c.attr) << " at " << std::dec << x
                    << "," << y;
            }
        ASSERT_EQ(vt.cursorVisible(), shape != CursorShape::Hidden) << when;
        if (shape != CursorShape::Hidden) {
            ASSERT_EQ(vt.cursorX(), cursorX) << when;
            ASSERT_EQ(vt.cursorY(), cursorY) << when;
            ASSERT_EQ(vt.cursorShape(), shape == CursorShape::Block ? 1 : 3) << when;
        }
    }
};

TEST(ScreenEncoder, AttributesInEveryMode)
{
    struct Case {
        ColorMode mode;
        uint8_t attr;
        VtStyle style;
    } cases[] = {
        {ColorMode::Colors16, 0x1E, {11, 4}},      // yellow on blue
        {ColorMode::Colors16, 0x4F, {15, 1}},      // white on red
        {ColorMode::Colors16, 0x30, {0, 6}},       // black on cyan
        {ColorMode::Colors16, 0x71, {4, 7}},       // blue on light gray
        {ColorMode::Colors16, 0x86, {3, 8}},       // brown on dark gray: bright background
        {ColorMode::Colors8, 0x1E, {3, 4, true}},  // bright foreground is bold
        {ColorMode::Colors8, 0x9F, {7, 4, true}},  // bright background dropped
        {ColorMode::Colors8Blink, 0xF0, {0, 7, false, true}},  // bright background is blink
        {ColorMode::Monochrome, 0x07, {}},
        {ColorMode::Monochrome, 0x0F, {-1, -1, true}},
        {ColorMode::Monochrome, 0x01, {-1, -1, false, false, true}},
        {ColorMode::Monochrome, 0x09, {-1, -1, true, false, true}},
        {ColorMode::Monochrome, 0x70, {-1, -1, false, false, false, true}},
        {ColorMode::Monochrome, 0x7F, {-1, -1, true, false, false, true}},
    };
    for (const Case &c : cases) {
        Screen s(4, 1, c.mode);
        s.at(1, 0) = Cell{'x', c.attr};
        s.send();
        EXPECT_TRUE(s.vt.at(1, 0).style == c.style) << std::hex << int(c.attr);
    }
}

// Random frames, each a few random changes away from the last: after every
// frame the terminal shows exactly the frame, in every mode, whatever moves
// and colour changes the encoder chose to send.
TEST(ScreenEncoder, TerminalAlwaysShowsTheFrame)
{
    const uint8_t attrs[] = {0x07, 0x1F, 0x1E, 0x70, 0x7F, 0x30, 0x4F, 0x08, 0x01, 0xF0, 0x2A};
    const uint8_t chars[] = {' ', 'a', 'Z', 0x00, 0xB0, 0xC9, 0xCD, 0x07, 0xFE, 0x10, 0x82, 0xFF};
    for (ColorMode mode : {ColorMode::Colors16, ColorMode::Colors8, ColorMode::Colors8Blink,
                           ColorMode::Monochrome}) {
        std::mt19937 rng(17);
        Screen s(80, 25, mode, Cell{0xB0, 0x17});
        s.send();
        s.check("first frame");
        for (int round = 0; round < 150; ++round) {
            int changes = int(rng() % 6);
            for (int k = 0; k < changes; ++k) {
                int y = int(rng() % 25), x = int(rng() % 80), len = 1 + int(rng() % 20);
                uint8_t attr = attrs[rng() % sizeof attrs];
                for (int i = x; i < std::min(80, x + len); ++i)
                    s.at(i, y) = Cell{chars[rng() % sizeof chars],
                                      rng() % 3 ? attr : attrs[rng() % sizeof attrs]};
            }
            s.cursorX = int(rng() % 80);
            s.cursorY = int(rng() % 25);
            s.shape = CursorShape(rng() % 3);
            s.send();
            ASSERT_NO_FATAL_FAILURE(s.check("after a change"));
        }
    }
}

TEST(ScreenEncoder, UnchangedFrameSendsNothing)
{
    Screen s(80, 25);
    s.text(10, 5, "Name:", 0x1F);
    s.cursorX = 10;
    s.cursorY = 5;
    s.shape = CursorShape::Underline;
    s.send();
    EXPECT_EQ(s.send(), "");
}

// A flush looks at the damage only: a cell changed outside it is not seen.
TEST(ScreenEncoder, LooksOnlyAtTheDamage)
{
    Screen s(80, 25);
    s.send();
    s.frame[size_t(3) * 80 + 70] = Cell{'u', 0x07};  // not marked
    s.at(4, 2) = Cell{'d', 0x07};
    EXPECT_EQ(s.send(), "\x1b[3;5Hd");
    EXPECT_EQ(s.vt.at(70, 3).cp, uint32_t(' '));
}

// The figures that matter: typing into an input line costs a handful of
// bytes, not a redraw of the line.
TEST(ScreenEncoder, KeysTypedIntoAnInputLine)
{
    Screen s(80, 25, ColorMode::Colors16, Cell{0xB0, 0x71});
    for (int x = 10; x < 40; ++x)
        s.at(x, 5) = Cell{' ', 0x1F};
    s.cursorX = 11;
    s.cursorY = 5;
    s.shape = CursorShape::Underline;
    s.send();

    s.at(11, 5).ch = 'a';
    s.cursorX = 12;
    std::string first = s.send();
    s.check("first key");
    EXPECT_LE(first.size(), 32u) << "first key: " << first;

    s.at(12, 5).ch = 'b';
    s.cursorX = 13;
    EXPECT_EQ(s.send(), "b") << "a key in the current colour is the character alone";

    s.at(12, 5).ch = ' ';
    s.cursorX = 12;
    EXPECT_EQ(s.send(), "\x1b[D \x1b[D") << "Backspace";

    // Inserting before text moves the rest along: one run, cursor stays on.
    s.text(11, 5, "xab", 0x1F);
    s.cursorX = 12;
    std::string insert = s.send();
    s.check("insert");
    EXPECT_EQ(insert.find("\x1b[?25l"), std::string::npos) << "cursor hidden for one run";
    EXPECT_LE(insert.size(), 12u);
}

TEST(ScreenEncoder, CursorMovesAreShort)
{
    struct Case {
        const char *what;
        int x, y;
        size_t maxBytes;  // with the one character written
    } cases[] = {
        {"two cells on, gap in the same colour rewritten", 12, 5, 3},
        {"far along the row", 60, 5, 6},
        {"back along the row", 2, 5, 5},
        {"start of the row", 0, 5, 2},
        {"the row below", 10, 6, 4},
        {"start of the row below", 0, 6, 5},
        {"anywhere else", 70, 20, 9},
    };
    for (const Case &c : cases) {
        Screen s(80, 25);
        s.shape = CursorShape::Underline;
        s.cursorX = 10;
        s.cursorY = 5;
        s.send();
        s.at(c.x, c.y) = Cell{'x', 0x07};
        s.cursorX = c.x + 1;
        s.cursorY = c.y;
        std::string out = s.send();
        s.check(c.what);
        EXPECT_LE(out.size(), c.maxBytes) << c.what << ": " << out;
    }
}

TEST(ScreenEncoder, ColourChangesSendOnlyTheDifference)
{
    Screen s(10, 2, ColorMode::Colors16, Cell{' ', 0x1F});
    s.shape = CursorShape::Underline;
    s.send();
    s.at(0, 0) = Cell{'x', 0x1E};  // foreground only
    s.cursorX = 1;
    EXPECT_EQ(s.send(), "\x1b[93mx");
    s.at(1, 0) = Cell{'y', 0x2E};  // background only
    s.cursorX = 2;
    EXPECT_EQ(s.send(), "\x1b[42my");
}

TEST(ScreenEncoder, CursorIsHiddenWhileManyPlacesChange)
{
    Screen s(40, 10);
    s.shape = CursorShape::Underline;
    s.send();
    s.text(0, 0, "top", 0x1F);
    s.text(0, 9, "bottom", 0x1F);
    s.shape = CursorShape::Block;
    s.cursorX = 5;
    s.cursorY = 3;
    std::string out = s.send();
    EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u) << "hidden first: " << out;
    s.check("two runs");
}

TEST(ScreenEncoder, FramesLargerOrSmallerThanTheTerminal)
{
    // Larger: the part that fits is drawn, nothing written off the screen.
    Screen s(20, 5);
    std::vector<Cell> big(30 * 8, Cell{'#', 0x1F});
    std::string out;
    s.encoder.encode(WholeFrame(big.data(), 30, 8, 25, 7, CursorShape::Underline).frame, out);
    s.vt.apply(out);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(s.vt.at(x, y).cp, uint32_t('#'));
    EXPECT_FALSE(s.vt.cursorVisible()) << "cursor off the screen is hidden";

    // Smaller: drawn from the top left, the rest of the terminal blank.
    Screen t(20, 5);
    t.vt.apply("\x1b[2;2Hjunk");
    std::vector<Cell> small(5 * 2, Cell{'=', 0x1F});
    out.clear();
    t.encoder.encode(WholeFrame(small.data(), 5, 2, 0, 0, CursorShape::Hidden).frame, out);
    t.vt.apply(out);
    EXPECT_EQ(t.vt.at(4, 1).cp, uint32_t('='));
    EXPECT_EQ(t.vt.at(5, 1).cp, uint32_t(' '));
    EXPECT_EQ(t.vt.at(2, 1).cp, uint32_t('='));
}

// After the terminal was used by another program (or resized), the next
// frame, or a repaint of the last one, puts everything back.
TEST(ScreenEncoder, RepaintAndNewSizeRedrawEverything)
{
    Screen s(30, 6, ColorMode::Colors16, Cell{0xB1, 0x13});
    s.text(2, 2, "Hello", 0x4F);
    s.shape = CursorShape::Block;
    s.cursorX = 4;
    s.cursorY = 2;
    s.send();

    VirtualTerminal fresh(30, 6);
    fresh.apply("\x1b[3;3Hshell output\x1b[?25l");
    std::string out;
    s.encoder.repaint(out);
    s.vt = fresh;
    s.vt.apply(out);
    s.check("repaint");

    s.encoder.setSize(30, 6);
    s.vt = VirtualTerminal(30, 6);
    s.vt.apply("garbage");
    s.send();
    s.check("after a new size");
}

}  // namespace

#include "screen_encoder.h"

#include "cp437.h"

#include <algorithm>
#include <cstring>

namespace tvb {
namespace {

// A short control sequence being put together, kept off the heap: the
// encoder builds several candidate moves for every jump of the cursor.
struct Seq {
    char b[32];
    int n = 0;
    Seq &add(const char *s)
    {
        while (*s && n < int(sizeof b))
            b[n++] = *s++;
        return *this;
    }
    Seq &add(char c)
    {
        if (n < int(sizeof b))
            b[n++] = c;
        return *this;
    }
    Seq &num(int v)
    {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (k)
            add(digits[--k]);
        return *this;
    }
    Seq &add(const Seq &o)
    {
        for (int i = 0; i < o.n; ++i)
            add(o.b[i]);
        return *this;
    }
};

// "ESC [ n X", with n left out when it is 1 (the default of every move).
Seq csi(int n, char final)
{
    Seq s;
    s.add("\x1b[");
    if (n != 1)
        s.num(n);
    return s.add(final);
}

// CUP to 0-based (x, y), leaving out what defaults to 1.
Seq cursorPosition(int x, int y)
{
    Seq s;
    s.add("\x1b[");
    if (y > 0 || x > 0)
        s.num(y + 1);
    if (x > 0)
        s.add(';').num(x + 1);
    return s.add('H');
}

// CGA colour numbers have blue in bit 0 and red in bit 2; ANSI the reverse.
int8_t ansiColor(int cga)
{
    return int8_t(((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2) | (cga & 8));
}

bool sameCell(const Cell &a, const Cell &b) { return a.ch == b.ch && a.attr == b.attr; }

}  // namespace

ScreenEncoder::ScreenEncoder(ColorMode m, CursorStrings c) : mode(m), cursor(std::move(c)) {}

void ScreenEncoder::setSize(int c, int r)
{
    cols = std::max(c, 0);
    rows = std::max(r, 0);
    shown.assign(size_t(cols) * size_t(rows), Cell{0, 0});
    shownValid = false;
    curX = curY = -1;
}

void ScreenEncoder::invalidate()
{
    shownValid = false;
    styleKnown = false;
    shapeKnown = false;
    curX = curY = -1;
}

ScreenEncoder::Style ScreenEncoder::styleOf(uint8_t attr) const
{
    int fg = attr & 0x0F, bg = attr >> 4;
    Style s;
    switch (mode) {
    case ColorMode::Colors16:
        s.fg = ansiColor(fg);
        s.bg = ansiColor(bg);
        break;
    case ColorMode::Colors8Blink:
        s.blink = bg & 8;
        // fall through
    case ColorMode::Colors8:
        s.fg = ansiColor(fg & 7);
        s.bg = ansiColor(bg & 7);
        s.bold = fg & 8;
        break;
    case ColorMode::Monochrome:
        s.bold = fg & 8;
        s.underline = (fg & 7) == 1;
        s.reverse = (bg & 7) == 7;
        break;
    }
    return s;
}

void ScreenEncoder::setStyle(const Style &s, std::string &out)
{
    if (styleKnown && s == curStyle)
        return;
    auto color = [](Seq &q, int8_t c, int base) {
        q.add(';').num(c < 0 ? base + 9 : c < 8 ? base + c : base + 60 + c - 8);
    };
    // From the default state: "0", what is on, the colours.
    Seq reset;
    reset.add("0");
    if (s.bold)
        reset.add(";1");
    if (s.underline)
        reset.add(";4");
    if (s.blink)
        reset.add(";5");
    if (s.reverse)
        reset.add(";7");
    if (s.fg >= 0)
        color(reset, s.fg, 30);
    if (s.bg >= 0)
        color(reset, s.bg, 40);
    Seq best = reset;
    if (styleKnown) {
        // From the current state: only what changes.
        Seq delta;
        auto flag = [&](bool was, bool now, const char *on, const char *off) {
            if (was != now)
                delta.add(';').add(now ? on : off);
        };
        flag(curStyle.bold, s.bold, "1", "22");
        flag(curStyle.underline, s.underline, "4", "24");
        flag(curStyle.blink, s.blink, "5", "25");
        flag(curStyle.reverse, s.reverse, "7", "27");
        if (curStyle.fg != s.fg)
            color(delta, s.fg, 30);
        if (curStyle.bg != s.bg)
            color(delta, s.bg, 40);
        Seq trimmed;  // without the leading ';'
        for (int i = 1; i < delta.n; ++i)
            trimmed.add(delta.b[i]);
        if (trimmed.n < best.n)
            best = trimmed;
    }
    out += "\x1b[";
    if (!(best.n == 1 && best.b[0] == '0'))
        out.append(best.b, size_t(best.n));
    out += 'm';
    curStyle = s;
    styleKnown = true;
}

void ScreenEncoder::moveTo(int x, int y, const Cell *row, std::string &out)
{
    if (curX == x && curY == y)
        return;
    Seq best = cursorPosition(x, y);
    if (curX >= 0 && curY >= 0) {
        Seq vertical;
        if (y < curY)
            vertical = csi(curY - y, 'A');
        if (y > curY)
            vertical = csi(y - curY, 'B');
        Seq relative = vertical;
        if (x > curX)
            relative.add(csi(x - curX, 'C'));
        if (x < curX)
            relative.add(csi(curX - x, 'D'));
        Seq fromStart = vertical;
        fromStart.add('\r');
        if (x > 0)
            fromStart.add(csi(x, 'C'));
        Seq column = vertical;
        column.add(csi(x + 1, 'G'));
        for (const Seq *s : {&relative, &fromStart, &column})
            if (s->n < best.n)
                best = *s;
        // A few cells ahead on the same row in the current colour are
        // cheaper to write again than to jump over.
        if (y == curY && x > curX && x - curX < best.n && styleKnown) {
            size_t bytes = 0;
            bool fits = true;
            for (int i = curX; i < x && fits; ++i) {
                fits = styleOf(row[i].attr) == curStyle;
                bytes += std::strlen(cp437ToUtf8(row[i].ch));
            }
            if (fits && bytes < size_t(best.n)) {
                for (int i = curX; i < x; ++i)
                    out += cp437ToUtf8(row[i].ch);
                curX = x;
                return;
            }
        }
    }
    out.append(best.b, size_t(best.n));
    curX = x;
    curY = y;
}

void ScreenEncoder::putCell(const Cell &c, std::string &out)
{
    setStyle(styleOf(c.attr), out);
    out += cp437ToUtf8(c.ch);
    // After the last column the terminal waits to wrap; where its cursor
    // then is differs between terminals, so it counts as unknown.
    if (++curX >= cols)
        curX = curY = -1;
}

void ScreenEncoder::setShape(CursorShape shape, std::string &out)
{
    if (shapeKnown && curShape == shape)
        return;
    out += shape == CursorShape::Hidden  ? cursor.hidden
           : shape == CursorShape::Block ? cursor.block
                                         : cursor.underline;
    curShape = shape;
    shapeKnown = true;
}

// Sends the cells x1 .. x2 - 1 of row y that differ from what the terminal
// shows (all of them when `full`). Counts the runs of changed cells: once
// there are two, the cursor is hidden from the start of the frame's output
// (at hideAt), since a cursor left on would flicker across the screen;
// a single run (a key typed) leaves it alone.
void ScreenEncoder::drawRow(const Cell *row, int y, int x1, int x2, bool full, int &runs,
                            size_t hideAt, std::string &out)
{
    Cell *showing = &shown[size_t(y) * size_t(cols)];
    bool inRun = false;
    for (int x = x1; x < x2; ++x) {
        if (!full && sameCell(row[x], showing[x])) {
            inRun = false;
            continue;
        }
        if (!inRun && ++runs == 2 && !(shapeKnown && curShape == CursorShape::Hidden)) {
            std::string hide;
            setShape(CursorShape::Hidden, hide);
            out.insert(hideAt, hide);
        }
        inRun = true;
        moveTo(x, y, showing, out);
        putCell(row[x], out);
        showing[x] = row[x];
    }
}

void ScreenEncoder::encode(const Frame &frame, std::string &out)
{
    int w = std::min(frame.cols, cols), h = std::min(frame.rows, rows);
    bool full = !shownValid;
    int runs = 0;
    if (full) {
        runs = 2;
        setShape(CursorShape::Hidden, out);
        styleKnown = false;
        setStyle(Style{}, out);
        out += "\x1b[H\x1b[2J";
        curX = curY = 0;
        std::fill(shown.begin(), shown.end(), Cell{0, 0});
        shownValid = true;
        for (int y = 0; y < h; ++y)
            drawRow(frame.cells + size_t(y) * size_t(frame.cols), y, 0, w, true, runs, 0, out);
    } else {
        size_t hideAt = out.size();
        for (int y = std::max(frame.firstRow, 0); y < std::min(frame.endRow, h); ++y) {
            const Span &span = frame.damage[y];
            drawRow(frame.cells + size_t(y) * size_t(frame.cols), y, std::max(span.begin, 0),
                    std::min(span.end, w), false, runs, hideAt, out);
        }
    }
    lastShape = frame.shape;
    lastCursorX = frame.cursorX;
    lastCursorY = frame.cursorY;
    int cx = frame.cursorX, cy = frame.cursorY;
    if (frame.shape != CursorShape::Hidden && cx >= 0 && cx < w && cy >= 0 && cy < h) {
        moveTo(cx, cy, &shown[size_t(cy) * size_t(cols)], out);
        setShape(frame.shape, out);
    } else {
        setShape(CursorShape::Hidden, out);
    }
}

void ScreenEncoder::repaint(std::string &out)
{
    std::vector<Cell> last = shown;
    invalidate();
    encode(Frame{last.data(), cols, rows, nullptr, 0, 0, lastCursorX, lastCursorY, lastShape}, out);
}

}  // namespace tvb

/*
 * Keeps the text screen in memory and sends the changed parts to the display device. Drawing code
 * writes character and attribute words into screenBuffer and reports the cells through markDamage;
 * flushScreen then converts those spans to device cells and passes them on together with the
 * cursor. Cells changed without being marked are not copied. init must run before drawing, and
 * done releases the buffers and stops the terminal if init started it.
 */
#include <tvision/drivers.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backend.h"

namespace {

// The screen as the device last got it, in the device's cells; kept up to
// date from screenBuffer where it was damaged, so that a flush copies only
// what changed.
std::vector<tvb::Cell> frame;
// The damaged span of each row, and the rows that may have one:
// [damageFirst, damageEnd), none when damageFirst >= damageEnd.
std::vector<tvb::Span> damage;
int damageFirst = 0, damageEnd = 0;
// The cursor as last sent; unknown until the first flush.
bool cursorSent = false;
int sentX = 0, sentY = 0;
ushort sentLines = 0;

tvb::CursorShape shapeOf(ushort lines)
{
    return lines == 0   ? tvb::CursorShape::Hidden
           : lines == 1 ? tvb::CursorShape::Underline
                        : tvb::CursorShape::Block;
}

}  // namespace

ushort TScreen::screenMode = TScreen::smCO80;
ushort TScreen::screenWidth = 0;
ushort TScreen::screenHeight = 0;
Boolean TScreen::hiResScreen = False;
Boolean TScreen::checkSnow = False;
ushort *TScreen::screenBuffer = nullptr;
ushort TScreen::cursorLines = 0;
int TScreen::cursorX = 0;
int TScreen::cursorY = 0;
ushort TScreen::startupMode = TScreen::smCO80;
Boolean TScreen::terminalStarted = False;

void TScreen::init()
{
    // An installed device is used as it is. terminalStarted records that the terminal was started
    // here, so done stops it only in that case.
    if (!tvb::installed() && !terminalStarted) {
        terminalStarted = Boolean(tvb::startTerminal());
        if (!terminalStarted) {
            // Nothing could be shown or typed: stop before the program does
            // anything, instead of running blind.
            const char *term = std::getenv("TERM");
            std::fprintf(stderr,
                         "Cannot start the screen: standard input and output must be a "
                         "terminal that terminfo knows (TERM=%s).\n",
                         term ? term : "");
            std::exit(1);
        }
    }
    int colors = tvb::display().colors();
    screenMode = colors >= 8 ? smCO80 : smMono;
    startupMode = screenMode;
    resize();
}

void TScreen::done()
{
    delete[] screenBuffer;
    screenBuffer = nullptr;
    screenWidth = screenHeight = 0;
    frame.clear();
    damage.clear();
    damageFirst = damageEnd = 0;
    cursorSent = false;
    if (terminalStarted) {
        tvb::stopTerminal();
        terminalStarted = False;
    }
}

// A new size replaces screenBuffer, so pointers into the old one become invalid. The contents are
// cleared even if the size is unchanged.
void TScreen::resize()
{
    int w = tvb::display().cols(), h = tvb::display().rows();
    // At least one cell is kept, so the buffers are not empty when the device reports no size.
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
    if (w != screenWidth || h != screenHeight || !screenBuffer) {
        delete[] screenBuffer;
        screenWidth = ushort(w);
        screenHeight = ushort(h);
        screenBuffer = new ushort[size_t(w) * h];
        frame.assign(size_t(w) * h, tvb::Cell{' ', 0x07});
        damage.assign(size_t(h), tvb::Span{0, 0});
    }
    // Forgetting the sent cursor makes the next flush send it again, even if its position did not
    // change.
    cursorSent = false;
    clearScreen();
}

void TScreen::clearScreen()
{
    size_t n = size_t(screenWidth) * screenHeight;
    // The low byte is the character and the high byte the attribute: 0x0720 is a space with
    // attribute 0x07.
    for (size_t i = 0; i < n; i++)
        screenBuffer[i] = 0x0720;
    for (int y = 0; y < screenHeight; ++y)
        markDamage(0, y, screenWidth);
}

// Clips the span to the screen and merges it into the row's single span, which also covers any
// gap: [2, 5) and [60, 62) become [2, 62).
void TScreen::markDamage(int x, int y, int count)
{
    if (!screenBuffer || y < 0 || y >= screenHeight)
        return;
    int x1 = std::max(x, 0);
    // The sum is taken in 64 bits so that a large count cannot overflow int. On an 80-column
    // screen, x = -3 with count 10 marks [0, 7).
    int x2 = int(std::min<int64_t>(int64_t(x) + count, screenWidth));
    if (x1 >= x2)
        return;
    tvb::Span &row = damage[size_t(y)];
    if (row.begin >= row.end) {
        row = tvb::Span{x1, x2};
    } else {
        row.begin = std::min(row.begin, x1);
        row.end = std::max(row.end, x2);
    }
    if (damageFirst >= damageEnd) {
        damageFirst = y;
        damageEnd = y + 1;
    } else {
        damageFirst = std::min(damageFirst, y);
        damageEnd = std::max(damageEnd, y + 1);
    }
}

// A cursor that moved or changed shape is enough to need a flush, even with no damaged cells.
Boolean TScreen::damaged()
{
    return Boolean(screenBuffer && (damageFirst < damageEnd || !cursorSent || cursorX != sentX ||
                                    cursorY != sentY || cursorLines != sentLines));
}

void TScreen::flushScreen()
{
    if (!damaged())
        return;
    for (int y = damageFirst; y < damageEnd; ++y) {
        const tvb::Span &row = damage[size_t(y)];
        size_t at = size_t(y) * screenWidth;
        for (int x = row.begin; x < row.end; ++x) {
            ushort c = screenBuffer[at + size_t(x)];
            frame[at + size_t(x)] = tvb::Cell{uchar(c), uchar(c >> 8)};
        }
    }
    // The device gets pointers to the cells and the row spans, so the spans may be reset only
    // after flush returns.
    tvb::Frame f{frame.data(), screenWidth, screenHeight, damage.data(),       damageFirst,
                 damageEnd,    cursorX,     cursorY,      shapeOf(cursorLines)};
    tvb::display().flush(f);
    for (int y = damageFirst; y < damageEnd; ++y)
        damage[size_t(y)] = tvb::Span{0, 0};
    // The rows are cleared before this range, since the loop above needs it to find them.
    damageFirst = damageEnd = 0;
    cursorSent = true;
    sentX = cursorX;
    sentY = cursorY;
    sentLines = cursorLines;
}

// Only records the position; the device sees it at the next flush.
void TScreen::setCursor(int x, int y)
{
    cursorX = x;
    cursorY = y;
}

void TScreen::setCursorType(ushort ct) { cursorLines = ct; }

void TScreen::suspend() { tvb::display().suspend(); }

void TScreen::resume() { tvb::display().resume(); }

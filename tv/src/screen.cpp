#include <tvision/drivers.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backend.h"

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
    if (terminalStarted) {
        tvb::stopTerminal();
        terminalStarted = False;
    }
}

void TScreen::resize()
{
    int w = tvb::display().cols(), h = tvb::display().rows();
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
    if (w != screenWidth || h != screenHeight || !screenBuffer) {
        delete[] screenBuffer;
        screenWidth = ushort(w);
        screenHeight = ushort(h);
        screenBuffer = new ushort[size_t(w) * h];
    }
    clearScreen();
}

void TScreen::clearScreen()
{
    size_t n = size_t(screenWidth) * screenHeight;
    for (size_t i = 0; i < n; i++)
        screenBuffer[i] = 0x0720;
}

void TScreen::flushScreen()
{
    if (!screenBuffer)
        return;
    static std::vector<tvb::Cell> cells;
    size_t n = size_t(screenWidth) * screenHeight;
    cells.resize(n);
    for (size_t i = 0; i < n; i++) {
        cells[i].ch = uchar(screenBuffer[i]);
        cells[i].attr = uchar(screenBuffer[i] >> 8);
    }
    tvb::CursorShape shape = cursorLines == 0   ? tvb::CursorShape::Hidden
                             : cursorLines == 1 ? tvb::CursorShape::Underline
                                                : tvb::CursorShape::Block;
    tvb::display().flush(cells.data(), screenWidth, screenHeight, cursorX, cursorY, shape);
}

void TScreen::setCursor(int x, int y)
{
    cursorX = x;
    cursorY = y;
}

void TScreen::setCursorType(ushort ct) { cursorLines = ct; }

void TScreen::suspend() { tvb::display().suspend(); }

void TScreen::resume() { tvb::display().resume(); }

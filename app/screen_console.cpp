#include "app/screen_console.h"

#define Uses_TEvent
#define Uses_TScreen
#include <tvision/tv.h>

#include "app/tv_adapter.h"

void ScreenConsole::gotoXY(int col, int row)
{
    col_ = col;
    row_ = row;
}

void ScreenConsole::write(const char *text)
{
    for (const char *p = text; *p; ++p) {
        if (*p == '\n' || *p == '\r') {
            col_ = 1;
            row_ += *p == '\n';
            continue;
        }
        int x = col_ - 1, y = row_ - 1;
        if (x >= 0 && y >= 0 && x < TScreen::screenWidth && y < TScreen::screenHeight) {
            ushort &cell = TScreen::screenBuffer[y * TScreen::screenWidth + x];
            cell = ushort((cell & 0xFF00) | uchar(*p));
            screenCellsWritten(x, y, 1);
        }
        ++col_;
    }
    showScreenNow();
}

void ScreenConsole::waitKey()
{
    // The wait comes in the middle of a transfer: keys typed before it are
    // not an answer to it.
    discardPendingInput();
    TEvent event;
    while (waitForInput()) {
        event.getMouseEvent();  // mouse input is dropped, not waited for
        event.getKeyEvent();
        if (event.what == evKeyDown)
            return;
    }
}

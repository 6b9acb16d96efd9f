// The one file of the program built with TV_PROJECT_FACILITIES (see
// app/CMakeLists.txt): it may use what is our framework's own.

#include "app/tv_adapter.h"

#define Uses_TEventQueue
#define Uses_TScreen
#include <tvision/tv.h>
#include <tvision/help.h>

void discardPendingInput() { TEventQueue::discardPending(); }

bool helpFileUsable(THelpFile &file) { return file.good() != False; }

void screenCellsWritten(int x, int y, int count) { TScreen::markDamage(x, y, count); }

void showScreenNow() { TScreen::flushScreen(); }

bool waitForInput()
{
    if (TEventQueue::terminating)
        return false;
    TEventQueue::waitForEvent(-1);
    return true;
}

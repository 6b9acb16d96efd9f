// What is our framework's own, and the event fields of later versions of
// the framework, used once each. In strict mode each line marked "refused"
// must fail and nothing else may; built with TV_PROJECT_FACILITIES as
// well, as the adapter is, the file compiles.

#define Uses_TEventQueue
#define Uses_TScreen
#define Uses_fpstream
#define Uses_TFileDialog
#include <tvision/tv.h>
#include <tvision/help.h>
#include <tvision/headless.h>  // refused

void queue(TEvent &event)
{
    TEventQueue::discardPending();                    // refused
    TEventQueue::waitForEvent(0);                     // refused
    Boolean ending = TEventQueue::terminating;        // refused
    ushort flags = event.mouse.eventFlags;            // refused
    ushort mouseShift = event.mouse.controlKeyState;  // refused
    ushort keyShift = event.keyDown.controlKeyState;  // refused
    ushort doubleClick = meDoubleClick;               // refused
    (void)ending, (void)flags, (void)mouseShift, (void)keyShift, (void)doubleClick;
}

void screen()
{
    TScreen::markDamage(0, 0, 1);  // refused
    TScreen::flushScreen();        // refused
}

void streams(fpstream &s)
{
    s.writeLong(0);      // refused
    (void)s.readLong();  // refused
}

void help(THelpFile &file)
{
    ushort status = file.status;  // refused
    Boolean ok = file.good();     // refused
    ushort good = hfOK;           // refused
    (void)status, (void)ok, (void)good;
}

Boolean match() { return wildcardMatch("*.DAT", "kv4720.dat"); }  // refused

#include <tvision/drivers.h>

#include <chrono>

#include "backend.h"

ushort TEventQueue::doubleDelay = 8;
ushort TEventQueue::repeatDelay = 8;
Boolean TEventQueue::mouseReverse = False;
Boolean TEventQueue::terminating = False;
Boolean TEventQueue::resized = False;
MouseEventType TEventQueue::lastMouse;
MouseEventType TEventQueue::downMouse;
ushort TEventQueue::downTicks = 0;
ushort TEventQueue::autoTicks = 0;
ushort TEventQueue::autoDelay = 0;

namespace {

ushort (*tickSource)() = nullptr;

// One input taken from the device but not yet turned into an event: a key
// waits here while the queue is asked for mouse events, and the reverse.
tvb::InputEvent held;
bool haveHeld = false;
// The program asks for mouse events, then for keys, each round; the device
// is asked once a round, so that "no input now" holds for the whole round.
bool mousePolled = false;

// The device's requests to end or to resize are taken as soon as they come.
void takeControlInput()
{
    if (!haveHeld)
        return;
    switch (held.kind) {
    case tvb::InputEvent::Terminate:
        TEventQueue::terminating = True;
        haveHeld = false;
        break;
    case tvb::InputEvent::Resize:
        TEventQueue::resized = True;
        haveHeld = false;
        break;
    case tvb::InputEvent::None: haveHeld = false; break;
    default: break;
    }
}

void poll(int timeoutMs)
{
    if (!haveHeld) {
        haveHeld = tvb::input().next(held, timeoutMs);
        takeControlInput();
    }
}

bool isMouse(const tvb::InputEvent &e)
{
    return e.kind == tvb::InputEvent::MouseDown || e.kind == tvb::InputEvent::MouseUp ||
           e.kind == tvb::InputEvent::MouseMove || e.kind == tvb::InputEvent::Wheel;
}

uchar swapButtons(uchar b) { return uchar((b & ~3) | ((b & 1) << 1) | ((b & 2) >> 1)); }

}  // namespace

ushort TEventQueue::ticks()
{
    if (tickSource)
        return tickSource();
    using namespace std::chrono;
    auto us = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    // The PC's timer ticks 1193182 / 65536 times a second.
    return ushort(uint64_t(us) * 1193182u / 65536000000u);
}

void TEventQueue::setTickSource(ushort (*source)()) { tickSource = source; }

void TEventQueue::reset()
{
    haveHeld = false;
    mousePolled = false;
    lastMouse = MouseEventType();
    downMouse = MouseEventType();
    downTicks = autoTicks = autoDelay = 0;
    terminating = False;
    resized = False;
}

void TEventQueue::getMouseEvent(TEvent &event)
{
    event.what = evNothing;
    poll(0);
    mousePolled = true;
    ushort now = ticks();
    if (haveHeld && isMouse(held)) {
        tvb::InputEvent in = held;
        haveHeld = false;
        MouseEventType m = MouseEventType();
        m.where.x = in.x;
        m.where.y = in.y;
        m.controlKeyState = in.controlKeyState;
        m.buttons = mouseReverse ? swapButtons(in.buttons) : in.buttons;
        switch (in.kind) {
        case tvb::InputEvent::MouseDown:
            event.what = evMouseDown;
            m.doubleClick = Boolean(m.buttons == downMouse.buttons && m.where == downMouse.where &&
                                    ushort(now - downTicks) <= doubleDelay);
            if (m.doubleClick)
                m.eventFlags |= meDoubleClick;
            downMouse = m;
            downTicks = now;
            autoTicks = now;
            autoDelay = repeatDelay;
            break;
        case tvb::InputEvent::MouseUp:
            event.what = evMouseUp;
            m.buttons = 0;
            break;
        case tvb::InputEvent::MouseMove:
            if (m.where == lastMouse.where && m.buttons == lastMouse.buttons)
                return;
            event.what = evMouseMove;
            m.eventFlags |= meMouseMoved;
            break;
        default:  // the event classes have no wheel
            return;
        }
        lastMouse = m;
        event.mouse = m;
        return;
    }
    if (!haveHeld && lastMouse.buttons && ushort(now - autoTicks) >= autoDelay) {
        autoTicks = now;
        autoDelay = 1;
        event.what = evMouseAuto;
        event.mouse = lastMouse;
        event.mouse.doubleClick = False;
        event.mouse.eventFlags = 0;
    }
}

void TEventQueue::getKeyEvent(TEvent &event)
{
    event.what = evNothing;
    if (!mousePolled)
        poll(0);
    mousePolled = false;
    if (haveHeld && held.kind == tvb::InputEvent::Key) {
        haveHeld = false;
        event.what = evKeyDown;
        event.keyDown.keyCode =
            held.keyCode ? held.keyCode : ushort(held.charCode | (held.scanCode << 8));
        event.keyDown.controlKeyState = held.controlKeyState;
    }
}

Boolean TEventQueue::waitForEvent(int timeoutMs)
{
    if (!haveHeld && !terminating && !resized) {
        // A held button needs the clock watched for auto-repeat.
        if (lastMouse.buttons && (timeoutMs < 0 || timeoutMs > 55))
            timeoutMs = 55;
        poll(timeoutMs);
    }
    return Boolean(haveHeld || terminating || resized);
}

void TEventQueue::discardPending()
{
    // Terminate and Resize never stay held: takeControlInput took them.
    haveHeld = false;
    mousePolled = false;
    // The release of a held button may be among what goes.
    lastMouse.buttons = 0;
    tvb::input().discardPending();
}

void TEvent::getMouseEvent() { TEventQueue::getMouseEvent(*this); }

void TEvent::getKeyEvent() { TEventQueue::getKeyEvent(*this); }

/*
 * Runs a program without a terminal, under a script, so that tests can feed it input and read its
 * screen. Calls such as key() or wait() append steps to a queue, and the event loop draws them out
 * through next(). Frames travel the other way: flush() copies them into cells, where textAt() and
 * its relatives look them up. A script that runs out yields Terminate, so the program is told to
 * end. The installed device and the test clock are global, so only one instance can be in use at a
 * time.
 */
#include <tvision/headless.h>
#include <tvision/drivers.h>

#include <deque>
#include <vector>

#include "../src/backend.h"
#include "../terminal/cp437.h"

namespace {

// The test clock: moves only when the script says so.
ushort testTicks = 0;
ushort readTestTicks() { return testTicks; }

}  // namespace

struct THeadless::Impl : tvb::Display, tvb::Input {
    // Which fields count depends on kind: event for Event, n for Wait, f for Action; Resize
    // carries the new columns and rows in event.x and event.y.
    struct Step {
        enum Kind { Event, Wait, Action, Resize } kind;
        tvb::InputEvent event;
        int n;
        std::function<void()> f;
    };

    int w, h, ncolors;
    // The screen as last sent, frameCols cells a row.
    std::vector<tvb::Cell> cells;
    // Kept apart from w, because after a resize step w is already new while cells still holds the
    // frame of the old width.
    int frameCols;
    int cx = 0, cy = 0;
    tvb::CursorShape shape = tvb::CursorShape::Hidden;
    int flushes = 0;
    std::deque<Step> script;
    // Tells a script that ran out from one that ended with its own Terminate step, which sets
    // ended first.
    bool dry = false;
    bool ended = false;
    // Set once the program has been told that no input is waiting before an
    // action.
    bool actionDue = false;

    Impl(int cols, int rows, int colors)
        : w(cols), h(rows), ncolors(colors), cells(size_t(cols) * rows, tvb::Cell{' ', 0x07}),
          frameCols(cols)
    {
    }

    int cols() const override { return w; }
    int rows() const override { return h; }
    int colors() const override { return ncolors; }

    // Takes the damaged cells, or the whole frame when its size is new.
    void flush(const tvb::Frame &f) override
    {
        size_t n = size_t(f.cols) * size_t(f.rows);
        // With another row width or height the old cells no longer line up, so copying only the
        // damage would mix two layouts.
        if (f.cols != frameCols || cells.size() != n) {
            cells.assign(f.cells, f.cells + n);
            frameCols = f.cols;
        } else {
            // Each row's damage runs from begin up to, but not including, end; cells outside it
            // keep what earlier frames put there.
            for (int y = f.firstRow; y < f.endRow; ++y) {
                const tvb::Span &row = f.damage[y];
                size_t at = size_t(y) * size_t(f.cols);
                for (int x = row.begin; x < row.end; ++x)
                    cells[at + size_t(x)] = f.cells[at + size_t(x)];
            }
        }
        cx = f.cursorX;
        cy = f.cursorY;
        shape = f.shape;
        flushes++;
    }
    void suspend() override {}
    void resume() override {}

    // Returns true with an event, or false when nothing is to be had in this call. An action at
    // the front takes several calls: the first sets actionDue and returns false, waiting calls
    // also return false, and the next poll with a timeout of 0 runs it.
    bool next(tvb::InputEvent &ev, int timeoutMs) override
    {
        while (!script.empty()) {
            // The program polls without waiting at the start of each round
            // and waits for input at its end, when it has gone idle. An
            // action runs at the start of the round after an idle one, when
            // the loop that asked has drawn what the last event changed.
            if (script.front().kind == Step::Action && (!actionDue || timeoutMs != 0)) {
                actionDue = true;
                return false;
            }
            // Time passes at the start of a round, where the program also
            // looks at the clock for auto-repeat.
            if (script.front().kind == Step::Wait && timeoutMs != 0)
                return false;
            // Cleared for each step taken, so a second action in a row waits for an idle round of
            // its own.
            actionDue = false;
            // The step leaves the queue before it is carried out, so an action may itself add
            // steps or call clear().
            Step s = std::move(script.front());
            script.pop_front();
            switch (s.kind) {
            case Step::Event:
                ev = s.event;
                if (ev.kind == tvb::InputEvent::Terminate)
                    ended = true;
                return true;
            // All the ticks pass at once and no event is reported. The clock is a ushort and
            // wraps: 65535 plus 2 gives 1.
            case Step::Wait: testTicks = ushort(testTicks + s.n); return false;
            case Step::Action: s.f(); continue;
            case Step::Resize:
                // The size changes before the event is handed over, so cols() and rows() already
                // answer with the new one when the program reacts.
                w = s.event.x;
                h = s.event.y;
                ev = tvb::InputEvent();
                ev.kind = tvb::InputEvent::Resize;
                return true;
            }
        }
        // Asked again after the end, the device repeats it.
        if (!ended)
            dry = true;
        ended = true;
        ev = tvb::InputEvent();
        ev.kind = tvb::InputEvent::Terminate;
        return true;
    }

    void push(const tvb::InputEvent &e)
    {
        Step s{Step::Event, e, 0, {}};
        script.push_back(std::move(s));
    }

    void mouse(tvb::InputEvent::Kind kind, int x, int y, uchar buttons)
    {
        tvb::InputEvent e;
        e.kind = kind;
        e.x = int16_t(x);
        e.y = int16_t(y);
        e.buttons = buttons;
        push(e);
    }

    const tvb::Cell &cell(int x, int y) const
    {
        static const tvb::Cell outside{0, 0};
        // For negative positions this index is meaningless, but it is used only after the checks
        // below. The test against frameCols keeps a column beyond the last frame's width from
        // reading into the next row.
        const size_t at = size_t(y) * size_t(frameCols) + size_t(x);
        if (x < 0 || y < 0 || x >= w || y >= h || x >= frameCols || at >= cells.size())
            return outside;
        return cells[at];
    }
};

THeadless::THeadless(int cols, int rows, int colors) : impl(new Impl(cols, rows, colors))
{
    // The device has to be in place before TScreen::init() starts the screen.
    tvb::install(impl.get(), impl.get());
    testTicks = 0;
    TEventQueue::reset();
    TEventQueue::setTickSource(readTestTicks);
    TScreen::init();
}

THeadless::~THeadless()
{
    // The screen shuts down while the device is still installed; only then is the device
    // withdrawn, before impl is destroyed.
    TScreen::done();
    TEventQueue::setTickSource(nullptr);
    TEventQueue::reset();
    tvb::install(nullptr, nullptr);
}

THeadless &THeadless::key(ushort keyCode, ushort controlKeyState)
{
    tvb::InputEvent e;
    e.kind = tvb::InputEvent::Key;
    e.keyCode = keyCode;
    // The low byte is the character and the high byte the scan code: 0x1E61 gives 0x61 and 0x1E.
    e.charCode = uchar(keyCode);
    e.scanCode = uchar(keyCode >> 8);
    e.controlKeyState = controlKeyState;
    impl->push(e);
    return *this;
}

THeadless &THeadless::text(const char *s)
{
    // Bytes are sent one by one with scan code 0. The cast keeps a byte such as 0xE9 from being
    // sign-extended into the scan code.
    for (; *s; ++s)
        key(uchar(*s));
    return *this;
}

THeadless &THeadless::press(int x, int y, uchar buttons)
{
    impl->mouse(tvb::InputEvent::MouseDown, x, y, buttons);
    return *this;
}

THeadless &THeadless::release(int x, int y)
{
    impl->mouse(tvb::InputEvent::MouseUp, x, y, 0);
    return *this;
}

THeadless &THeadless::move(int x, int y, uchar buttons)
{
    impl->mouse(tvb::InputEvent::MouseMove, x, y, buttons);
    return *this;
}

THeadless &THeadless::click(int x, int y) { return press(x, y).release(x, y); }

THeadless &THeadless::resize(int cols, int rows)
{
    // The new size waits in the queue and takes effect when next() reaches this step, not now.
    Impl::Step s{Impl::Step::Resize, tvb::InputEvent(), 0, {}};
    s.event.x = int16_t(cols);
    s.event.y = int16_t(rows);
    impl->script.push_back(std::move(s));
    return *this;
}

THeadless &THeadless::wait(int ticks)
{
    impl->script.push_back(Impl::Step{Impl::Step::Wait, tvb::InputEvent(), ticks, {}});
    return *this;
}

THeadless &THeadless::action(std::function<void()> f)
{
    impl->script.push_back(Impl::Step{Impl::Step::Action, tvb::InputEvent(), 0, std::move(f)});
    return *this;
}

THeadless &THeadless::terminate()
{
    tvb::InputEvent e;
    e.kind = tvb::InputEvent::Terminate;
    impl->push(e);
    return *this;
}

void THeadless::clear()
{
    impl->script.clear();
    // A new action must see an idle round of its own, not profit from one noted for a dropped
    // step.
    impl->actionDue = false;
}

bool THeadless::ranDry() const { return impl->dry; }

int THeadless::pending() const { return int(impl->script.size()); }

int THeadless::cols() const { return impl->w; }

int THeadless::rows() const { return impl->h; }

std::string THeadless::textAt(int x, int y, int w) const
{
    // Drawing still waiting in the screen buffer must reach cells before they are read; the other
    // screen readers flush for the same reason.
    TScreen::flushScreen();
    std::string s;
    // A character may take several bytes in UTF-8, so the string can be longer than w bytes;
    // positions outside the screen read as character 0.
    for (int i = x; i < x + w; i++)
        s += tvb::cp437ToUtf8(impl->cell(i, y).ch);
    return s;
}

std::string THeadless::rowText(int y) const { return textAt(0, y, impl->w); }

std::string THeadless::screenText() const
{
    std::string s;
    for (int y = 0; y < impl->h; y++)
        s += rowText(y) + "\n";
    return s;
}

uchar THeadless::charAt(int x, int y) const
{
    TScreen::flushScreen();
    return impl->cell(x, y).ch;
}

uchar THeadless::attrAt(int x, int y) const
{
    TScreen::flushScreen();
    return impl->cell(x, y).attr;
}

int THeadless::cursorX() const
{
    TScreen::flushScreen();
    return impl->cx;
}

int THeadless::cursorY() const
{
    TScreen::flushScreen();
    return impl->cy;
}

int THeadless::cursorShape() const
{
    TScreen::flushScreen();
    return int(impl->shape);
}

// Does not flush by itself, but reading the screen beforehand may have added to the count.
int THeadless::flushCount() const { return impl->flushes; }

ushort THeadless::ticks() const { return testTicks; }

// What reaches the device, and when: views' writes mark the cells they
// change, a flush hands the device only that damage (and nothing at all
// when there is none), the terminal encoder sends only those cells, and
// the event loop sends whatever was drawn before it sleeps, sleeping until
// input comes unless a held button needs the clock.

#define Uses_TApplication
#define Uses_TDeskTop
#define Uses_TDialog
#define Uses_TDrawBuffer
#define Uses_TInputLine
#define Uses_TKeys
#define Uses_TMenuBar
#define Uses_TMenuItem
#define Uses_TScreen
#define Uses_TSubMenu
#define Uses_TView
#include <tvision/tv.h>

#include "backend.h"
#include "screen_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using tvb::Cell;

// A device that sends every frame through the terminal encoder (keeping
// the bytes of the last one), shows only the damaged cells of each frame
// (all of them when its size is new), and plays a queue of input. Each
// time the program sleeps (asks for input with a wait) the wait and what
// the device showed then are noted; a sleep with nothing left to play ends
// the program.
class Device : public tvb::Display, public tvb::Input {
  public:
    struct Span {
        int y, begin, end;
        bool operator==(const Span &o) const
        {
            return y == o.y && begin == o.begin && end == o.end;
        }
    };
    struct Sleep {
        int timeoutMs;
        std::vector<Cell> shown;
    };

    Device(int c, int r)
        : w(c), h(r),
          encoder(tvb::ColorMode::Colors16, {"\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[?25h\x1b[1 q"})
    {
        encoder.setSize(w, h);
        tvb::install(this, this);
        TEventQueue::reset();
        TScreen::init();
    }
    ~Device() override
    {
        TScreen::done();
        TEventQueue::reset();
        tvb::install(nullptr, nullptr);
    }
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    int cols() const override { return w; }
    int rows() const override { return h; }
    int colors() const override { return 16; }
    void suspend() override {}
    void resume() override {}

    void flush(const tvb::Frame &f) override
    {
        ++flushes;
        spans.clear();
        for (int y = f.firstRow; y < f.endRow; ++y)
            if (f.damage[y].begin < f.damage[y].end)
                spans.push_back(Span{y, f.damage[y].begin, f.damage[y].end});
        bytes.clear();
        encoder.encode(f, bytes);
        size_t n = size_t(f.cols) * size_t(f.rows);
        if (shown.size() != n) {
            shown.assign(f.cells, f.cells + n);
        } else {
            for (const Span &s : spans)
                for (int x = s.begin; x < s.end; ++x)
                    shown[size_t(s.y) * size_t(f.cols) + size_t(x)] =
                        f.cells[size_t(s.y) * size_t(f.cols) + size_t(x)];
        }
        frame = f.cells;
    }

    bool next(tvb::InputEvent &ev, int timeoutMs) override
    {
        if (timeoutMs != 0)
            sleeps.push_back(Sleep{timeoutMs, shown});
        if (!input.empty()) {
            ev = input.front();
            input.pop_front();
            return true;
        }
        if (timeoutMs == 0)
            return false;
        ev = tvb::InputEvent();
        ev.kind = tvb::InputEvent::Terminate;
        return true;
    }

    Device &key(ushort keyCode)
    {
        tvb::InputEvent e;
        e.kind = tvb::InputEvent::Key;
        e.keyCode = keyCode;
        e.charCode = uchar(keyCode);
        e.scanCode = uchar(keyCode >> 8);
        input.push_back(e);
        return *this;
    }
    Device &press(int x, int y)
    {
        tvb::InputEvent e;
        e.kind = tvb::InputEvent::MouseDown;
        e.x = int16_t(x);
        e.y = int16_t(y);
        e.buttons = 1;
        input.push_back(e);
        return *this;
    }

    // The text of w cells of row y as the device showed them at a sleep.
    std::string textAt(const std::vector<Cell> &cells, int x, int y, int n) const
    {
        std::string s;
        for (int i = x; i < x + n; ++i)
            s += char(cells[size_t(y) * size_t(w) + size_t(i)].ch);
        return s;
    }

    int w, h;
    tvb::ScreenEncoder encoder;
    int flushes = 0;
    std::vector<Span> spans;  // the damage of the last frame
    std::string bytes;        // what the encoder sent for it
    std::vector<Cell> shown;
    const Cell *frame = nullptr;  // the cells of the last frame
    std::deque<tvb::InputEvent> input;
    std::vector<Sleep> sleeps;
};

// A view over the whole screen, with no owner: its writes go straight to
// the screen.
struct Painter : TView {
    Painter() : TView(TRect(0, 0, TScreen::screenWidth, TScreen::screenHeight)) {}
    void text(int x, int y, const char *s, ushort attr = 0x1F)
    {
        TDrawBuffer b;
        b.moveStr(0, s, attr);
        writeLine(short(x), short(y), short(std::strlen(s)), 1, b);
    }
};

TEST(ScreenDamage, WritesAgainstTheSpansFlushedAndTheBytesSent)
{
    struct Write {
        int x, y;
        const char *text;
    };
    struct Case {
        const char *what;
        std::vector<Write> writes;
        std::vector<Device::Span> spans;
        const char *bytes;
    } cases[] = {
        {"one cell", {{5, 2, "a"}}, {{2, 5, 6}}, "\x1b[3;6H\x1b[97;44ma"},
        {"a span", {{3, 4, "abc"}}, {{4, 3, 6}}, "\x1b[5;4H\x1b[97;44mabc"},
        {"overlapping spans",
         {{2, 1, "abcd"}, {4, 1, "xyz"}},
         {{1, 2, 7}},
         "\x1b[2;3H\x1b[97;44mabxyz"},
        // One span a row covers both; the encoder skips the cells between.
        {"spans apart on one row",
         {{1, 3, "ab"}, {30, 3, "cd"}},
         {{3, 1, 32}},
         "\x1b[4;2H\x1b[97;44mab\x1b[27Ccd"},
        {"a whole row",
         {{0, 6, "0123456789012345678901234567890123456789"}},
         {{6, 0, 40}},
         "\x1b[7H\x1b[97;44m0123456789012345678901234567890123456789"},
        {"rows far apart",
         {{0, 0, "a"}, {39, 9, "b"}},
         {{0, 0, 1}, {9, 39, 40}},
         "\x1b[H\x1b[97;44ma\x1b[10;40Hb"},
    };
    for (const Case &c : cases) {
        Device d(40, 10);
        Painter p;
        TScreen::flushScreen();
        int flushes = d.flushes;
        for (const Write &wr : c.writes)
            p.text(wr.x, wr.y, wr.text, 0x1F);
        TScreen::flushScreen();
        EXPECT_EQ(flushes + 1, d.flushes) << c.what;
        EXPECT_EQ(c.spans, d.spans) << c.what;
        EXPECT_EQ(c.bytes, d.bytes) << c.what;
        const Write &last = c.writes.back();
        EXPECT_EQ(last.text, d.textAt(d.shown, last.x, last.y, int(std::strlen(last.text))))
            << c.what;
    }
}

TEST(ScreenDamage, OnlyTheCellsThatChangeAreDamaged)
{
    Device d(40, 10);
    Painter p;
    TScreen::flushScreen();
    p.text(10, 5, "  p ", 0x07);
    TScreen::flushScreen();
    EXPECT_EQ((std::vector<Device::Span>{{5, 12, 13}}), d.spans);
    EXPECT_EQ("\x1b[6;13Hp", d.bytes);

    int flushes = d.flushes;
    p.text(10, 5, "  p ", 0x07);  // what is already there
    p.text(0, 0, " ", 0x07);
    TScreen::flushScreen();
    EXPECT_EQ(flushes, d.flushes) << "nothing changed, nothing sent";
}

// The screen console's way: cells written into the buffer itself are sent
// once marked, and only those; a flush with nothing marked hands the
// device nothing and copies nothing.
TEST(ScreenDamage, FlushWithoutDamageSendsAndCopiesNothing)
{
    Device d(40, 10);
    TScreen::flushScreen();
    int flushes = d.flushes;
    const Cell *frame = d.frame;
    int cells = TScreen::screenWidth * TScreen::screenHeight;
    for (int i = 0; i < cells; ++i)
        TScreen::screenBuffer[i] = ushort(0x4E00 | 'Z');
    TScreen::flushScreen();
    EXPECT_EQ(flushes, d.flushes);
    int copied = 0;
    for (int i = 0; i < cells; ++i)
        copied += frame[i].ch == 'Z';
    EXPECT_EQ(0, copied);

    TScreen::markDamage(7, 3, 1);
    TScreen::flushScreen();
    EXPECT_EQ(flushes + 1, d.flushes);
    copied = 0;
    for (int i = 0; i < cells; ++i)
        copied += d.frame[i].ch == 'Z';
    EXPECT_EQ(1, copied);
    EXPECT_EQ((std::vector<Device::Span>{{3, 7, 8}}), d.spans);
    EXPECT_EQ("\x1b[4;8H\x1b[93;41mZ", d.bytes);

    // The cursor alone is worth a flush.
    TScreen::setCursor(2, 1);
    TScreen::setCursorType(1);
    TScreen::flushScreen();
    EXPECT_EQ(flushes + 2, d.flushes);
    EXPECT_TRUE(d.spans.empty());
    EXPECT_EQ("\x1b[2;3H\x1b[?25h\x1b[3 q", d.bytes);
}

TEST(ScreenDamage, ResizeSendsEveryCell)
{
    Device d(40, 10);
    Painter p;
    TScreen::flushScreen();
    d.w = 30;
    d.h = 8;
    d.encoder.setSize(30, 8);
    TScreen::resize();
    p.text(0, 0, "top", 0x1F);
    TScreen::flushScreen();
    std::vector<Device::Span> all(8, Device::Span{0, 0, 30});
    for (int y = 0; y < 8; ++y)
        all[size_t(y)].y = y;
    EXPECT_EQ(all, d.spans);
    EXPECT_NE(std::string::npos, d.bytes.find("\x1b[H\x1b[2J")) << "the terminal is cleared";
    EXPECT_EQ("top", d.textAt(d.shown, 0, 0, 3));
}

const ushort cmOpen = 100;

class MenuApp : public TApplication {
  public:
    MenuApp() : TProgInit(&TApplication::initStatusLine, &MenuApp::initMenuBar, &initDeskTop) {}
    static TMenuBar *initMenuBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~O~pen", cmOpen, kbF3, hcNoContext, "F3"));
    }
};

// Alt+F: the menu is on the screen with its first item lit before the
// program first sleeps, and it sleeps until input comes.
TEST(DrawBeforeSleeping, MenuShowsItsLitItemAtOnce)
{
    Device d(40, 10);
    MenuApp app;
    d.key(kbAltF);
    app.run();
    ASSERT_FALSE(d.sleeps.empty());
    const Device::Sleep &first = d.sleeps.front();
    EXPECT_EQ(-1, first.timeoutMs);
    EXPECT_EQ(" Open ", d.textAt(first.shown, 2, 2, 6));
    uchar lit = first.shown[size_t(2) * 40 + 4].attr;
    uchar box = first.shown[size_t(2) * 40 + 1].attr;
    EXPECT_NE(lit, box) << "the first item is lit";
}

TEST(DrawBeforeSleeping, KeyInAFieldIsShownBeforeTheSleep)
{
    Device d(40, 10);
    MenuApp app;
    TDialog *dialog = new TDialog(TRect(2, 2, 30, 8), "Name");
    dialog->insert(new TInputLine(TRect(2, 2, 20, 3), 20));
    dialog->selectNext(False);
    app.deskTop->insert(dialog);
    d.key('k');
    app.run();
    ASSERT_FALSE(d.sleeps.empty());
    EXPECT_EQ(-1, d.sleeps.front().timeoutMs);
    EXPECT_EQ("k", d.textAt(d.sleeps.front().shown, 5, 5, 1));
}

// The program needs the clock only while a button is held (auto-repeat).
TEST(DrawBeforeSleeping, SleepsUntilInputUnlessAButtonIsHeld)
{
    Device d(40, 10);
    MenuApp app;
    d.press(20, 5);
    app.run();
    ASSERT_FALSE(d.sleeps.empty());
    EXPECT_GT(d.sleeps.front().timeoutMs, 0);
    EXPECT_LE(d.sleeps.front().timeoutMs, 55);
}

// eventAvail only looks: it never sleeps, and it still sends the screen.
TEST(DrawBeforeSleeping, EventAvailNeverSleeps)
{
    Device d(40, 10);
    MenuApp app;
    Painter p;
    EXPECT_FALSE(app.eventAvail());
    p.text(0, 3, "drawn", 0x1F);
    EXPECT_FALSE(app.eventAvail());
    EXPECT_FALSE(app.eventAvail());
    EXPECT_TRUE(d.sleeps.empty());
    EXPECT_EQ("drawn", d.textAt(d.shown, 0, 3, 5));
    d.key('a');
    EXPECT_TRUE(app.eventAvail());
    TEvent e;
    app.getEvent(e);
    EXPECT_EQ(evKeyDown, e.what);
}

}  // namespace

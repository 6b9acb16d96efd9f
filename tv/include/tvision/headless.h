#ifndef TVISION_HEADLESS_H
#define TVISION_HEADLESS_H

// The headless device for tests: an in-memory screen that can be read back
// and a scripted input. Construct a THeadless before the program (or any
// view) and keep it until the program is gone; it installs itself as the
// device and replaces the clock with a counter that only wait() advances.
//
// The script is played in order as the event loop asks for input. When it
// runs out, the device reports the end of the program, so every modal loop
// returns cmCancel and run() returns instead of waiting for ever; ranDry()
// then tells a test that its script was too short. Once the end has been
// reported (so, or by terminate()), the program stays ended, as after a
// hang-up: later loops return at once.
//
// The device is our framework's own: a strict build (see uses.h) reaches
// it only from a file built with TV_PROJECT_FACILITIES.

#if defined(TV_STRICT_CLASSIC) && !defined(TV_PROJECT_FACILITIES)
#error "the headless device is not in the classic API: reach it through an adapter header"
#endif

#include <tvision/ttypes.h>
#include <functional>
#include <memory>
#include <string>

class THeadless {
  public:
    explicit THeadless(int cols = 80, int rows = 25, int colors = 16);
    ~THeadless();
    THeadless(const THeadless &) = delete;
    THeadless &operator=(const THeadless &) = delete;

    // Script steps, played in the order given.
    // A key by its key code (kbXXX); the character is the low byte.
    THeadless &key(ushort keyCode, ushort controlKeyState = 0);
    // Each character of s as a key (character only, scan code 0).
    THeadless &text(const char *s);
    // Mouse at global cell (x, y): press, release, move with buttons held.
    THeadless &press(int x, int y, uchar buttons = 0x01);
    THeadless &release(int x, int y);
    THeadless &move(int x, int y, uchar buttons = 0);
    // Press and release at (x, y).
    THeadless &click(int x, int y);
    // The device takes a new size (the program relays out and redraws).
    THeadless &resize(int cols, int rows);
    // Advances the clock by n ticks while reporting no input: one round of
    // the event loop without input.
    THeadless &wait(int ticks);
    // Runs f when the script reaches this point and the program has gone
    // idle once more (status line updated, screen sent): to look at the
    // screen while a dialog is open, or to add more steps.
    THeadless &action(std::function<void()> f);
    // Ends the program now, as a hang-up would.
    THeadless &terminate();
    // Drops the steps not yet played.
    void clear();

    // True once the script ran out and the end was reported for that reason.
    bool ranDry() const;
    // Steps not yet played.
    int pending() const;

    // The screen as last sent to the device; every reading first sends the
    // current screen (TScreen::flushScreen).
    int cols() const;
    int rows() const;
    // All rows, UTF-8, each ending with '\n'.
    std::string screenText() const;
    // Row y, UTF-8, without a line end.
    std::string rowText(int y) const;
    // w cells of row y from x, UTF-8.
    std::string textAt(int x, int y, int w) const;
    uchar charAt(int x, int y) const;
    uchar attrAt(int x, int y) const;
    int cursorX() const;
    int cursorY() const;
    // 0 hidden, 1 underline, 2 block.
    int cursorShape() const;
    // How often the screen was sent to the device.
    int flushCount() const;
    // The current value of the test clock.
    ushort ticks() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl;
};

#endif

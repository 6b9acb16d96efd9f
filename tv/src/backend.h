#ifndef TV_BACKEND_H
#define TV_BACKEND_H

// The small interfaces between the framework and the device it runs on.
// The views never see a terminal: TScreen and the event queue talk to one
// Display and one Input, which are either the terminal back end (ncursesw)
// or the headless one (an in-memory screen fed scripted events for tests).

#include <cstdint>

namespace tvb {

// One screen position: a code page 437 character and a CGA attribute byte
// (low nibble foreground, high nibble background).
struct Cell {
    uint8_t ch;
    uint8_t attr;
};

enum class CursorShape { Hidden, Underline, Block };

// The cells [begin, end) of one row; none when begin >= end.
struct Span {
    int begin, end;
};

// What the device is to show: the whole screen, which of its cells changed
// since the frame before (the damage), and the cursor. Cells outside the
// damage are as they were in the frame before.
struct Frame {
    const Cell *cells;  // rows rows of cols cells
    int cols, rows;
    // Rows firstRow .. endRow - 1 have changes, damage[y] tells where in
    // row y; the other rows have none (damage may then be null).
    const Span *damage;
    int firstRow, endRow;
    int cursorX, cursorY;
    CursorShape shape;
};

class Display {
  public:
    virtual ~Display() = default;
    virtual int cols() const = 0;
    virtual int rows() const = 0;
    // Number of colours the device shows: 16 or more, 8, or 2 (none).
    virtual int colors() const = 0;
    // Brings the device up to date with the frame. Only the damaged cells
    // can differ from what the device already shows, unless it no longer
    // knows what that is (its size changed, another program used it): then
    // it shows the whole frame.
    virtual void flush(const Frame &frame) = 0;
    // Hands the device back (shell, suspend) and takes it again.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

// Input as the device reports it, before the framework's event queue turns
// it into TEvent (double clicks and auto-repeat are made there).
struct InputEvent {
    enum Kind : uint8_t { None, Key, MouseDown, MouseUp, MouseMove, Wheel, Resize, Terminate };
    Kind kind = None;
    uint16_t keyCode = 0;  // classic key code (kbXXX), scan code in the high byte
    uint8_t charCode = 0;  // CP437 character, 0 when the key has none
    uint8_t scanCode = 0;
    uint16_t controlKeyState = 0;  // kbShift, kbCtrlShift, kbAltShift bits
    int16_t x = 0, y = 0;          // mouse position, 0-based screen cells
    uint8_t buttons = 0;           // mbLeftButton 1, mbRightButton 2, middle 4
    int8_t wheel = 0;              // -1 up, +1 down
};

class Input {
  public:
    virtual ~Input() = default;
    // Waits at most timeoutMs (0: do not wait, negative: wait for ever)
    // for the next input and returns True with it, or False on time-out.
    virtual bool next(InputEvent &ev, int timeoutMs) = 0;
    // Drops keys and mouse input given but not yet taken; a request to end
    // or to resize is kept. Scripted input (tests) is never typed ahead, so
    // by default there is nothing to drop.
    virtual void discardPending() {}
};

// The back end in use. Until one is installed a do-nothing stand-in serves
// (a 80 x 25 screen that is never shown, no input).
Display &display();
Input &input();
void install(Display *d, Input *in);

// The terminal back end (ncursesw). startTerminal sets the terminal up and
// installs it; it returns false, installing nothing, when standard input or
// output is not a terminal or the terminal cannot be set up. stopTerminal
// restores the terminal; it is also run on every exit path once started.
bool startTerminal();
void stopTerminal();

// True once a device other than the do-nothing stand-in is installed.
bool installed();

}  // namespace tvb

#endif

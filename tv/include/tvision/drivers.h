// Events, the event queue, the screen and the row buffer views draw into.
// Each class is declared once its Uses_ macro is defined (see uses.h); the
// header may be read again with more of them.

#include <tvision/uses.h>

#ifndef TVISION_DRIVERS_H
#define TVISION_DRIVERS_H

#include <tvision/ttypes.h>

// Event classes (TEvent::what) and masks.
const ushort evMouseDown = 0x0001, evMouseUp = 0x0002, evMouseMove = 0x0004, evMouseAuto = 0x0008,
             evKeyDown = 0x0010, evCommand = 0x0100, evBroadcast = 0x0200;
const ushort evNothing = 0x0000, evMouse = 0x000F, evKeyboard = 0x0010, evMessage = 0xFF00;

// Mouse buttons and mouse event flags.
const uchar mbLeftButton = 0x01, mbRightButton = 0x02;
TV_NOT_CLASSIC const uchar mbMiddleButton = 0x04;
TV_NOT_CLASSIC const ushort meMouseMoved = 0x01, meDoubleClick = 0x02;

// Wide enough for any terminal in practice; wider screens are cut there.
const int maxViewWidth = 1024;

// Key helpers.
// The arrow or editing key of a WordStar control character (Ctrl+S Left,
// Ctrl+D Right, ...); any other key unchanged. Only the low byte counts.
ushort ctrlToArrow(ushort keyCode);
// The Alt+key code of a letter, digit, '-' or '=' (0xF0 gives kbAltSpace).
ushort getAltCode(char ch);
// The letter or digit of an Alt+key code, or 0.
char getAltChar(ushort keyCode);
// The upper-cased character after the first '~' of s, or 0.
char hotKey(const char *s);
// The length of s without its '~' marks.
int cstrlen(const char *s);

#endif

#include <tvision/tkeys.h>
#include <tvision/objects.h>

#if defined(Uses_TEvent) && !defined(TVISION_CLASS_TEvent)
#define TVISION_CLASS_TEvent
// A mouse event: the classic fields first, then those of later versions
// of the framework.
struct MouseEventType {
    uchar buttons;
    Boolean doubleClick;
    TPoint where;                      // global screen position
    TV_NOT_CLASSIC ushort eventFlags;  // meMouseMoved, meDoubleClick
    TV_NOT_CLASSIC ushort controlKeyState;
};

struct CharScanType {
    uchar charCode;
    uchar scanCode;
};

// keyCode is the character in the low byte and the scan code in the high
// byte; charScan views the same two bytes apart.
struct KeyDownEvent {
    union {
        ushort keyCode;
        CharScanType charScan;
    };
    TV_NOT_CLASSIC ushort controlKeyState;
};

struct MessageEvent {
    ushort command;
    union {
        void *infoPtr;
        long infoLong;
        ushort infoWord;
        short infoInt;
        uchar infoByte;
        char infoChar;
    };
};

struct TEvent {
    ushort what;
    union {
        MouseEventType mouse;
        KeyDownEvent keyDown;
        MessageEvent message;
    };
    // Fill the event from the queue (evNothing when nothing is waiting).
    void getMouseEvent();
    void getKeyEvent();
};
#endif

#if defined(Uses_TEventQueue) && !defined(TVISION_CLASS_TEventQueue)
#define TVISION_CLASS_TEventQueue

// Turns the device's input into events. Double clicks and the evMouseAuto
// repeat of a held button are made here from a tick count (about 18.2
// ticks a second) that tests may replace with their own clock.
class TEventQueue {
  public:
    static void getMouseEvent(TEvent &event);
    static void getKeyEvent(TEvent &event);
    // Waits at most timeoutMs for input (negative: for ever); True when some
    // is waiting. While a button is held the wait is cut to one tick so that
    // auto-repeat comes on time.
    TV_PROJECT_ONLY static Boolean waitForEvent(int timeoutMs);

    // The current tick count (the injected source when one is set).
    TV_PROJECT_ONLY static ushort ticks();
    // 0 restores the built-in clock.
    TV_PROJECT_ONLY static void setTickSource(ushort (*source)());

    // Forgets held buttons, the last click and any input not yet taken.
    TV_PROJECT_ONLY static void reset();
    // Drops the keys and mouse input that came while nothing took it (a
    // long operation that does not run the event loop), the device's own
    // included, so that what follows waits for input given after this.
    // Requests to end or to resize are kept.
    TV_PROJECT_ONLY static void discardPending();

    static ushort doubleDelay;    // ticks between the presses of a double click
    static ushort repeatDelay;    // ticks before the first evMouseAuto
    static Boolean mouseReverse;  // swap left and right buttons

    // Set when the device asks the program to end (hang-up, termination
    // signal, the end of a test script): every modal loop then returns
    // cmCancel and the application's run() returns.
    TV_PROJECT_ONLY static Boolean terminating;
    // Set when the device changed its size; TProgram takes and clears it.
    TV_PROJECT_ONLY static Boolean resized;

  private:
    static MouseEventType lastMouse;
    static MouseEventType downMouse;
    static ushort downTicks;
    static ushort autoTicks;
    static ushort autoDelay;
};
#endif

#if defined(Uses_TScreen) && !defined(TVISION_CLASS_TScreen)
#define TVISION_CLASS_TScreen

// The screen: one word per cell (the character in the low byte, the
// attribute in the high byte), screenWidth cells a row. Views draw into
// screenBuffer, marking the cells they change; flushScreen sends those to
// the device.
class TScreen {
  public:
    enum { smBW80 = 0x0002, smCO80 = 0x0003, smMono = 0x0007, smFont8x8 = 0x0100 };

    // Takes the size and colour depth from the device (starting the
    // terminal when no device was installed yet).
    TV_PROJECT_ONLY static void init();
    // Hands the terminal back if init started it.
    TV_PROJECT_ONLY static void done();
    // Resizes the buffer to the device's current size, blank; the next
    // flush sends every cell.
    TV_PROJECT_ONLY static void resize();
    static void clearScreen();
    // Sends the cells changed since the last flush and the cursor to the
    // device at once; does nothing at all when nothing changed.
    TV_PROJECT_ONLY static void flushScreen();
    // Marks count cells of row y from column x as changed, for the next
    // flush to send. The views' writes mark the cells they change; code
    // that writes screenBuffer itself calls this.
    TV_PROJECT_ONLY static void markDamage(int x, int y, int count);
    // True when there is something for a flush to send.
    TV_PROJECT_ONLY static Boolean damaged();
    TV_PROJECT_ONLY static void setCursor(int x, int y);
    static void setCursorType(ushort ct);  // 0 hidden, 1 underline, 2 block
    static void suspend();
    static void resume();

    static ushort screenMode;
    static ushort screenWidth;
    static ushort screenHeight;
    static Boolean hiResScreen;
    static Boolean checkSnow;
    static ushort *screenBuffer;
    static ushort cursorLines;
    TV_PROJECT_ONLY static int cursorX, cursorY;
    static ushort startupMode;

  private:
    static Boolean terminalStarted;
};
#endif

#if defined(Uses_TDrawBuffer) && !defined(TVISION_CLASS_TDrawBuffer)
#define TVISION_CLASS_TDrawBuffer
// One row of cells to be written by a view; writes past the end are
// dropped.
class TDrawBuffer {
    friend class TView;
    friend class TFrame;

  public:
    // Fills count cells from indent: c 0 keeps the characters, attr 0 the
    // attributes.
    void moveChar(ushort indent, char c, ushort attr, ushort count);
    // Copies str; attr 0 keeps the attributes.
    void moveStr(ushort indent, const char *str, ushort attr);
    // Copies str without its '~' marks: the low byte of attrs colours the
    // text, each '~' switches to the other byte.
    void moveCStr(ushort indent, const char *str, ushort attrs);
    // Copies count raw bytes (zeros included); attr 0 keeps the attributes.
    void moveBuf(ushort indent, const void *source, ushort attr, ushort count);
    void putAttribute(ushort indent, ushort attr);
    void putChar(ushort indent, ushort c);

  protected:
    ushort data[maxViewWidth];
};
#endif

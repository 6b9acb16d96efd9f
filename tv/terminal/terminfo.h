#ifndef TV_TERMINAL_TERMINFO_H
#define TV_TERMINAL_TERMINFO_H

// What the terminal back end takes from the terminfo database of $TERM
// (through ncursesw): its colours and the strings that differ between
// terminals. Empty strings are capabilities the terminal lacks.

#include "screen_encoder.h"

#include <string>

namespace tvb {

struct TerminalInfo {
    int colors = -1;                       // -1: no colours
    int cols = 0, rows = 0;                // the size terminfo states, 0 when none
    std::string enterScreen, leaveScreen;  // alternate screen
    std::string keypadOn, keypadOff;       // application cursor keys and keypad
    std::string cursorHidden, cursorNormal, cursorVisible;
    std::string shapeUnderline, shapeBlock, shapeReset;  // cursor shapes (DECSCUSR)
};

// Reads the entry of $TERM for the terminal on `fd`; false when there is
// none.
bool readTerminfo(int fd, TerminalInfo &info);

// The strings that give the cursor each of its shapes. Both visible shapes
// also show a cursor that was hidden: the "very visible" string alone does
// not do that on every terminal (screen's does not).
CursorStrings cursorStringsOf(const TerminalInfo &info);

}  // namespace tvb

#endif

#ifndef TV_TERMINAL_SCREEN_ENCODER_H
#define TV_TERMINAL_SCREEN_ENCODER_H

// Turns frames of the framework's screen cells into the bytes that bring a
// terminal up to date with them. It remembers what the terminal shows and
// sends only the cells that changed, with the shortest cursor moves and
// colour changes it can find, so that typing one key costs a few bytes.
//
// The encoder does no I/O: it appends to a string the caller writes out.
// It uses ANSI sequences (CUP, CUU/CUD/CUF/CUB, CHA, CR, SGR, ED) that every
// terminal we run on understands; the sequences that differ between
// terminals (cursor shapes) are given to it.

#include "backend.h"

#include <string>
#include <vector>

namespace tvb {

// How attributes are shown.
enum class ColorMode {
    Colors16,      // 16 foreground and 16 background colours (SGR 30-37, 90-97, 40-47, 100-107)
    Colors8,       // 8 colours; a bright foreground is bold, a bright background plain
    Colors8Blink,  // 8 colours, bright foreground bold, bright background blink (Linux console)
    Monochrome,    // no colours: bright is bold, blue is underlined, a light background reverse
};

// The terminal's own strings for the three cursor shapes.
struct CursorStrings {
    std::string hidden, underline, block;
};

class ScreenEncoder {
  public:
    ScreenEncoder(ColorMode mode, CursorStrings cursor);

    // The size of the terminal; what it shows is then unknown.
    void setSize(int cols, int rows);
    // Forgets what the terminal shows: the next frame is sent in full.
    void invalidate();

    // Appends to `out` what brings the terminal from the last frame to this
    // one. Only the frame's damage is looked at, unless what the terminal
    // shows is unknown: then the whole frame is sent. Cells beyond the
    // terminal's size are not drawn; terminal cells beyond the frame are
    // left blank. The cursor goes where the frame has it.
    void encode(const Frame &frame, std::string &out);

    // Appends what redraws the last frame in full (after the terminal was
    // handed to another program, or after a crash of its display).
    void repaint(std::string &out);

  private:
    // What SGR state a cell's attribute becomes in this mode.
    struct Style {
        int8_t fg = -1, bg = -1;  // ANSI colour 0-15, -1 the terminal's default
        bool bold = false, blink = false, underline = false, reverse = false;
        bool operator==(const Style &o) const
        {
            return fg == o.fg && bg == o.bg && bold == o.bold && blink == o.blink &&
                   underline == o.underline && reverse == o.reverse;
        }
    };
    Style styleOf(uint8_t attr) const;
    void setStyle(const Style &s, std::string &out);
    void moveTo(int x, int y, const Cell *row, std::string &out);
    void putCell(const Cell &c, std::string &out);
    void setShape(CursorShape shape, std::string &out);
    void drawRow(const Cell *row, int y, int x1, int x2, bool full, int &runs, size_t hideAt,
                 std::string &out);

    ColorMode mode;
    CursorStrings cursor;
    int cols = 0, rows = 0;
    std::vector<Cell> shown;   // what the terminal shows
    bool shownValid = false;   // false: `shown` means nothing, send all
    int curX = -1, curY = -1;  // the terminal's cursor, -1: unknown
    Style curStyle;
    bool styleKnown = false;
    CursorShape curShape = CursorShape::Hidden;
    bool shapeKnown = false;
    CursorShape lastShape = CursorShape::Hidden;  // of the last frame, for repaint
    int lastCursorX = 0, lastCursorY = 0;
};

}  // namespace tvb

#endif

#ifndef TESTS_TVTERM_VIRTUAL_TERMINAL_H
#define TESTS_TVTERM_VIRTUAL_TERMINAL_H

// A small, strict model of an ANSI terminal for checking the screen
// encoder: it applies the sequences the encoder sends and reports as a test
// failure anything it does not know, and anything whose effect differs
// between real terminals (writing or moving relative to the cursor while a
// wrap at the last column is pending, writing off the screen).

#include <cstdint>
#include <string>
#include <vector>

struct VtStyle {
    int fg = -1, bg = -1;  // ANSI colour 0-15, -1 default
    bool bold = false, blink = false, underline = false, reverse = false;
    bool operator==(const VtStyle &o) const
    {
        return fg == o.fg && bg == o.bg && bold == o.bold && blink == o.blink &&
               underline == o.underline && reverse == o.reverse;
    }
};

struct VtCell {
    uint32_t cp = ' ';
    VtStyle style;
};

// The code point of a UTF-8 string of exactly one character (of up to
// three bytes), or -1 when it is anything else.
long utf8Char(const char *s);

class VirtualTerminal {
  public:
    VirtualTerminal(int cols, int rows);
    void apply(const std::string &bytes);

    const VtCell &at(int col, int row) const { return cells[row * cols + col]; }
    int cursorX() const { return x; }
    int cursorY() const { return y; }
    bool cursorVisible() const { return visible; }
    int cursorShape() const { return shape; }  // the last DECSCUSR number

  private:
    void csi(const std::string &params, char final);
    void sgr(const std::string &params);
    void put(uint32_t cp);

    int cols, rows;
    std::vector<VtCell> cells;
    int x = 0, y = 0;
    bool wrapPending = false;
    VtStyle style;
    bool visible = true;
    int shape = 0;
};

#endif

#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

// Text that the radio link and the dump parser write straight onto the
// screen, outside any view: the progress line on row 12 and the two lines
// shown before "Invalid address returned.", followed by a wait for one key.
//
// While the application runs, it installs a sink that writes into the
// framework's screen and flushes at once; otherwise (tests, tools) the
// default sink writes to standard output.

namespace platform {

class ConsoleSink {
  public:
    virtual ~ConsoleSink() = default;
    // Moves the text cursor; columns and rows count from 1.
    virtual void gotoXY(int col, int row) = 0;
    // Writes text at the cursor and advances it; '\n' starts the next row.
    virtual void write(const char *text) = 0;
    // Waits for one key press. Returns at once where no keyboard exists or
    // none can come any more.
    virtual void waitKey() = 0;
};

// Installs a sink (nullptr restores the standard-output one). The caller
// keeps ownership.
void setConsole(ConsoleSink *sink);
ConsoleSink &console();

}  // namespace platform

#endif

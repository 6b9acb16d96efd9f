#ifndef APP_SCREEN_CONSOLE_H
#define APP_SCREEN_CONSOLE_H

// The texts the radio link writes straight onto the screen while the event
// loop does not run (the progress line on row 12, the lines before
// "Invalid address returned."), put into the framework's screen cells and
// shown at once. The characters take the colours of the cells they cover,
// as text written through the PC's console does.

#include "platform/console.h"

class ScreenConsole : public platform::ConsoleSink {
  public:
    void gotoXY(int col, int row) override;
    void write(const char *text) override;
    // Waits for one key press from the framework's input, typed after the
    // wait began; ends at once when the program is asked to end.
    void waitKey() override;

  private:
    int col_ = 1;
    int row_ = 1;
};

#endif

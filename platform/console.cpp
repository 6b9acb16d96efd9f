#include "console.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {

// Standard output: positions are not available there, so only the texts
// appear, each position change starting a fresh line.
class StdoutConsole : public ConsoleSink {
  public:
    void gotoXY(int, int) override { pendingBreak = true; }
    void write(const char *text) override
    {
        if (pendingBreak && atLineStart == false)
            std::fputc('\n', stdout);
        pendingBreak = false;
        for (const char *p = text; *p; ++p)
            atLineStart = (*p == '\n');
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
    // Without a terminal nobody can press a key, so the wait ends at once;
    // so does a read that fails for any reason but a signal (a terminal
    // that hung up or was opened non-blocking will never give a key).
    void waitKey() override
    {
        if (!isatty(STDIN_FILENO))
            return;
        char c;
        while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
        }
    }

  private:
    bool pendingBreak = false;
    bool atLineStart = true;
};

StdoutConsole stdoutConsole;
ConsoleSink *current = &stdoutConsole;

}  // namespace

void setConsole(ConsoleSink *sink) { current = sink ? sink : &stdoutConsole; }

ConsoleSink &console() { return *current; }

}  // namespace platform

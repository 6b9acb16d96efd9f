// Measures the framework on a terminal of 80 by 25: the processor time of
// a full redraw (the views drawing the screen buffer, then the terminal
// encoder sending every cell) and the bytes sent to the terminal for the
// whole first screen and for one key typed into an input line. The screen
// is the demo's kind: menu bar, desktop, status line, and a dialog with an
// input line over it. Prints the figures beside their targets; it checks
// nothing.
//
//   tv_bench [ROUNDS]

#define Uses_TEvent
#define Uses_TScreen
#include "bench_app.h"

#include "backend.h"
#include "screen_encoder.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// A terminal of 80 by 25 that is never shown: every frame goes through the
// encoder as for xterm, and the bytes of the last one are kept.
class MeasuredTerminal : public tvb::Display, public tvb::Input {
  public:
    MeasuredTerminal()
        : encoder(tvb::ColorMode::Colors16,
                  {"\x1b[?25l", "\x1b[?12l\x1b[?25h\x1b[3 q", "\x1b[?12l\x1b[?25h\x1b[1 q"})
    {
        encoder.setSize(80, 25);
    }
    int cols() const override { return 80; }
    int rows() const override { return 25; }
    int colors() const override { return 16; }
    void flush(const tvb::Frame &frame) override
    {
        out.clear();
        encoder.encode(frame, out);
    }
    void suspend() override {}
    void resume() override {}
    bool next(tvb::InputEvent &, int) override { return false; }

    // The next frame is sent whole, as after a resize.
    void forget() { encoder.invalidate(); }
    size_t lastBytes() const { return out.size(); }

  private:
    tvb::ScreenEncoder encoder;
    std::string out;
};

// Draws the whole screen anew and sends every cell.
void fullFrame(MeasuredTerminal &terminal)
{
    TScreen::clearScreen();
    TProgram::application->redraw();
    terminal.forget();
    TScreen::flushScreen();
}

double cpuMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Processor time of one full redraw: every view draws on a blank screen,
// every cell is sent, as after a resize.
double fullRedrawMs(MeasuredTerminal &terminal, int rounds)
{
    double start = cpuMs();
    for (int i = 0; i < rounds; ++i)
        fullFrame(terminal);
    return (cpuMs() - start) / rounds;
}

void typeKey(ushort keyCode)
{
    TEvent ev;
    ev.what = evKeyDown;
    ev.keyDown.keyCode = keyCode;
    TProgram::application->handleEvent(ev);
    TScreen::flushScreen();
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (rounds < 1)
        rounds = 1;
    MeasuredTerminal terminal;
    tvb::install(&terminal, &terminal);
    {
        BenchApp app;

        fullFrame(terminal);
        size_t firstScreenBytes = terminal.lastBytes();
        double firstScreenMs = fullRedrawMs(terminal, rounds);

        TInputLine *line = app.openDialog();
        fullFrame(terminal);
        size_t dialogBytes = terminal.lastBytes();
        double dialogMs = fullRedrawMs(terminal, rounds);

        typeKey('K');
        size_t firstKey = terminal.lastBytes();
        size_t sum = 0, most = 0;
        const char *word = "V4720 base unit";
        int keys = 0;
        for (; word[keys]; ++keys) {
            typeKey(ushort(uchar(word[keys])));
            sum += terminal.lastBytes();
            most = std::max(most, terminal.lastBytes());
        }

        std::printf("tv_bench: 80 x 25, %d rounds, xterm colours\n", rounds);
        std::printf(
            "full redraw, first screen:      %8.4f ms CPU  (target <= 0.3 ms)  %6zu bytes\n",
            firstScreenMs, firstScreenBytes);
        std::printf(
            "full redraw, dialog open:       %8.4f ms CPU  (target <= 0.3 ms)  %6zu bytes\n",
            dialogMs, dialogBytes);
        std::printf(
            "one key into the input line:    first %zu bytes, next %d keys %.1f on average, "
            "at most %zu  (target <= 32 bytes); the line holds \"%s\"\n",
            firstKey, keys, double(sum) / keys, most, line->data);
    }
    tvb::install(nullptr, nullptr);
    return 0;
}

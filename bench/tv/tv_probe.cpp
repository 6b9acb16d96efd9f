// The program that tv_screen_bench measures on a pseudo-terminal: the
// benches' screen (bench_app.h) with its dialog open, the focus on the
// input line. It uses nothing but the classic framework, so that the bench
// can build the same program against the framework of an earlier revision
// and compare the two in one run.
//
//   tv_probe [flushes|keys COUNT REPORT]
//
// With a measurement named, the first time the program goes idle (its
// screen sent) it makes it and writes the processor time of one step, in
// microseconds, to the file REPORT:
// - flushes: COUNT flushes of the unchanged screen;
// - keys: COUNT keys typed into the input line, a letter and Backspace in
//   turn, each handled, followed by the program's idle work and a flush of
//   the screen. The terminal's output goes to /dev/null meanwhile, so that
//   the figure is the program's own work and not the pseudo-terminal's.

#define Uses_TEvent
#define Uses_TScreen
#include "bench_app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace {

double threadCpuUs()
{
    struct timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

class ProbeApp : public BenchApp {
  public:
    enum Measure { none, flushes, keys };

    ProbeApp(Measure aMeasure, long aCount, const char *aReport)
        : TProgInit(&BenchApp::initStatusLine, &BenchApp::initMenuBar, &TApplication::initDeskTop),
          measure(aMeasure), count(aCount), report(aReport)
    {
        openDialog();
    }

    void idle() override
    {
        BenchApp::idle();
        if (measure == none || count <= 0)
            return;
        Measure what = measure;
        measure = none;
        TScreen::flushScreen();
        double start = threadCpuUs();
        if (what == flushes)
            for (long i = 0; i < count; ++i)
                TScreen::flushScreen();
        else
            typeKeys();
        double each = (threadCpuUs() - start) / double(count);
        if (FILE *f = std::fopen(report, "w")) {
            std::fprintf(f, "%.4f\n", each);
            std::fclose(f);
        }
    }

  private:
    void typeKeys()
    {
        int terminal = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        for (long i = 0; i < count; ++i) {
            TEvent ev;
            ev.what = evKeyDown;
            ev.keyDown.keyCode = i % 2 ? ushort(kbBack) : ushort('x');
            ev.keyDown.controlKeyState = 0;
            handleEvent(ev);
            BenchApp::idle();
            TScreen::flushScreen();
        }
        dup2(terminal, STDOUT_FILENO);
        close(terminal);
        close(null);
    }

    Measure measure;
    long count;
    const char *report;
};

}  // namespace

int main(int argc, char **argv)
{
    ProbeApp::Measure measure = ProbeApp::none;
    if (argc > 3)
        measure = std::strcmp(argv[1], "keys") == 0 ? ProbeApp::keys : ProbeApp::flushes;
    ProbeApp app(measure, argc > 3 ? std::atol(argv[2]) : 0, argc > 3 ? argv[3] : nullptr);
    app.run();
    return 0;
}

// The program that tv_bench measures on a pseudo-terminal: a menu bar, the
// desktop, a status line and a dialog whose input line has the focus. It
// uses nothing but the classic framework, so that the bench can build the
// same program against the framework of an earlier revision and compare the
// two in one run.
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

#define Uses_TApplication
#define Uses_TButton
#define Uses_TDeskTop
#define Uses_TDialog
#define Uses_TInputLine
#define Uses_TKeys
#define Uses_TLabel
#define Uses_TMenuBar
#define Uses_TMenuItem
#define Uses_TRect
#define Uses_TScreen
#define Uses_TStatusDef
#define Uses_TStatusItem
#define Uses_TStatusLine
#define Uses_TSubMenu
#include <tvision/tv.h>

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

class ProbeApp : public TApplication {
  public:
    enum Measure { none, flushes, keys };

    ProbeApp(Measure aMeasure, long aCount, const char *aReport)
        : TProgInit(&ProbeApp::initStatusLine, &ProbeApp::initMenuBar, &TApplication::initDeskTop),
          measure(aMeasure), count(aCount), report(aReport)
    {
        TDialog *d = new TDialog(TRect(15, 6, 65, 16), "Name");
        TInputLine *line = new TInputLine(TRect(3, 3, 45, 4), 60);
        d->insert(line);
        d->insert(new TLabel(TRect(2, 2, 20, 3), "~N~ame of the unit", line));
        d->insert(new TButton(TRect(13, 6, 23, 8), "O~K~", cmOK, bfDefault));
        d->insert(new TButton(TRect(26, 6, 36, 8), "Cancel", cmCancel, bfNormal));
        d->selectNext(False);
        deskTop->insert(d);
    }

    static TMenuBar *initMenuBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        // clang-format off
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~O~pen...", cmOK, kbF3, hcNoContext, "F3") +
                                   *new TMenuItem("~S~ave", cmOK, kbF2, hcNoContext, "F2") +
                                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X") +
                               *new TSubMenu("~E~dit", kbAltE) +
                                   *new TMenuItem("~C~opy", cmOK, kbNoKey) +
                               *new TSubMenu("~H~elp", kbAltH) +
                                   *new TMenuItem("~A~bout", cmOK, kbNoKey));
        // clang-format on
    }

    static TStatusLine *initStatusLine(TRect r)
    {
        r.a.y = r.b.y - 1;
        // clang-format off
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
                                      *new TStatusItem("~F10~ Menu", kbF10, cmMenu) +
                                      *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit));
        // clang-format on
    }

    void idle() override
    {
        TApplication::idle();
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
            TApplication::idle();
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

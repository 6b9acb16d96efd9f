#ifndef BENCH_TV_BENCH_APP_H
#define BENCH_TV_BENCH_APP_H

// The screen the framework's benches measure, the demo's kind: a menu bar,
// the desktop, a status line and, once opened, a dialog with an input line
// over them. It uses nothing but the classic framework, so that it builds
// against the framework of an earlier revision as well (screen_bench.sh).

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
#define Uses_TStatusDef
#define Uses_TStatusItem
#define Uses_TStatusLine
#define Uses_TSubMenu
#include <tvision/tv.h>

class BenchApp : public TApplication {
  public:
    BenchApp()
        : TProgInit(&BenchApp::initStatusLine, &BenchApp::initMenuBar, &TApplication::initDeskTop)
    {
    }

    static TMenuBar *initMenuBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        // clang-format off
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~O~pen...", cmOK, kbF3, hcNoContext, "F3") +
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

    // Opens the dialog on the desktop, the focus on its input line.
    TInputLine *openDialog()
    {
        TDialog *d = new TDialog(TRect(15, 6, 65, 16), "Name");
        TInputLine *line = new TInputLine(TRect(3, 3, 45, 4), 60);
        d->insert(line);
        d->insert(new TLabel(TRect(2, 2, 20, 3), "~N~ame of the unit", line));
        d->insert(new TButton(TRect(13, 6, 23, 8), "O~K~", cmOK, bfDefault));
        d->insert(new TButton(TRect(26, 6, 36, 8), "Cancel", cmCancel, bfNormal));
        d->selectNext(False);
        deskTop->insert(d);
        return line;
    }
};

#endif

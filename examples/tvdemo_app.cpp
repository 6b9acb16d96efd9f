// A small program for trying the framework by hand: a menu bar, a status
// line that follows the focused control, a dialog with every kind of
// control, a file dialog, the help window and the four kinds of message
// box.

#define Uses_TApplication
#define Uses_TButton
#define Uses_TCheckBoxes
#define Uses_TDialog
#define Uses_TFileDialog
#define Uses_THelpFile
#define Uses_THelpWindow
#define Uses_TPalette
#define Uses_fpstream
#define Uses_TInputLine
#define Uses_TKeys
#define Uses_TLabel
#define Uses_TMenuBar
#define Uses_TRadioButtons
#define Uses_TStaticText
#define Uses_TStatusLine
#define Uses_MsgBox
#include <tvision/tv.h>

#include "tvdemo_app.h"
#include "tvdemo_ctx.h"

#include <cstdio>
#include <cstring>

namespace {

// Turbo Vision leaves 100 to 255 to applications for commands that can be enabled and disabled, so
// new demo commands belong in that range.
const ushort cmControls = 100, cmWarning = 101, cmError = 102, cmInformation = 103, cmConfirm = 104,
             cmAbout = 105, cmOpenFile = 106;

// The dialog's data record: its controls' data in insertion order, with
// no padding between them (the name's buffer has an even length).
struct ControlsData {
    // Holds 21 characters and the terminating zero. The input line takes its limit from
    // sizeof(data.name), so the two stay in step, but an odd size such as 23 would put speed at
    // offset 24 while the dialog writes it at 23.
    char name[22];
    // The number of the chosen radio button: 0 slow, 1 normal, 2 fast.
    ushort speed;
    // One bit per check box: bit 0 is the beep, bit 1 the clock.
    ushort options;
};

class TDemoStatusLine : public TStatusLine {
  public:
    TDemoStatusLine(const TRect &r, TStatusDef &aDefs) : TStatusLine(r, aDefs) {}

    // A cluster reports its own help context plus the number of its current item, so hcSpeed + 1
    // (1011) is the hint for the second radio button. Contexts without a case give an empty hint.
    const char *hint(ushort ctx) override
    {
        switch (ctx) {
        case hcName: return "Type a name of up to 21 characters";
        case hcSpeed: return "Slow";
        case hcSpeed + 1: return "Normal";
        case hcSpeed + 2: return "Fast";
        case hcOptions: return "Make a sound";
        case hcOptions + 1: return "Show the clock";
        case hcOKButton: return "Keep the changes";
        case hcCancelButton: return "Forget the changes";
        default: return "";
        }
    }
};

class TDemoApp : public TApplication {
  public:
    TDemoApp()
        : TProgInit(&TDemoApp::initStatusLine, &TDemoApp::initMenuBar, &TDemoApp::initDeskTop)
    {
        memset(&data, 0, sizeof(data));
        strcpy(data.name, "KV4720");
        // Selects the second radio button, "Normal", the first time the dialog opens.
        data.speed = 1;
    }

    // Static because TProgInit takes it as a plain function pointer and calls it while the base is
    // being built, before data is set. Each item added with + joins the submenu most recently
    // added, so the order of the chain decides which menu an item appears in.
    static TMenuBar *initMenuBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        // clang-format off
        return new TMenuBar(
            r, *new TSubMenu("~\xF0~", kbAltSpace) +
                   *new TMenuItem("~A~bout", cmAbout, kbAltA, hcNoContext, "Alt-A") +
                   *new TSubMenu("~D~ialog", kbAltD) +
                   *new TMenuItem("~C~ontrols...", cmControls, kbF2, hcNoContext, "F2") +
                   *new TMenuItem("~O~pen File...", cmOpenFile, kbF3, hcNoContext, "F3") +
                   *new TMenuItem("~H~elp", cmHelp, kbF1, hcNoContext, "F1") +
                   newLine() + *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X") +
                   *new TSubMenu("~M~essages", kbAltM) +
                   *new TMenuItem("~W~arning", cmWarning, kbNoKey) +
                   *new TMenuItem("~E~rror", cmError, kbNoKey) +
                   *new TMenuItem("~I~nformation", cmInformation, kbNoKey) +
                   *new TMenuItem("~C~onfirmation", cmConfirm, kbNoKey));
        // clang-format on
    }

    // The first definition whose range holds the current help context wins. The dialog's range,
    // 1000 to 1099, therefore comes before the one for 0 to 0xFFFF, which would otherwise match
    // every context and hide it.
    static TStatusLine *initStatusLine(TRect r)
    {
        r.a.y = r.b.y - 1;
        // clang-format off
        return new TDemoStatusLine(
            r, *new TStatusDef(hcControls, hcControls + 99) +
                   *new TStatusItem("~Esc~ Cancel", kbEsc, cmCancel) +
                   *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
                   *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                   *new TStatusItem("~F2~ Controls", kbF2, cmControls) +
                   *new TStatusItem("~F10~ Menu", kbF10, cmMenu));
        // clang-format on
    }

    void handleEvent(TEvent &event) override
    {
        // The base goes first, so menus, windows and the standard commands get the event; a
        // command they have handled arrives below already cleared.
        TApplication::handleEvent(event);
        if (event.what != evCommand)
            return;
        switch (event.message.command) {
        case cmControls: controls(); break;
        case cmOpenFile: openFile(); break;
        case cmWarning: messageBox("\x03This is a warning.", mfWarning | mfOKButton); break;
        case cmError: messageBox("\x03Something went wrong.", mfError | mfOKButton); break;
        case cmInformation:
            // The text is split after \x03, the mark that centres a line, because F is a
            // hexadecimal digit: written together, "\x03F" would be read as the single character
            // 0x3F.
            messageBox("\x03"
                       "For your information:\nmessage boxes wrap and centre their text.",
                       mfInformation | mfOKButton);
            break;
        // The braces give r its own scope; without them the later case labels would jump past its
        // initialisation, which C++ rejects.
        case cmConfirm: {
            ushort r = messageBox("\x03Save the changes?", mfConfirmation | mfYesNoCancel);
            messageBox(mfInformation | mfOKButton, "\x03You chose %s.",
                       r == cmYes  ? "Yes"
                       : r == cmNo ? "No"
                                   : "Cancel");
            break;
        }
        case cmAbout:
            messageBox("\x03The framework's demo\n\x03of menus, dialogs and boxes.",
                       mfInformation | mfOKButton);
            break;
        // Returns without clearing, so a command not listed here remains available to the caller.
        default: return;
        }
        clearEvent(event);
    }

    // F1 anywhere opens the help window on the focused view's topic.
    void getEvent(TEvent &event) override
    {
        TApplication::getEvent(event);
        // Modal views fetch their events through the application, so help is caught here even
        // while a dialog is running. The help window is modal too and comes back through this
        // method; helpOpen keeps a second request from opening another window on top of it.
        if (event.what == evCommand && event.message.command == cmHelp && !helpOpen) {
            helpOpen = true;
            showHelp(getHelpCtx());
            helpOpen = false;
            clearEvent(event);
        }
    }

    // The standard palettes followed by the help window's eight colours.
    TPalette &getPalette() const override
    {
        // The palettes are static because a reference to them is returned. The length must cover
        // the standard entries and the eight appended ones, so adding a colour means raising it in
        // all three.
        static TPalette color(cpAppColor "\x37\x3F\x3A\x13\x13\x30\x3E\x1E", 71);
        static TPalette blackWhite(cpAppBlackWhite "\x07\x0F\x07\x70\x70\x07\x0F\x70", 71);
        static TPalette monochrome(cpAppMonochrome "\x07\x0F\x07\x70\x70\x07\x0F\x70", 71);
        static TPalette *const palettes[] = {&color, &blackWhite, &monochrome};
        // The array follows the order of the appPalette values: colour, black and white,
        // monochrome.
        return *palettes[appPalette];
    }

  private:
    void controls();
    void openFile();
    void showHelp(ushort context);

    bool helpOpen = false;

    // Outlives the dialog, so reopening it shows the values last accepted with OK.
    ControlsData data;
};

void TDemoApp::controls()
{
    TDialog *d = new TDialog(TRect(0, 0, 52, 17), "Controls");
    d->options |= ofCentered;
    d->helpCtx = hcControls;

    TInputLine *nameLine = new TInputLine(TRect(3, 3, 30, 4), sizeof(data.name));
    nameLine->helpCtx = hcName;
    // Insertion order sets both the Tab order and the layout of the record: name, then speed, then
    // options, as in ControlsData. Labels, static text and buttons carry no data and may stand
    // between them.
    d->insert(nameLine);
    d->insert(new TLabel(TRect(2, 2, 8, 3), "~N~ame", nameLine));

    // clang-format off
    TRadioButtons *speed = new TRadioButtons(
        TRect(3, 6, 20, 9), new TSItem("~S~low", new TSItem("N~o~rmal", new TSItem("~F~ast", nullptr))));
    // clang-format on
    speed->helpCtx = hcSpeed;
    d->insert(speed);
    d->insert(new TLabel(TRect(2, 5, 9, 6), "S~p~eed", speed));

    // clang-format off
    TCheckBoxes *boxes = new TCheckBoxes(
        TRect(23, 6, 48, 8), new TSItem("~B~eep", new TSItem("Show ~c~lock", nullptr)));
    // clang-format on
    boxes->helpCtx = hcOptions;
    d->insert(boxes);
    d->insert(new TLabel(TRect(22, 5, 31, 6), "~O~ptions", boxes));

    d->insert(new TStaticText(TRect(3, 10, 49, 12),
                              "\x03The status line below shows a hint for the "
                              "focused control."));

    TButton *ok = new TButton(TRect(13, 13, 23, 15), "O~K~", cmOK, bfDefault);
    ok->helpCtx = hcOKButton;
    d->insert(ok);
    TButton *cancel = new TButton(TRect(28, 13, 38, 15), "Cancel", cmCancel, bfNormal);
    cancel->helpCtx = hcCancelButton;
    d->insert(cancel);
    // Inserting leaves the last button current; moving on from it wraps round to the name line,
    // where the user starts.
    d->selectNext(False);

    // executeDialog loads the controls from data, copies them back unless the user cancels, and
    // destroys the dialog, so d must not be used afterwards. Speed 1 with options 3 is then
    // reported as "normal" and "beep clock".
    if (executeDialog(d, &data) != cmCancel) {
        static const char *const speeds[] = {"slow", "normal", "fast"};
        messageBox(mfInformation | mfOKButton, "Name: %s\nSpeed: %s\nOptions: %s%s", data.name,
                   data.speed < 3 ? speeds[data.speed] : "?", (data.options & 1) ? "beep " : "",
                   (data.options & 2) ? "clock" : "");
    }
}

void TDemoApp::openFile()
{
    // validView destroys a view that could not be set up and returns null, so there is nothing to
    // free on the early return.
    TView *v = validView(new TFileDialog("*.*", "Open a File", "~N~ame", fdOpenButton, 1));
    if (!v)
        return;
    TFileDialog *d = (TFileDialog *)v;
    // Run with execView and not executeDialog, because the chosen name has to be read from the
    // dialog before it is destroyed.
    if (deskTop->execView(d) != cmCancel) {
        char chosen[MAXPATH];
        d->getFileName(chosen);
        messageBox(mfInformation | mfOKButton, "You chose %s", chosen);
    }
    destroy(d);
}

void TDemoApp::showHelp(ushort context)
{
    THelpFile *file = new THelpFile(*new fpstream(TVDEMO_HELP, std::ios::in | std::ios::binary));
    if (!file->good()) {
        messageBox("Could not open help file", mfError | mfOKButton);
        delete file;  // closes the stream too
        return;
    }
    // If validView fails it destroys the window, and the file goes with it, so neither is deleted
    // here.
    TView *w = validView(new THelpWindow(file, context));  // the window owns the file
    if (w) {
        execView(w);
        destroy(w);
    }
}

}  // namespace

// The caller owns the application. TDemoApp is local to this source, so other code can create it
// only through this function.
TApplication *newDemoApp() { return new TDemoApp; }

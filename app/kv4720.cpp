#include "app/kv4720.h"

#define Uses_TKeys
#define Uses_TDeskTop
#define Uses_TDialog
#define Uses_TButton
#define Uses_TLabel
#define Uses_TRadioButtons
#define Uses_TSItem
#define Uses_TStaticText
#define Uses_TSubMenu
#define Uses_TMenuItem
#define Uses_TStatusItem
#define Uses_TStatusDef
#define Uses_MsgBox
#define Uses_TFileDialog
#define Uses_fpstream
#include <tvision/tv.h>
#include <tvision/help.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/about.h"
#include "app/datafile.h"
#include "app/help_location.h"
#include "app/observers.h"
#include "app/printout.h"
#include "app/screen_console.h"
#include "app/tv_adapter.h"
#include "dialogs/prg_cmds.h"
#include "dialogs/prg_dlgs.h"
#include "platform/printer.h"
#include "platform/safe_file.h"
#include "platform/shell.h"
#include "radio/radio.h"
#include "records/field_list.h"

namespace {

const char DefaultDataFile[] = "kv4720.dat";
const char DataFileWildcard[] = "*.DAT";
const ushort HelpWindowContext = 500;
const ushort FileHistory = 100;

void showError(const char *text) { messageBox(text, mfError | mfOKButton); }

void showConfirmation(const char *text) { messageBox(text, mfConfirmation | mfOKButton); }

// The lines `text` takes in a static text `width` columns wide, which
// breaks its lines between words, at each line end, and inside a word too
// long for a line.
int wrappedLines(const std::string &text, int width)
{
    int lines = 0;
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        ++lines;
        int used = 0;
        std::istringstream words(paragraph);
        for (std::string word; words >> word;) {
            int length = static_cast<int>(word.size());
            if (used > 0 && used + 1 + length <= width) {
                used += 1 + length;
                continue;
            }
            if (used > 0)
                ++lines;
            for (; length > width; length -= width)
                ++lines;
            used = length;
        }
    }
    return lines;
}

// An error box with `text` first, as the classic box shows it, and the
// cause of the failure on a line of its own below: wider than the classic
// box and as tall as the text needs, within the desktop.
void showErrorAndCause(const char *text, const std::string &cause)
{
    // A static text shows at most 255 characters.
    const size_t MostShown = 255;
    std::string shown = std::string(text) + "\n" + cause;
    if (shown.size() > MostShown)
        shown = shown.substr(0, MostShown - 3) + "...";
    const TPoint desk = TProgram::deskTop->size;
    const int width = std::max(40, std::min(int(desk.x) - 4, 72));
    // The text stands 3 columns from the left and 2 from the right, with 2
    // rows above it and 3 below for the button.
    const int height = std::max(9, std::min(int(desk.y), wrappedLines(shown, width - 5) + 5));
    TRect r(0, 0, width, height);
    r.move((desk.x - width) / 2, (desk.y - height) / 2);
    messageBoxRect(r, shown.c_str(), mfError | mfOKButton);
}

// A transfer's failure as it finds it, with its cause when there is one to
// tell. Keys typed while the transfer ran (the event loop did not) are
// dropped first, so that the box waits for a key pressed after it
// appeared.
void showTransferError(const char *text, const std::string &cause = "")
{
    discardPendingInput();
    if (cause.empty())
        showError(text);
    else
        showErrorAndCause(text, cause);
}

// Whether anything goes by that name, a dangling symbolic link included.
bool nameInUse(const char *name)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

ScreenConsole screenConsole;

// A radio operation tells of each failure where it finds it, in an error
// box. When a port failure lies behind it (a port that cannot be opened, a
// radio that never answered, a line that hung up), the first box that tells
// of the failure names its cause and cure too.
class ErrorBoxes : public radio::Observer {
  public:
    explicit ErrorBoxes(const radio::Port &aPort) : port(aPort) {}

    void error(const char *text, const radio::Result &sofar) override
    {
        showTransferError(text, untoldCause(sofar));
    }
    // The doctor's line for the cause of a failure, the first time; empty
    // after that, and for a failure that is no port's.
    std::string untoldCause(const radio::Result &result)
    {
        platform::PortDiagnosis d;
        if (told || !radio::diagnose(port, result, d))
            return "";
        told = true;
        return d.line();
    }

  private:
    radio::Port port;
    bool told = false;
};

// Everything that follows one radio operation of the menus: the error
// boxes, the trace that KV4720_TRACE names (when it can be appended to),
// and, on the row under the transfer's own texts, a bar with percent and
// time left for the whole operation.
class MenuTransfer {
  public:
    MenuTransfer(const char *what, ProgressPlan plan, const radio::Port &port)
        : errorBoxes(port), progress(std::move(plan), steadySeconds),
          follower(progress, [this] { draw(); })
    {
        tee.add(&errorBoxes);
        if (!progress.plan().phases.empty())
            tee.add(&follower);
        const char *traceFile = std::getenv("KV4720_TRACE");
        if (traceFile && *traceFile)
            trace = TraceWriter::open(traceFile);
        if (trace) {
            trace->note(std::string("Program / ") + what);
            tee.add(trace.get());
        }
    }

    radio::Observer *observer() { return &tee; }

    // The operation's closing box: on failure `failure`, with the cause if
    // no box has told it yet; on success `success` (nullptr: none).
    void close(const radio::Result &result, const char *failure, const char *success)
    {
        discardPendingInput();  // keys typed meanwhile
        if (!result.ok())
            showTransferError(failure, errorBoxes.untoldCause(result));
        else if (success)
            showConfirmation(success);
    }

  private:
    void draw()
    {
        std::string bar = progressBar(progress.fraction(), progress.secondsLeft(), BarWidth);
        if (bar == shown)
            return;
        shown = bar;
        platform::console().gotoXY(BarColumn, BarRow);
        platform::console().write(bar.c_str());
    }

    static const int BarColumn = 25, BarRow = 13, BarWidth = 40;
    ErrorBoxes errorBoxes;
    TransferProgress progress;
    ProgressFollower follower;
    std::unique_ptr<TraceWriter> trace;
    ObserverTee tee;
    std::string shown;
};

}  // namespace

TMyApp::TMyApp()
    : TProgInit(&TMyApp::initStatusLine, &TMyApp::initMenuBar, &TMyApp::initDeskTop), Port(2),
      DataSaved(True)
{
    // A transfer writes its progress straight onto the screen.
    platform::setConsole(&screenConsole);

    FileName[0] = '\0';
    newFile();
    loadFile(FileName);
    readParameters();
    radio::probePort(radio::Port::com(Port));
}

TMyApp::~TMyApp()
{
    saveFile(DefaultDataFile);
    saveParameters();
    platform::setConsole(nullptr);
}

// The tables read best laid out as the menus and the status line are.
// clang-format off
TStatusLine *TMyApp::initStatusLine(TRect r)
{
    r.a.y = r.b.y - 1;
    return new TStatusLine(r,
        *new TStatusDef(0, 99) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
            *new TStatusItem("~F10~ Menu", kbF10, cmMenu) +
        *new TStatusDef(100, 124) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
            *new TStatusItem("~F10~ Menu", kbF10, cmMenu) +
        *new TStatusDef(125, 149) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
            *new TStatusItem("~F3~ Clear", kbF3, cmClear) +
            *new TStatusItem("~F4~ Copy", kbF4, cmCopy) +
            *new TStatusItem("~F7~ GoTo", kbF7, cmGoTo) +
            *new TStatusItem("~PgUp~ Last", kbPgUp, cmPgUp) +
            *new TStatusItem("~PgDn~ Next", kbPgDn, cmPgDn) +
        *new TStatusDef(150, 174) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
            *new TStatusItem("~F3~ Clear", kbF3, cmClear) +
            *new TStatusItem("~F4~ Copy", kbF4, cmCopy) +
            *new TStatusItem("~F7~ GoTo", kbF7, cmGoTo) +
            *new TStatusItem("~PgUp~ Last", kbPgUp, cmPgUp) +
            *new TStatusItem("~PgDn~ Next", kbPgDn, cmPgDn) +
        *new TStatusDef(175, 199) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
        *new TStatusDef(500, 999) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
        *new TStatusDef(1000, 65535) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
            *new TStatusItem("~F10~ Menu", kbF10, cmMenu));
}

TMenuBar *TMyApp::initMenuBar(TRect r)
{
    r.b.y = r.a.y + 1;
    return new TMenuBar(r,
        *new TSubMenu("~\xF0~", kbAltSpace, hcSystem) +
            *new TMenuItem("~P~age Eject", cmMyEject, kbAltN, hcSEject, "Alt-N") +
            *new TMenuItem("~D~OS Shell", cmShell, kbNoKey, hcSShell) +
            newLine() +
            *new TMenuItem("~S~etup", cmSetupDialog, kbNoKey, hcSSetup) +
            newLine() +
            *new TMenuItem("~A~bout", cmMyAbout, kbAltA, hcSAbout, "Alt-A") +
        *new TSubMenu("~F~ile", kbAltF, hcFile) +
            *new TMenuItem("~N~ew", cmMyNew, kbNoKey, hcFNew) +
            *new TMenuItem("~O~pen", cmMyOpen, kbNoKey, hcFOpen) +
            *new TMenuItem("~S~ave", cmMySave, kbNoKey, hcFSave) +
            *new TMenuItem("Save ~A~s", cmMySaveAs, kbNoKey, hcFSaveAs) +
            newLine() +
            *new TMenuItem("~P~rint", cmPrint, kbNoKey, hcFPrint) +
            newLine() +
            *new TMenuItem("~Q~uit", cmQuit, kbAltX, hcFQuit, "Alt-X") +
        *new TSubMenu("~E~dit", kbAltE, hcEdit) +
            *new TMenuItem("~F~eatures", cmFeaturesDialog, kbAltG, hcEFeatures, "Alt-G") +
            *new TMenuItem("~S~ystem", cmSystemDialog, kbAltS, hcESystem, "Alt-S") +
            *new TMenuItem("~C~all", cmCallDialog, kbAltC, hcECall, "Alt-C") +
        *new TSubMenu("~P~rogram", kbAltP, hcProgram) +
            *new TMenuItem("~W~rite", cmMyWrite, kbNoKey, hcPWrite) +
            *new TMenuItem("~R~ead", cmMyLoad, kbNoKey, hcPRead) +
            *new TMenuItem("~V~erify", cmMyVerify, kbNoKey, hcPVerify));
}
// clang-format on

void TMyApp::handleEvent(TEvent &event)
{
    TProgram::handleEvent(event);
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmMyOpen: openFile(); break;
    case cmMySave: saveFile(FileName); break;
    case cmMySaveAs: saveAsFile(); break;
    case cmMyWrite: writeRadio(); break;
    case cmMyLoad: loadRadio(); break;
    case cmMyAbout: myAboutBox(); break;
    case cmFeaturesDialog: featureDialog(); break;
    case cmSystemDialog: systemDialog(); break;
    case cmCallDialog: callDialog(); break;
    case cmMyEject: {
        // ESC E resets a PCL printer, which ejects a partly printed page.
        // Nothing is reported, whether or not the printer answers.
        platform::Printer printer;
        if (printer.open())
            printer.stream() << "\x1B"
                                "E";
        printer.close();
        break;
    }
    case cmMyNew: newFile(); break;
    case cmLoadFile: loadFile(FileName); break;
    case cmSetupDialog: setupDialog(); break;
    case cmTestModeOn: testMode(True); break;
    case cmTestModeOff: testMode(False); break;
    case cmShell: shell(); break;
    case cmPrint: print(); break;
    case cmMyVerify: verifyRadio(); break;
    default: return;
    }
    clearEvent(event);
}

void TMyApp::getEvent(TEvent &event)
{
    static Boolean helpInUse = False;

    TProgram::getEvent(event);
    if (event.what == evMouseDown && event.mouse.buttons != mbLeftButton)
        event.what = evNothing;
    if (event.what != evCommand || event.message.command != cmHelp || helpInUse)
        return;

    helpInUse = True;
    // Only a regular file is opened: a FIFO would wait for a writer.
    std::string helpName = helpFilePath();
    THelpFile *helpFile = nullptr;
    if (!helpName.empty())  // the help file owns the stream
        helpFile = new THelpFile(*new fpstream(helpName.c_str(), std::ios::in | std::ios::binary));
    if (!helpFile || !helpFileUsable(*helpFile)) {
        // A missing file and one that is not a help file are told alike.
        showError("Could not open help file");
        delete helpFile;
    } else {
        THelpWindow *w = new THelpWindow(helpFile, getHelpCtx());
        w->helpCtx = HelpWindowContext;
        if (validView(w) != nullptr) {
            execView(w);
            destroy(w);
        } else {
            char text[40];
            std::snprintf(text, sizeof text, "Help Context = %u", getHelpCtx());
            showError(text);
        }
        clearEvent(event);
    }
    helpInUse = False;
}

TPalette &TMyApp::getPalette() const
{
    // The framework's application palettes, each followed by the eight
    // colours of the help window.
    static TPalette newcolor("\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x00\x37"
                             "\x3F\x3A\x13\x13\x3E\x21\x00\x70\x7F\x7A\x13\x13\x70\x7F\x00\x70"
                             "\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30\x3F"
                             "\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x00\x00\x37"
                             "\x3F\x3A\x13\x13\x30\x3E\x1E",
                             71);
    static TPalette newblackwhite("\x70\x70\x78\x7F\x07\x07\x0F\x07\x0F\x07\x70\x70\x07\x70\x00\x07"
                                  "\x0F\x07\x70\x70\x07\x70\x00\x70\x7F\x7F\x70\x07\x70\x07\x00\x70"
                                  "\x7F\x7F\x70\x07\x70\x70\x7F\x7F\x07\x0F\x0F\x78\x0F\x78\x07\x0F"
                                  "\x0F\x0F\x70\x0F\x07\x70\x70\x70\x07\x70\x0F\x07\x07\x00\x00\x07"
                                  "\x0F\x07\x70\x70\x07\x0F\x70",
                                  71);
    static TPalette newmonochrome("\x70\x07\x07\x0F\x70\x70\x70\x07\x0F\x07\x70\x70\x07\x70\x00\x07"
                                  "\x0F\x07\x70\x70\x07\x70\x00\x70\x70\x70\x07\x07\x70\x07\x00\x70"
                                  "\x70\x70\x07\x07\x70\x70\x70\x0F\x07\x07\x0F\x70\x0F\x70\x07\x0F"
                                  "\x0F\x07\x70\x07\x07\x70\x07\x07\x07\x70\x0F\x07\x07\x00\x00\x07"
                                  "\x0F\x07\x70\x70\x07\x0F\x70",
                                  71);
    static TPalette *palettes[] = {&newcolor, &newblackwhite, &newmonochrome};
    return *palettes[appPalette];
}

void TMyApp::idle() { TProgram::idle(); }

void TMyApp::outOfMemory() { showError("Not enough memory available to complete operation."); }

// ---- Configuration and data files ----

Boolean TMyApp::readParameters() { return readConfiguredPort(Port) ? False : True; }

// Saved as the data file is, so that a failed write keeps the old port.
Boolean TMyApp::saveParameters()
{
    std::string text = std::to_string(Port) + "\r\n";
    return platform::replaceRegularFile(ConfigFile, text) ? False : True;
}

void TMyApp::setFileName(const char *aFileName)
{
    // Names longer than the member holds are cut, as the record's size is
    // fixed.
    size_t n = std::strlen(aFileName);
    if (n >= sizeof FileName)
        n = sizeof FileName - 1;
    std::memcpy(FileName, aFileName, n);
    FileName[n] = '\0';
}

void TMyApp::init_data()
{
    if (!DataSaved) {
        ushort answer =
            messageBox("Discard unsaved data?", mfConfirmation | mfYesButton | mfNoButton);
        if (answer == cmNo || answer == cmCancel)
            return;
    }
    DataSaved = True;
    setFileName(DefaultDataFile);
    FeatureData.init();
    for (int i = 0; i < SystemCount; ++i) {
        SystemData[i].init();
        CallData[i].init();
    }
}

void TMyApp::newFile() { init_data(); }

// Open and Save As alike: a file dialog for "*.DAT". Unless it is
// cancelled, the full name chosen is put into chosen (MAXPATH characters)
// and the result is true.
bool TMyApp::fileDialog(const char *title, ushort option, ushort aHelpCtx, char *chosen)
{
    TFileDialog *d = (TFileDialog *)validView(
        new TFileDialog(DataFileWildcard, title, "~N~ame", option, FileHistory));
    if (!d)
        return false;
    d->helpCtx = aHelpCtx;
    bool confirmed = deskTop->execView(d) != cmCancel;
    if (confirmed)
        d->getFileName(chosen);
    destroy(d);
    return confirmed;
}

void TMyApp::openFile()
{
    char chosen[MAXPATH];
    if (!fileDialog("Open a File", fdOpenButton, hcFOFileOpenDBox, chosen))
        return;
    setFileName(chosen);
    loadFile(FileName);
}

// A file of the chosen name is replaced only when the dealer says so; No
// keeps everything as it was, the file name included.
void TMyApp::saveAsFile()
{
    char chosen[MAXPATH];
    if (!fileDialog("Save File As", fdOKButton, hcFSaFileSaveAsDBox, chosen))
        return;
    if (nameInUse(chosen)) {
        std::string question = std::string(chosen) + " already exists. Replace it?";
        if (messageBox(question.c_str(), mfConfirmation | mfYesButton | mfNoButton) != cmYes)
            return;
    }
    setFileName(chosen);
    saveFile(FileName);
}

void TMyApp::saveFile(const char *aFileName)
{
    if (!writeDataSet(aFileName, FeatureData, SystemData, CallData)) {
        std::string text = std::string("Unable to save data to file ") + aFileName + ".";
        showError(text.c_str());
        return;
    }
    DataSaved = True;
}

void TMyApp::loadFile(const char *aFileName)
{
    if (!readDataSet(aFileName, FeatureData, SystemData, CallData)) {
        std::string text = std::string("Unable to load file ") + aFileName + ".";
        showError(text.c_str());
        init_data();
    }
    DataSaved = True;
}

// ---- The radio ----

void TMyApp::writeRadio()
{
    radio_map image;
    radio::buildImage(image, FeatureData, SystemData, CallData);
    const radio::Port port = radio::Port::com(Port);
    MenuTransfer transfer("Write", ProgressPlan::write(false), port);
    radio::Result r = radio::writeImage(port, image, transfer.observer());
    transfer.close(r, "Verification error.", "Finish writing data from the radio.");
}

void TMyApp::loadRadio()
{
    radio_map image;
    const radio::Port port = radio::Port::com(Port);
    MenuTransfer transfer("Read", ProgressPlan::read(), port);
    radio::Result r = radio::readImage(port, image, transfer.observer());
    transfer.close(r, "Unable to load data from the radio.", "Finish reading data from the radio.");
    if (!r.ok())
        return;
    radio::takeApart(image, FeatureData, SystemData, CallData);
    // The records now match no file: New and a failed Open must ask first.
    DataSaved = False;
}

void TMyApp::verifyRadio()
{
    radio_map image;
    radio::buildImage(image, FeatureData, SystemData, CallData);
    const radio::Port port = radio::Port::com(Port);
    MenuTransfer transfer("Verify", ProgressPlan::verify(), port);
    radio::Result r = radio::verifyImage(port, image, transfer.observer());
    transfer.close(r, "There are some difference.", "There is no difference.");
}

void TMyApp::testMode(Boolean on)
{
    const radio::Port port = radio::Port::com(Port);
    MenuTransfer transfer(on ? "test mode on" : "test mode off", ProgressPlan(), port);
    radio::Result r = radio::switchTestMode(port, on != False, transfer.observer());
    transfer.close(r, "Unable to access the radio.", nullptr);
}

void TMyApp::setupDialog()
{
    TDialog *d = new TDialog(TRect(0, 0, 26, 9), "Setup");
    // clang-format off
    TRadioButtons *ports = new TRadioButtons(TRect(2, 3, 24, 5),
        new TSItem("Com~1~:", new TSItem("Com~2~:",
        new TSItem("Com~3~:", new TSItem("Com~4~:", nullptr)))));
    // clang-format on
    ports->helpCtx = hcCommPort1;
    d->insert(ports);
    d->insert(new TLabel(TRect(2, 2, 15, 3), "~S~erial Port", ports));
    TButton *ok = new TButton(TRect(3, 6, 13, 8), "O~K~", cmOK, bfDefault);
    ok->helpCtx = hcCommPort1;
    d->insert(ok);
    TButton *cancel = new TButton(TRect(14, 6, 24, 8), "Cancel", cmCancel, bfNormal);
    cancel->helpCtx = hcCommPort1;
    d->insert(cancel);
    // The dialog opens on the port buttons, so that the arrow keys choose a
    // port at once and Enter confirms it with OK.
    d->selectNext(False);

    d = (TDialog *)validView(d);
    if (!d)
        return;
    ushort value = ushort(Port - 1);
    d->setData(&value);
    d->options |= ofCentered;
    d->setState(sfShadow, False);
    d->helpCtx = hcESDialog;
    if (deskTop->execView(d) == cmOK) {
        d->getData(&value);
        Port = short(value + 1);
        radio::probePort(radio::Port::com(Port));
    }
    destroy(d);
}

// ---- Printer, About, shell ----

void TMyApp::print()
{
    platform::Printer printer;
    if (!printer.open()) {
        showError("Unable to access the printer.");
        printer.close();
        return;
    }
    printReport(printer.stream(), FeatureData, SystemData, CallData, true);
    if (printer.close() & platform::PrinterCommandFailed)
        showError("Unable to access the printer.");
}

void TMyApp::myAboutBox()
{
    TDialog *d = new TDialog(TRect(0, 0, 50, 12), "About");
    // A static text takes two newlines in a row as one line break, so the
    // five empty rows between title and version take twelve.
    std::string text =
        std::string("\x03") + ProgramTitle + std::string(12, '\n') + "\x03" + VersionLine;
    d->insert(new TStaticText(TRect(2, 2, 46, 9), text.c_str()));
    TButton *ok = new TButton(TRect(20, 9, 30, 11), "O~K~", cmOK, bfDefault);
    ok->helpCtx = hcOK;
    d->insert(ok);
    d = (TDialog *)validView(d);
    if (!d)
        return;
    d->options |= ofCentered;
    d->helpCtx = hcAboutDialog;
    deskTop->execView(d);
    destroy(d);
}

void TMyApp::shell()
{
    suspend();
    platform::clearScreen();
    std::fputs("Type EXIT to return...", stdout);
    std::fflush(stdout);
    platform::runInterpreter();
    resume();
    redraw();
}

// ---- The editors ----

namespace {

// Whether the system and call records differ in anything an editor shows:
// every field the data file holds, names up to their terminator.
bool recordsDiffer(const systemData *systems, const systemData *oldSystems, const callData *calls,
                   const callData *oldCalls)
{
    for (int i = 0; i < SystemCount; ++i) {
        if (fieldsDiffer(systems[i], oldSystems[i], fieldSet::stored))
            return true;
    }
    for (int i = 0; i < CallCount; ++i) {
        if (fieldsDiffer(calls[i], oldCalls[i], fieldSet::stored))
            return true;
    }
    return false;
}

}  // namespace

// Every editor runs alike: checked by validView, loaded from rec when it
// exchanges one, without shadow, under its help context, modal on the
// desktop. OK marks the data unsaved (whether or not a value changed) and
// reads rec back. Cancel keeps DataSaved unless records changed all the
// same: the system and call editors store each page the user leaves and
// clear records at once, and New must still ask before it drops those.
void TMyApp::runEditor(TDialog *editor, ushort aHelpCtx, void *rec)
{
    TDialog *d = (TDialog *)validView(editor);
    if (!d)
        return;
    if (rec)
        d->setData(rec);
    d->setState(sfShadow, False);
    d->helpCtx = aHelpCtx;
    std::vector<systemData> systems(SystemData, SystemData + SystemCount);
    std::vector<callData> calls(CallData, CallData + CallCount);
    if (deskTop->execView(d) == cmOK) {
        DataSaved = False;
        if (rec)
            d->getData(rec);
    } else if (recordsDiffer(SystemData, systems.data(), CallData, calls.data()))
        DataSaved = False;
    destroy(d);
}

void TMyApp::featureDialog() { runEditor(new TFeatureDialog(), hcEFDialog, &FeatureData); }

// The system and call editors change the records in place, page by page.
void TMyApp::systemDialog() { runEditor(new TSystemDialog(SystemData), hcESDialog, nullptr); }

void TMyApp::callDialog() { runEditor(new TCallDialog(CallData), hcECDialog, nullptr); }

/*
 * Builds the modal dialogs that edit stored records, and the small prompts that ask for a record
 * number. Data goes from a record through its field list into a packed byte buffer and on to the
 * controls, and back the same way, so the order in which controls are inserted has to match the
 * field list. The paged dialogs share one engine that keeps a current index, stores the visible
 * page before moving on, and asks the derived class for the record's address and the prompts.
 * Edits land in the array the caller handed in, page by page, rather than all at once on OK. Keys
 * and OK are checked before the framework's own dialog handling sees them.
 */
#define Uses_TDialog
#define Uses_TFrame
#define Uses_TButton
#define Uses_TLabel
#define Uses_TStaticText
#define Uses_TInputLine
#define Uses_TRadioButtons
#define Uses_TCheckBoxes
#define Uses_TSItem
#define Uses_TProgram
#define Uses_TDeskTop
#define Uses_TKeys
#define Uses_MsgBox
#include <tvision/tv.h>

#include "dialogs/prg_dlgs.h"

#include "dialogs/prg_cmds.h"
#include "fields/tinptdec.h"
#include "records/field_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Inserts a control with its help context.
template <class View> View *add(TGroup *g, View *v, ushort context)
{
    v->helpCtx = context;
    // A group hands out its data in insertion order, each control taking the next dataSize()
    // bytes. Moving an add() call therefore shifts the fields behind it in the packed record, as
    // well as changing the Tab order. Labels, static texts and buttons take no bytes and can go
    // anywhere between.
    g->insert(v);
    return v;
}

void addLabel(TGroup *g, const TRect &r, const char *text, TView *link)
{
    // The linked control must exist already, since the label keeps its pointer to focus it when
    // the label's hot key is pressed.
    g->insert(new TLabel(r, text, link));
}

// OK and Cancel, 10 by 2, three rows above the bottom edge, 24 and 13
// columns left of the right edge.
void addOkCancel(TDialog *d, ushort okContext, ushort cancelContext)
{
    // For a dialog 73 wide and 17 high, OK covers columns 49 to 58 and Cancel 60 to 69, both on
    // rows 14 and 15.
    int w = d->size.x, h = d->size.y;
    add(d, new TButton(TRect(w - 24, h - 3, w - 14, h - 1), "O~K~", cmOK, bfDefault), okContext);
    add(d, new TButton(TRect(w - 13, h - 3, w - 3, h - 1), "Cancel", cmCancel, bfNormal),
        cancelContext);
}

// Tab and Enter leave the focused control only while every control is
// valid (an out-of-range field says so itself). Enter then moves on like
// Tab, except on the OK and Cancel buttons, where it presses the button.
// Returns False when the key is refused.
Boolean enterAsTab(TDialog &d, TEvent &event, ushort okContext, ushort cancelContext)
{
    // Only this copy is translated; the event keeps its own key code unless it is rewritten as Tab
    // below.
    ushort key = ctrlToArrow(event.keyDown.keyCode);
    if (key != kbTab && key != kbEnter)
        return True;
    // cmQuit stands for "may the user leave". It is neither cmCancel nor cmValid, the two commands
    // that TSystemDialog::valid lets past its base channel test, so that test runs here as well.
    if (!d.valid(cmQuit))
        return False;
    // The focused button is recognised by its help context alone, so no other control in the
    // dialog may use the contexts given to OK and Cancel.
    ushort context = d.getHelpCtx();
    if (context != okContext && context != cancelContext)
        event.keyDown.keyCode = kbTab;
    return True;
}

// The editors' data records hold their record's stored fields packed, as
// the field list lays them out; these move a record into the controls and
// back. The controls write every byte of the data record.
void setPacked(TDialog &d, const fieldList &fields, const void *record)
{
    // pack() works to the field list's size and the controls to dataSize(), so the buffer takes
    // the larger of the two and neither side runs past its end. It starts zeroed, so bytes that
    // pack() does not write reach the controls as 0.
    std::vector<unsigned char> bytes(std::size_t(std::max<int>(fields.fileSize(), d.dataSize())));
    fields.pack(record, bytes.data());
    // The qualified call is needed: the dialogs override setData to call this function, and a
    // virtual call would recurse without end.
    d.TDialog::setData(bytes.data());
}

void getPacked(TDialog &d, const fieldList &fields, void *record)
{
    std::vector<unsigned char> bytes(std::size_t(std::max<int>(fields.fileSize(), d.dataSize())));
    // Qualified for the same reason as in setPacked: the override leads back here.
    d.TDialog::getData(bytes.data());
    fields.unpack(bytes.data(), record);
}

}  // namespace

// ---- TFeatureDialog ------------------------------------------------------

const char *const TFeatureDialog::name = "TFeatureDialog";

TFeatureDialog::TFeatureDialog()
    : TWindowInit(&TDialog::initFrame), TDialog(TRect(1, 0, 74, 17), "Radio Features")
{
    options |= ofCentered;

    // The limit of 80 counts the terminating null, so the field holds 79 characters and takes 80
    // bytes of the packed record.
    TView *comments = add(this, new TInputLine(TRect(13, 2, 70, 3), 80), hcComments);
    addLabel(this, TRect(2, 2, 13, 3), "~C~omments:", comments);

    // clang-format off
    TView *delay = add(this,
                       new TRadioButtons(TRect(2, 5, 25, 9),
                                         new TSItem("1 sec", new TSItem("2 sec",
                                         new TSItem("4 sec", new TSItem("8 sec",
                                         new TSItem("12 sec", new TSItem("16 sec",
                                         new TSItem("20 sec", new TSItem("30 sec", nullptr))))))))),
                       hcDOD_1);
    // clang-format on
    addLabel(this, TRect(2, 4, 18, 5), "~D~rop Out Delay", delay);

    // clang-format off
    TView *features = add(this,
                          new TCheckBoxes(TRect(27, 5, 47, 9),
                                          new TSItem("Test Mode", new TSItem("Connect Tone", nullptr))),
                          hcSFTest_Mode);
    // clang-format on
    addLabel(this, TRect(27, 4, 37, 5), "~F~eatures", features);

    TView *queue =
        add(this, new TInputNum(TRect(56, 11, 63, 12), 5, 0, 15), hcAdaptiveScanQueueSize);
    addLabel(this, TRect(29, 11, 56, 12), "~A~daptive Scan Queue Size:", queue);

    addOkCancel(this, hcFeaturesOK, hcFeaturesCancel);
    // Moves the focus round to the control inserted first, the comments line, so it has to come
    // after the last insertion.
    selectNext(False);
}

void TFeatureDialog::handleEvent(TEvent &event)
{
    if ((state & sfSelected) && event.what == evKeyDown &&
        !enterAsTab(*this, event, hcFeaturesOK, hcFeaturesCancel)) {
        // A refused key is consumed here; passed on, Tab would still move the focus and Enter
        // would still press the default button.
        clearEvent(event);
        return;
    }
    TDialog::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmClear) {
        clearEvent(event);
        // The defaults go into the controls only. The caller's record changes when getData is next
        // called on it.
        featureData defaults;
        setData(&defaults);
        redraw();
    }
}

void TFeatureDialog::getData(void *rec) { getPacked(*this, featureData::fields(), rec); }

void TFeatureDialog::setData(void *rec) { setPacked(*this, featureData::fields(), rec); }

// Used when a dialog is read from a stream: the object starts without controls.
TStreamable *TFeatureDialog::build() { return new TFeatureDialog(streamableInit); }

// ---- TRecordPages --------------------------------------------------------

TRecordPages::TRecordPages(const TRect &bounds, const char *titlePrefix, ushort okContext,
                           ushort cancelContext, int count, const fieldList &fields)
    : TWindowInit(&TDialog::initFrame), TDialog(bounds, nullptr), index(0), prefix(titlePrefix),
      okCtx(okContext), cancelCtx(cancelContext), pages(count), recordFields(&fields)
{
}

// The stream constructor sets neutral values. One page rather than none keeps the remainder in
// turnPage defined.
TRecordPages::TRecordPages(StreamableInit, const fieldList &fields)
    : TWindowInit(nullptr), TDialog(streamableInit), index(0), prefix(""), okCtx(0), cancelCtx(0),
      pages(1), recordFields(&fields)
{
}

void TRecordPages::getData(void *rec) { getPacked(*this, *recordFields, rec); }

void TRecordPages::setData(void *rec) { setPacked(*this, *recordFields, rec); }

void TRecordPages::loadData()
{
    // Shows the record at index and drops whatever the controls held, so a caller that wants to
    // keep the edits must run storePage first. Index 0 of the system dialog gives the title
    // "System 1".
    char text[32];
    std::snprintf(text, sizeof text, "%s %d", prefix, index + 1);
    // The window owns its title as a heap string, so the old one is freed before the new copy
    // takes its place.
    delete[] title;
    title = newStr(text);
    if (frame)
        frame->drawView();
    setData(record(index));
    drawView();
}

Boolean TRecordPages::storePage()
{
    // Nothing is written while a control or the derived class's own check objects, so the record
    // keeps its last valid contents.
    if (!valid(cmQuit))
        return False;
    getData(record(index));
    return True;
}

void TRecordPages::turnPage(int step)
{
    if (storePage()) {
        // Adding pages keeps the dividend from going negative, which would give a negative
        // remainder. With 50 pages, a step of -1 from index 0 gives 49, and a step of 1 from index
        // 49 gives 0.
        index = std::int16_t((index + step + pages) % pages);
        loadData();
    }
}

void TRecordPages::goTo()
{
    // The page is stored before the prompt opens, so its edits stay in the array even if the
    // prompt is cancelled.
    if (storePage()) {
        std::int32_t n = askGoto();
        // A cancelled prompt returns 0 and fails this test. The upper bound is checked too,
        // because the prompt's own limit of 50 is independent of pages.
        if (n >= 1 && n <= pages) {
            index = std::int16_t(n - 1);
            loadData();
        }
    }
}

void TRecordPages::copy()
{
    std::int32_t n = askCopy();
    // Copying a page onto itself is skipped, as it would replace unsaved edits with the stored
    // record. Numbers are 1-based: on index 2, the answer 3 does nothing.
    if (n >= 1 && n <= pages && n != index + 1) {
        // Fills the controls only; the current record takes the copy when the page is next stored.
        setData(record(n - 1));
        drawView();
    }
}

void TRecordPages::clear()
{
    // Unlike copy(), this changes the record in the array at once and then reloads the page from
    // it.
    recordFields->init(record(index));
    loadData();
}

void TRecordPages::handleEvent(TEvent &event)
{
    if (event.what == evKeyDown) {
        if (!enterAsTab(*this, event, okCtx, cancelCtx)) {
            // Lets the derived class explain the refusal, since valid() may have failed without a
            // message.
            refused();
            clearEvent(event);
            return;
        }
    } else if (event.what == evCommand && event.message.command == cmOK) {
        // An invalid page has said why (a field's range, the base channel);
        // the dialog stays open without asking its controls a second time.
        if (!storePage()) {
            refused();
            clearEvent(event);
            return;
        }
    }

    // On cmOK the modal dialog ends in here, so the page has to be stored by this point.
    TDialog::handleEvent(event);

    // An event that a control or the dialog used has been cleared to evNothing by now, so a key
    // consumed by a field does not turn the page as well.
    if (event.what == evKeyDown) {
        switch (ctrlToArrow(event.keyDown.keyCode)) {
        case kbPgUp:
        case kbGrayMinus:
            turnPage(-1);
            clearEvent(event);
            break;
        case kbGrayPlus:
        case kbPgDn:
            turnPage(1);
            clearEvent(event);
            break;
        }
    } else if (event.what == evCommand) {
        switch (event.message.command) {
        case cmCopy: copy(); break;
        case cmClear: clear(); break;
        case cmGoTo: goTo(); break;
        case cmPgUp: turnPage(-1); break;
        case cmPgDn: turnPage(1); break;
        // An unknown command returns uncleared, so that other views can still handle it.
        default: return;
        }
        clearEvent(event);
    }
}

// ---- TSystemDialog -------------------------------------------------------

namespace {

// Taken from the array itself, so the rows built, the saved field pointers and the base channel
// checks share one bound.
const int channelCount = sizeof(systemData::channels) / sizeof(systemData::channels[0]);

}  // namespace

const char *const TSystemDialog::name = "TSystemDialog";

TSystemDialog::TSystemDialog(systemData *anAry)
    : TWindowInit(&TDialog::initFrame),
      TRecordPages(TRect(1, 1, 77, 22), "System", hcSystemOK, hcSystemCancel, SystemCount,
                   systemData::fields()),
      dataAry(anAry)
{
    TInputNum *area = add(this, new TInputNum(TRect(8, 1, 12, 2), 2, 0, 1), hcArea);
    area->options &= ~ofZeroAsBlank;
    addLabel(this, TRect(1, 1, 8, 2), "~A~rea:", area);

    baseField = add(this, new TInputNum(TRect(20, 1, 25, 2), 3, 0, 20), hcBase);
    addLabel(this, TRect(13, 1, 20, 2), "~B~ase:", baseField);

    // clang-format off
    TView *offset = add(this, new TCheckBoxes(TRect(36, 1, 71, 2), new TSItem("-12.5kHz Offset", nullptr)),
                        hcSOOffset);
    // clang-format on
    addLabel(this, TRect(26, 1, 36, 2), "~O~ptions", offset);

    insert(new TStaticText(TRect(2, 3, 42, 4), "Rptr Channel Phone  Rptr Channel Phone"));

    for (int n = 1; n <= channelCount; ++n) {
        // Channels stand in two columns of ten: n = 12 gives y = 4 + 11 % 10 = 5 and dx = 20, the
        // second row of the right column.
        int y = 4 + (n - 1) % 10;
        int dx = n <= 10 ? 0 : 20;
        char repeater[4];
        std::snprintf(repeater, sizeof repeater, "%2d", n);
        insert(new TStaticText(TRect(3 + dx, y, 6 + dx, y + 1), repeater));
        // Kept so that validateBase can put the focus on the channel that needs a number.
        systemField[n - 1] =
            add(this, new TInputNum(TRect(8 + dx, y, 14 + dx, y + 1), 4, 0, 760), hcRSNO);
        add(this, new TInputYN(TRect(16 + dx, y, 20 + dx, y + 1)), hcRIC);
    }

    TView *inhibit = add(this, new TInputNum(TRect(43, 4, 49, 5), 4, 0, 250), hcTxInhibit1);
    addLabel(this, TRect(43, 3, 58, 4), "Tx ~I~nhibit", inhibit);
    insert(new TStaticText(TRect(50, 4, 51, 5), "-"));
    add(this, new TInputNum(TRect(52, 4, 58, 5), 4, 0, 250), hcTxInhibit2);

    // clang-format off
    TView *ricTot = add(this,
                        new TRadioButtons(TRect(43, 7, 54, 11),
                                          new TSItem("15 min", new TSItem("30 min",
                                          new TSItem("60 min", new TSItem("None  ", nullptr))))),
                        hcRIC_TOT);
    // clang-format on
    addLabel(this, TRect(43, 6, 54, 7), "~R~IC TOT", ricTot);

    // clang-format off
    TView *dispatchTot = add(this,
                             new TRadioButtons(TRect(58, 7, 71, 11),
                                               new TSItem("0.5 min", new TSItem("1.0 min",
                                               new TSItem("2.0 min", new TSItem("3.0 min", nullptr))))),
                             hcDispatch_TOT);
    // clang-format on
    addLabel(this, TRect(58, 6, 71, 7), "~D~ispatch TOT", dispatchTot);

    for (int i = 0; i < 4; ++i) {
        TView *scan = add(this, new TInputNum(TRect(2 + 8 * i, 16, 8 + 8 * i, 17), 3, 0, 50),
                          hcPreferredScan);
        // The four fields stand 8 columns apart and share one label, whose hot key leads to the
        // first.
        if (i == 0)
            addLabel(this, TRect(2, 15, 19, 16), "~P~referred Scan ", scan);
    }

    addOkCancel(this, hcSystemOK, hcSystemCancel);
    selectNext(False);
    // Must run from this constructor and not from TRecordPages: it calls the virtual record(),
    // which reaches this class only once the base part is built and dataAry is set.
    loadData();
}

TSystemDialog::TSystemDialog(StreamableInit)
    : TWindowInit(nullptr), TRecordPages(streamableInit, systemData::fields()), dataAry(nullptr),
      baseField(nullptr), systemField()
{
}

Boolean TSystemDialog::valid(ushort command)
{
    // Cancel must work on an unfinished page, and cmValid only asks whether the dialog was built
    // properly. For other commands the controls are read, not the record, because the edits are
    // not stored yet. A base of 5 is refused while channels[4].fccId is 0; a base of 0 passes. No
    // message appears here, as that is left to validateBase.
    if (command != cmCancel && command != cmValid) {
        systemData page;
        getData(&page);
        if (page.base >= 1 && page.base <= channelCount && page.channels[page.base - 1].fccId == 0)
            return False;
    }
    return TDialog::valid(command);
}

Boolean TSystemDialog::validateBase()
{
    systemData page;
    getData(&page);
    // With no base in range there is no channel to complain about, so this returns without a
    // message. It matters because refused() also comes here when some other field caused the
    // refusal.
    if (page.base < 1 || page.base > channelCount)
        return False;
    if (page.channels[page.base - 1].fccId != 0)
        return True;
    messageBox("Undefined base channel.", mfError | mfOKButton);
    systemField[page.base - 1]->select();
    return False;
}

// Points into the caller's array, which therefore has to outlive the dialog. The index is 0-based
// and not checked here.
void *TSystemDialog::record(int i) { return &dataAry[i]; }

std::int32_t TSystemDialog::askCopy() { return copySystem(); }

std::int32_t TSystemDialog::askGoto() { return gotoSystem(); }

void TSystemDialog::refused() { validateBase(); }

TStreamable *TSystemDialog::build() { return new TSystemDialog(streamableInit); }

// ---- TCallDialog ---------------------------------------------------------

const char *const TCallDialog::name = "TCallDialog";

TCallDialog::TCallDialog(callData *anAry)
    : TWindowInit(&TDialog::initFrame), TRecordPages(TRect(0, 0, 72, 16), "Call", hcCellOK,
                                                     hcCellCancel, CallCount, callData::fields()),
      dataAry(anAry)
{
    options |= ofCentered;

    // As with the other input lines, the limit includes the null: 8 characters, 9 bytes in the
    // record.
    TView *line1 = add(this, new TInputLine(TRect(16, 1, 27, 2), 9), hcCellName);
    addLabel(this, TRect(2, 1, 14, 2), "~C~all Name1:", line1);
    TView *line2 = add(this, new TInputLine(TRect(16, 2, 27, 3), 9), hcCellName);
    addLabel(this, TRect(2, 2, 14, 3), "Call Name~2~:", line2);

    // clang-format off
    TView *type = add(this,
                      new TRadioButtons(TRect(2, 8, 16, 10),
                                        new TSItem("Dispatch", new TSItem("RIC", nullptr))),
                      hcSystemTypeDispatch);
    // clang-format on
    addLabel(this, TRect(2, 7, 15, 8), "C~a~ll Type", type);

    TView *system = add(this, new TInputNum(TRect(33, 7, 38, 8), 3, 0, 50), hcSystemNumber);
    addLabel(this, TRect(23, 7, 33, 8), "~S~ystem #", system);
    TView *tx = add(this, new TInputNum(TRect(31, 8, 38, 9), 5, 0, 250), hcTxId);
    addLabel(this, TRect(23, 8, 31, 9), "~T~X ID:", tx);
    TView *rx = add(this, new TInputNum(TRect(31, 9, 38, 10), 5, 0, 250), hcRxId);
    addLabel(this, TRect(23, 9, 31, 10), "~R~X ID:", rx);

    // clang-format off
    TView *callOptions = add(this,
                             new TCheckBoxes(TRect(2, 12, 38, 14),
                                             new TSItem("Emergency Tone", new TSItem("Queueing",
                                             new TSItem("Compander ", nullptr)))),
                             hcCellTone);
    // clang-format on
    addLabel(this, TRect(2, 11, 11, 12), "~O~ptions", callOptions);

    addOkCancel(this, hcCellOK, hcCellCancel);
    selectNext(False);
    // Comes last, when the controls exist and dataAry is set, since it fills the one from the
    // other.
    loadData();
}

TCallDialog::TCallDialog(StreamableInit)
    : TWindowInit(nullptr), TRecordPages(streamableInit, callData::fields()), dataAry(nullptr)
{
}

void *TCallDialog::record(int i) { return &dataAry[i]; }

std::int32_t TCallDialog::askCopy() { return copyCall(); }

std::int32_t TCallDialog::askGoto() { return gotoCell(); }

TStreamable *TCallDialog::build() { return new TCallDialog(streamableInit); }

// ---- The number prompts ----------------------------------------------------

namespace {

// A prompt titled title with one field for a number from 1 to 50 behind
// label. It opens showing 1 with the OK button focused.
std::int32_t askNumber(const char *title, const char *label)
{
    TDialog *d = new TDialog(TRect(0, 0, 26, 7), title);
    // The buttons go in before the number field so that selectNext below lands on OK, and Enter at
    // once accepts the 1 shown.
    add(d, new TButton(TRect(2, 4, 12, 6), "O~K~", cmOK, bfDefault), hcOK);
    add(d, new TButton(TRect(13, 4, 23, 6), "Cancel", cmCancel, bfNormal), hcCancel);
    TView *number = add(d, new TInputNum(TRect(10, 2, 15, 3), 3, 1, 50), hcNoContext);
    addLabel(d, TRect(2, 2, 10, 3), label, number);
    d->selectNext(False);

    std::int32_t result = 1;
    // validView returns null if the dialog could not be built properly and has then disposed of
    // it, so there is nothing to destroy on that path.
    d = static_cast<TDialog *>(TProgram::application->validView(d));
    if (!d)
        return 0;
    d->options |= ofCentered;
    // This is the plain TDialog transfer, with no field list. The number field is the only control
    // with data, so it reads and writes result directly.
    d->setData(&result);
    ushort command = TProgram::deskTop->execView(d);
    if (command == cmOK)
        d->getData(&result);
    else {
        // 0 lies outside the field's range of 1 to 50, so callers can take it to mean that no
        // number was chosen.
        result = 0;
        if (command != cmCancel)
            messageBox(mfError | mfOKButton, "Unknown Command %d", command);
    }
    // execView takes the dialog off the desktop but does not free it. The number has to be read
    // before this.
    TObject::destroy(d);
    return result;
}

}  // namespace

std::int32_t copySystem() { return askNumber("Copy System", "~S~ystem"); }

std::int32_t gotoSystem() { return askNumber("Go To System", "~S~ystem"); }

std::int32_t copyCall() { return askNumber("Copy Call", "~C~all"); }

std::int32_t gotoCell() { return askNumber("Go To Call", "~C~all"); }

// ---- TInputDial ------------------------------------------------------------

const char *const TInputDial::name = "TInputDial";

void TInputDial::handleEvent(TEvent &event)
{
    if ((state & sfSelected) && event.what == evKeyDown) {
        ushort key = ctrlToArrow(event.keyDown.keyCode);
        uchar ch = event.keyDown.charScan.charCode;
        // Only printable characters from 0x21 to 0x7E are filtered: "A" is dropped and "5" passes.
        // Arrow keys with character code 0, Backspace and the space lie below that range and go on
        // to the input line, so editing still works.
        if (key != kbTab && key != kbEnter && ch >= 0x21 && ch <= 0x7E &&
            !std::strchr("0123456789*,# -", ch)) {
            clearEvent(event);
            return;
        }
    }
    TInputLine::handleEvent(event);
}

TStreamable *TInputDial::build() { return new TInputDial(streamableInit); }

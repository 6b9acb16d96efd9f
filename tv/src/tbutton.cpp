/*
 * Implements a push button that draws itself with a shadow and turns clicks, hot keys and default
 * broadcasts into its command. All these paths meet in press, which either broadcasts the command
 * to the owner or queues it as an event. The amDefault field says which button currently answers
 * cmDefault; buttons pass that role around by broadcasts as focus moves. Streaming saves title,
 * command and flags, but the disabled state is worked out again on loading.
 */
#include <tvision/dialogs.h>

#include <cctype>
#include <cstring>

const char *TButton::shadows = "\xDC\xDB\xDF";
const char *TButton::markers = "[]";

// Monochrome markers beside a focused, a default and any other button.
static const char specialChars[] = "\xAF\xAE\x1A\x1B  ";

TButton::TButton(const TRect &bounds, const char *aTitle, ushort aCommand, ushort aFlags)
    : TView(bounds), title(newStr(aTitle)), command(aCommand), flags(uchar(aFlags)),
      amDefault(Boolean((aFlags & bfDefault) != 0))
{
    // Pre- and post-processing let the button see keys while another view has the focus, which the
    // hot keys in handleEvent depend on.
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    if (!commandEnabled(aCommand))
        state |= sfDisabled;
}

// The null title keeps the destructor valid before read fills in the fields.
TButton::TButton(StreamableInit) : TView(streamableInit), title(nullptr) {}

TButton::~TButton() { delete[] title; }

void TButton::draw() { drawState(False); }

void TButton::drawTitle(TDrawBuffer &b, int s, int i, ushort cButton, Boolean down)
{
    int l;
    if (flags & bfLeftJust)
        l = 1;
    else {
        // cstrlen leaves out the tildes. In a button 10 wide, s is 9 and "O~K~" counts 2, so l is
        // 3 and the title starts at column 4, or 5 when pressed.
        l = (s - cstrlen(title) - 1) / 2;
        if (l < 1)
            l = 1;
    }
    b.moveCStr(ushort(i + l), title, cButton);
    if (showMarkers && !down) {
        int scOff = (state & sfSelected) ? 0 : amDefault ? 2 : 4;
        b.putChar(0, uchar(specialChars[scOff]));
        b.putChar(ushort(s), uchar(specialChars[scOff + 1]));
    }
}

void TButton::drawState(Boolean down)
{
    ushort cButton;
    if (state & sfDisabled)
        cButton = getColor(0x0404);
    else {
        // In each pair the low byte colours plain text and the high byte the part between tildes.
        // Selected wins over default, and both show only in an active window.
        cButton = getColor(0x0501);
        if (state & sfActive) {
            if (state & sfSelected)
                cButton = getColor(0x0703);
            else if (amDefault)
                cButton = getColor(0x0602);
        }
    }
    ushort cShadow = getColor(8);
    int s = size.x - 1;
    int t = size.y / 2 - 1;
    char ch = ' ';
    TDrawBuffer b;
    for (int y = 0; y <= size.y - 2; y++) {
        int i;
        b.moveChar(0, ' ', cButton, ushort(size.x));
        b.putAttribute(0, cShadow);
        // A pressed button gives up its left face column to the shadow and gains the right one, so
        // the face seems to move one cell to the right.
        if (down) {
            b.putAttribute(1, cShadow);
            ch = ' ';
            i = 2;
        } else {
            b.putAttribute(ushort(s), cShadow);
            if (showMarkers)
                ch = ' ';
            else {
                b.putChar(ushort(s), uchar(shadows[y == 0 ? 0 : 1]));
                ch = shadows[2];
            }
            i = 1;
        }
        if (y == t && title)
            drawTitle(b, s, i, cButton, down);
        if (showMarkers && !down) {
            b.putChar(1, uchar(markers[0]));
            b.putChar(ushort(s - 1), uchar(markers[1]));
        }
        writeLine(0, short(y), short(size.x), 1, b);
    }
    // The last row is pure shadow. It reuses ch from the loop, which is blank when pressed or when
    // markers are shown.
    b.moveChar(0, ' ', cShadow, 2);
    b.moveChar(2, ch, cShadow, ushort(s - 1));
    writeLine(0, short(size.y - 1), short(size.x), 1, b);
}

TPalette &TButton::getPalette() const
{
    // The size leaves out the closing zero of the string literal.
    static TPalette palette(cpButton, sizeof(cpButton) - 1);
    return palette;
}

void TButton::handleEvent(TEvent &event)
{
    TRect clickRect = getExtent();
    // Leaves out the left column and the shadow: a 10 by 2 button takes clicks in columns 1 to 8
    // of row 0.
    clickRect.a.x++;
    clickRect.b.x--;
    clickRect.b.y--;
    // Must come before TView::handleEvent, which would otherwise select the button for a click on
    // its shadow.
    if (event.what == evMouseDown && !clickRect.contains(makeLocal(event.mouse.where)))
        clearEvent(event);
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        // The pressed face reaches one column further right, so that column counts while the mouse
        // is tracked.
        clickRect.b.x++;
        Boolean down = False;
        do {
            TPoint mouse = makeLocal(event.mouse.where);
            // Redraws only when the mouse crosses the edge. Releasing outside leaves down false,
            // and nothing is pressed.
            if (down != clickRect.contains(mouse)) {
                down = Boolean(!down);
                drawState(down);
            }
        } while (mouseEvent(event, evMouseMove));
        if (down) {
            press();
            drawState(False);
        }
        clearEvent(event);
        break;
    }
    case evKeyDown: {
        char c = hotKey(title);
        // Alt with the hot key works in any phase. The plain letter counts only in
        // post-processing, after the focused view had its chance, so typing into an input line
        // does not press buttons. Space needs the focus.
        if ((c && event.keyDown.keyCode == getAltCode(c)) ||
            (owner && owner->phase == phPostProcess && c != 0 &&
             toupper(event.keyDown.charScan.charCode) == uchar(c)) ||
            ((state & sfFocused) && event.keyDown.charScan.charCode == ' ')) {
            press();
            clearEvent(event);
        }
        break;
    }
    case evBroadcast:
        switch (event.message.command) {
        case cmDefault:
            if (amDefault && !(state & sfDisabled)) {
                press();
                clearEvent(event);
            }
            break;
        case cmGrabDefault:
        case cmReleaseDefault:
            // Only the button created with bfDefault answers: it gives up the role on a grab and
            // takes it back on a release.
            if (flags & bfDefault) {
                amDefault = Boolean(event.message.command == cmReleaseDefault);
                drawView();
            }
            break;
        case cmCommandSetChanged:
            setState(sfDisabled, Boolean(!commandEnabled(command)));
            // setState redraws only for selection and activation, so a change of the disabled
            // state needs this call.
            drawView();
            break;
        }
        break;
    }
}

// When a plain button gets the focus, the bfDefault button steps back and this one answers
// cmDefault until the focus leaves. A bfDefault button does nothing here.
void TButton::makeDefault(Boolean enable)
{
    if (!(flags & bfDefault)) {
        message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
        amDefault = enable;
        drawView();
    }
}

void TButton::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive))
        drawView();
    if (aState & sfFocused)
        makeDefault(enable);
}

void TButton::press()
{
    // Sent before the command, so that histories can record their input lines before the command
    // closes the dialog.
    message(owner, evBroadcast, cmRecordHistory, nullptr);
    if (flags & bfBroadcast)
        message(owner, evBroadcast, command, this);
    else {
        TEvent e;
        e.what = evCommand;
        e.message.command = command;
        e.message.infoPtr = this;
        // The command is queued, not handled at once, so it is processed after the current event.
        putEvent(e);
    }
}

const char *const TButton::name = "TButton";

TStreamable *TButton::build() { return new TButton(streamableInit); }

void TButton::write(opstream &os)
{
    TView::write(os);
    os.writeString(title);
    os << command << flags << amDefault;
}

// Must read the fields in the order write stores them.
void *TButton::read(ipstream &is)
{
    TView::read(is);
    title = is.readString();
    is >> command >> flags >> amDefault;
    // The set of enabled commands may differ from when the button was saved, so the stored
    // sfDisabled bit is replaced.
    if (commandEnabled(command))
        state &= ~sfDisabled;
    else
        state |= sfDisabled;
    return this;
}

TStreamableClass RButton(TButton::name, TButton::build, __DELTA(TButton));

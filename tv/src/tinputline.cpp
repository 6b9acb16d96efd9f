/*
 * Edits one line of text in a fixed buffer, with scrolling, a selection and mouse dragging. The
 * text is zero-terminated in data; curPos, firstPos, selStart and selEnd are offsets into it, and
 * firstPos is the first character shown. The outer columns are kept for the scroll arrows, so
 * screen column and offset differ by firstPos - 1. Each handled key changes the text or curPos,
 * then drops the selection, scrolls the cursor into view and redraws.
 */
#include <tvision/dialogs.h>

#include <algorithm>
#include <cstring>

const char TInputLine::rightArrow = '\x10';
const char TInputLine::leftArrow = '\x11';

// Ctrl+Y empties the line.
static const uchar ctrlY = 0x19;

// aMaxLen counts the final zero: 21 gives a buffer of 21 bytes and a maxLen of 20 characters.
// Anything below 1 gives one byte and no room for text.
TInputLine::TInputLine(const TRect &bounds, int aMaxLen)
    : TView(bounds), data(new char[std::max(aMaxLen, 1)]()), maxLen(std::max(aMaxLen, 1) - 1),
      curPos(0), firstPos(0), selStart(0), selEnd(0)
{
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

TInputLine::TInputLine(StreamableInit) : TView(streamableInit), data(nullptr) {}

TInputLine::~TInputLine() { delete[] data; }

// The record is the whole buffer, final zero included, whatever the length of the text.
ushort TInputLine::dataSize() { return ushort(maxLen + 1); }

void TInputLine::getData(void *rec) { memcpy(rec, data, dataSize()); }

void TInputLine::setData(void *rec)
{
    // The last byte is set here rather than copied, so a record without a final zero still gives a
    // terminated text.
    memcpy(data, rec, dataSize() - 1);
    data[dataSize() - 1] = 0;
    selectAll(True);
}

Boolean TInputLine::canScroll(int delta)
{
    if (delta < 0)
        return Boolean(firstPos > 0);
    if (delta > 0)
        return Boolean(int(strlen(data)) - firstPos + 2 > size.x);
    return False;
}

void TInputLine::draw()
{
    uchar color = uchar((state & sfFocused) ? getColor(2) : getColor(1));
    TDrawBuffer b;
    b.moveChar(0, ' ', color, ushort(size.x));
    int room = std::max(0, std::min(size.x - 2, maxViewWidth - 2));
    int len = int(strlen(data));
    // No more than the text left from firstPos is drawn, so nothing past the final zero is read.
    int shown = std::max(0, std::min(room, len - firstPos));
    if (shown > 0)
        b.moveBuf(1, data + firstPos, color, ushort(shown));
    if (canScroll(1))
        b.moveChar(ushort(size.x - 1), rightArrow, getColor(4), 1);
    if (state & sfSelected) {
        if (canScroll(-1))
            b.moveChar(0, leftArrow, getColor(4), 1);
        int l = std::max(0, selStart - firstPos);
        int r = std::min(size.x - 2, selEnd - firstPos);
        if (l < r)
            b.moveChar(ushort(l + 1), 0, getColor(3), ushort(r - l));
    }
    writeLine(0, 0, short(size.x), short(size.y), b);
    setCursor(curPos - firstPos + 1, 0);
}

TPalette &TInputLine::getPalette() const
{
    static TPalette palette(cpInputLine, sizeof(cpInputLine) - 1);
    return palette;
}

// Gives the direction to scroll: -1 on the left arrow column or beyond, 1 on the right one, 0 over
// the text.
int TInputLine::mouseDelta(TEvent &event)
{
    TPoint mouse = makeLocal(event.mouse.where);
    if (mouse.x <= 0)
        return -1;
    if (mouse.x >= size.x - 1)
        return 1;
    return 0;
}

int TInputLine::mousePos(TEvent &event)
{
    TPoint mouse = makeLocal(event.mouse.where);
    mouse.x = std::max(mouse.x, 1);
    int pos = mouse.x + firstPos - 1;
    pos = std::max(pos, 0);
    // A click beyond the text counts as its end. Column 4 with firstPos 3 gives offset 6.
    return std::min(pos, int(strlen(data)));
}

void TInputLine::deleteSelect()
{
    if (selStart < selEnd) {
        // The extra byte moves the final zero along. The selection offsets are left as they are,
        // and the key handler resets them.
        memmove(data + selStart, data + selEnd, strlen(data + selEnd) + 1);
        curPos = selStart;
    }
}

void TInputLine::keepCursorVisible()
{
    if (firstPos > curPos)
        firstPos = curPos;
    // Keeps the cursor left of the right arrow column. In a view 10 wide, curPos 12 needs firstPos
    // 5 or more, which puts the cursor in column 8.
    int i = curPos - size.x + 3;
    if (firstPos < i)
        firstPos = i;
}

void TInputLine::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (!(state & sfSelected))
        return;
    switch (event.what) {
    case evMouseDown: {
        int delta = mouseDelta(event);
        // Holding the button on an arrow scrolls. Over the text delta is 0, canScroll gives False,
        // and the press selects instead.
        if (canScroll(delta)) {
            do {
                if (canScroll(delta)) {
                    firstPos += delta;
                    drawView();
                }
            } while (mouseEvent(event, evMouseAuto));
        } else if (event.mouse.doubleClick)
            selectAll(True);
        else {
            // The anchor stays put while curPos follows the mouse, and the two are ordered so that
            // selStart never exceeds selEnd.
            int anchor = mousePos(event);
            do {
                // Auto events keep coming while the button is held still, so the text scrolls on
                // with the mouse at an edge.
                if (event.what == evMouseAuto) {
                    delta = mouseDelta(event);
                    if (canScroll(delta))
                        firstPos += delta;
                }
                curPos = mousePos(event);
                if (curPos < anchor) {
                    selStart = curPos;
                    selEnd = anchor;
                } else {
                    selStart = anchor;
                    selEnd = curPos;
                }
                drawView();
            } while (mouseEvent(event, evMouseMove | evMouseAuto));
        }
        clearEvent(event);
        break;
    }
    case evKeyDown: {
        int len = int(strlen(data));
        switch (ctrlToArrow(event.keyDown.keyCode)) {
        case kbLeft:
            if (curPos > 0)
                curPos--;
            break;
        case kbRight:
            if (curPos < len)
                curPos++;
            break;
        case kbHome: curPos = 0; break;
        case kbEnd: curPos = len; break;
        case kbBack:
            if (curPos > 0) {
                memmove(data + curPos - 1, data + curPos, len - curPos + 1);
                curPos--;
                if (firstPos > 0)
                    firstPos--;
            }
            break;
        case kbDel:
            // Without a selection, Del selects the character at the cursor and then deletes that.
            if (selStart == selEnd && curPos < len) {
                selStart = curPos;
                selEnd = curPos + 1;
            }
            deleteSelect();
            break;
        case kbIns: setState(sfCursorIns, Boolean(!(state & sfCursorIns))); break;
        // Keys that are neither text nor Ctrl+Y return without clearing the event, so Enter, Esc
        // and the like can still reach the dialog.
        default: {
            uchar ch = event.keyDown.charScan.charCode;
            if (ch >= ' ') {
                // With sfCursorIns set, typing overwrites: the character at the cursor is taken
                // out first and the new one inserted, so this works on a full line too. Otherwise
                // typing replaces the selection.
                if (state & sfCursorIns) {
                    if (curPos < len)
                        memmove(data + curPos, data + curPos + 1, len - curPos);
                } else
                    deleteSelect();
                // Measured again, since the text may just have become shorter. On a full line the
                // character is dropped, but the key still counts as handled.
                len = int(strlen(data));
                if (len < maxLen) {
                    if (firstPos > curPos)
                        firstPos = curPos;
                    memmove(data + curPos + 1, data + curPos, len - curPos + 1);
                    data[curPos++] = char(ch);
                }
            } else if (ch == ctrlY) {
                *data = 0;
                curPos = 0;
            } else
                return;
        }
        }
        // Reached after every handled key, so moving the cursor also drops the selection.
        selStart = 0;
        selEnd = 0;
        keepCursorVisible();
        drawView();
        clearEvent(event);
        break;
    }
    }
}

void TInputLine::selectAll(Boolean enable)
{
    selStart = 0;
    curPos = selEnd = enable ? int(strlen(data)) : 0;
    // Shows the end of the text: 20 characters in a view 10 wide give firstPos 13.
    firstPos = std::max(0, curPos - size.x + 3);
    drawView();
}

void TInputLine::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    // The text is selected when the line is entered, and again when its window becomes active with
    // the line selected. Leaving clears the selection and scrolls back to the start.
    if (aState == sfSelected || (aState == sfActive && (state & sfSelected)))
        selectAll(enable);
}

const char *const TInputLine::name = "TInputLine";

TStreamable *TInputLine::build() { return new TInputLine(streamableInit); }

void TInputLine::write(opstream &os)
{
    TView::write(os);
    os << maxLen << curPos << firstPos << selStart << selEnd;
    os.writeString(data);
}

void *TInputLine::read(ipstream &is)
{
    TView::read(is);
    is >> maxLen >> curPos >> firstPos >> selStart >> selEnd;
    maxLen = std::max(maxLen, 0);
    // The whole buffer is the control's data, so none of it is left unset.
    data = new char[maxLen + 1]();
    // The limit is the size of the buffer, final zero included.
    is.readString(data, unsigned(maxLen + 1));
    // Positions from the stream are kept within the text read.
    int len = int(strlen(data));
    curPos = std::min(std::max(curPos, 0), len);
    firstPos = std::min(std::max(firstPos, 0), len);
    selStart = std::min(std::max(selStart, 0), len);
    // Bounded below by selStart, so the selection cannot be reversed.
    selEnd = std::min(std::max(selEnd, selStart), len);
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
    return this;
}

TStreamableClass RInputLine(TInputLine::name, TInputLine::build, __DELTA(TInputLine));

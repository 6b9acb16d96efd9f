/*
 * Edits a single line of text held in one heap buffer, with the cursor and the selection kept as
 * indexes into it. Key and mouse events change the text or the indexes in handleEvent, which then
 * redraws; draw turns them into screen cells one column to the right of their index. The record
 * calls and the stream calls move the same buffer in and out. A streamed field starts without a
 * buffer and gets one in read.
 */
#define Uses_TView
#define Uses_TEvent
#define Uses_TKeys
#define Uses_TDrawBuffer
#define Uses_TPalette
#define Uses_opstream
#define Uses_ipstream
#include <tvision/tv.h>

#include "fields/tinptfld.h"

#include <algorithm>
#include <cstring>

// Entries 1 (unfocused), 2 (focused) and 3 (selection) colour the field;
// entry 4 is kept for the input line's place in the dialog palette.
#define cpInputField "\x13\x13\x14\x15"

const char *const TInputField::name = "TInputField";

TInputField::TInputField(const TRect &bounds, int aMaxLen)
    : TView(bounds), curPos(0), selStart(0), selEnd(0)
{
    // A field needs room for its terminator at least.
    int bytes = std::max(aMaxLen, 1);
    // A count of 0 or less gives a one-byte buffer and maxLen 0, so the field accepts no
    // characters.
    maxLen = short(bytes - 1);
    data = new char[bytes];
    std::memset(data, 0, bytes);
    initFlags();
}

// Leaves data null: read must allocate the buffer before anything measures or draws the text.
TInputField::TInputField(StreamableInit)
    : TView(streamableInit), data(nullptr), maxLen(0), curPos(0), selStart(0), selEnd(0)
{
}

TInputField::~TInputField() { delete[] data; }

void TInputField::initFlags()
{
    state |= sfCursorVis;
    // With ofFirstClick the click that selects the field also reaches handleEvent and places the
    // cursor.
    options |= ofSelectable | ofFirstClick;
}

int TInputField::textLength() const { return int(std::strlen(data)); }

ushort TInputField::dataSize() { return ushort(maxLen + 1); }

void TInputField::getData(void *rec) { std::memcpy(rec, data, dataSize()); }

void TInputField::setData(void *rec)
{
    // dataSize() is virtual, so a derived class that changes the record size also changes how many
    // bytes are copied here.
    std::memcpy(data, rec, dataSize() - 1);
    data[maxLen] = 0;
    selectAll(True);
}

void TInputField::setText(const char *s)
{
    size_t n = std::min(std::strlen(s), size_t(maxLen));
    std::memmove(data, s, n);
    data[n] = 0;
    // A shorter text may leave the old indexes beyond its end, so each is pulled back to the new
    // length.
    curPos = short(std::min<int>(curPos, int(n)));
    selStart = short(std::min<int>(selStart, int(n)));
    selEnd = short(std::min<int>(selEnd, int(n)));
}

void TInputField::selectAll(Boolean enable)
{
    selStart = 0;
    curPos = selEnd = short(enable ? textLength() : 0);
    drawView();
}

void TInputField::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    // The sfActive case makes a field that is already selected follow its window being activated
    // or deactivated.
    if (aState == sfSelected || (aState == sfActive && (state & sfSelected)))
        selectAll(enable);
}

TPalette &TInputField::getPalette() const
{
    // One palette is shared by all fields; the - 1 leaves out the literal's terminator.
    static TPalette palette(cpInputField, sizeof(cpInputField) - 1);
    return palette;
}

void TInputField::draw()
{
    TDrawBuffer b;
    ushort color = getColor((state & sfFocused) ? 2 : 1);
    int width = size.x;
    b.moveChar(0, ' ', color, ushort(width));
    // Column 0 stays blank, so a view 10 wide shows at most 9 characters.
    int shown = std::max(0, std::min(textLength(), width - 1));
    b.moveBuf(1, data, color, ushort(shown));
    if (state & sfSelected) {
        int l = std::max<int>(0, selStart);
        int r = std::min<int>(width - 1, selEnd);
        // Character 0 makes moveChar change just the colour. With selStart 2 and selEnd 5, three
        // cells from column 3 are recoloured.
        if (l < r)
            b.moveChar(ushort(l + 1), 0, getColor(3), ushort(r - l));
    }
    writeLine(0, 0, short(width), short(size.y), b);
    setCursor(curPos + 1, 0);
}

int TInputField::mousePos(TEvent &event)
{
    TPoint mouse = makeLocal(event.mouse.where);
    return std::max(0, std::min(mouse.x - 1, textLength()));
}

void TInputField::deleteSelect()
{
    // The + 1 moves the terminator too: "abcdef" with 1 to 3 selected becomes "adef". The
    // selection indexes stay as they were, so the caller must reset them.
    if (selStart < selEnd) {
        std::memmove(data + selStart, data + selEnd, std::strlen(data + selEnd) + 1);
        curPos = selStart;
    }
}

void TInputField::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (!(state & sfSelected))
        return;

    if (event.what == evMouseDown) {
        if (event.mouse.doubleClick)
            selectAll(True);
        else {
            int anchor = mousePos(event);
            do {
                curPos = short(mousePos(event));
                // Ordering the two ends keeps selStart <= selEnd when the mouse is dragged to the
                // left of the anchor.
                selStart = short(std::min<int>(anchor, curPos));
                selEnd = short(std::max<int>(anchor, curPos));
                drawView();
            } while (mouseEvent(event, evMouseMove | evMouseAuto));
        }
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown)
        return;

    int len = textLength();
    uchar ch = event.keyDown.charScan.charCode;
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
    case kbEnd: curPos = short(len); break;
    case kbBack:
        // Only the character before the cursor goes, even with a selection. With "abcd" and curPos
        // 2, three bytes move, terminator included, leaving "acd".
        if (curPos > 0) {
            std::memmove(data + curPos - 1, data + curPos, len - curPos + 1);
            curPos--;
        }
        break;
    case kbDel:
        // Without a selection, the character at the cursor becomes a selection of one, so both
        // cases share deleteSelect.
        if (selStart == selEnd && curPos < len) {
            selStart = curPos;
            selEnd = short(curPos + 1);
        }
        deleteSelect();
        break;
    case kbIns: setState(sfCursorIns, Boolean(!(state & sfCursorIns))); break;
    default:
        if (ch >= ' ') {
            // Overwriting first removes the character at the cursor, which lets a full field still
            // be typed over. Inserting replaces the selection instead.
            if (state & sfCursorIns) {
                if (curPos < len)
                    std::memmove(data + curPos, data + curPos + 1, len - curPos);
            } else
                deleteSelect();
            // The removal above may have shortened the text, so the length is measured again
            // before the room is checked.
            len = textLength();
            if (len < maxLen) {
                std::memmove(data + curPos + 1, data + curPos, len - curPos + 1);
                data[curPos++] = char(ch);
            }
        } else if (ch == CONTROL_Y) {
            data[0] = 0;
            curPos = 0;
        } else
            return;
    }
    selStart = selEnd = 0;
    drawView();
    clearEvent(event);
}

void TInputField::write(opstream &os)
{
    TView::write(os);
    os.writeWord(ushort(maxLen));
    os.writeWord(ushort(curPos));
    os.writeWord(ushort(selStart));
    os.writeWord(ushort(selEnd));
    os.writeString(data);
}

void *TInputField::read(ipstream &is)
{
    TView::read(is);
    // A damaged stream must not give a field that breaks its own limits.
    maxLen = short(std::max<short>(0, short(is.readWord())));
    curPos = short(is.readWord());
    selStart = short(is.readWord());
    selEnd = short(is.readWord());
    delete[] data;
    data = new char[maxLen + 1];
    // Keeps the text terminated even if readString stores nothing.
    data[0] = 0;
    is.readString(data, unsigned(maxLen + 1));
    int len = textLength();
    curPos = short(std::max(0, std::min<int>(curPos, len)));
    selStart = short(std::max(0, std::min<int>(selStart, len)));
    // An end before the start gives an empty selection: 4 and 2 read for a text of 5 become 4 and
    // 4.
    selEnd = short(std::max<int>(selStart, std::min<int>(selEnd, len)));
    // TView::read has replaced state and options, so the field's own flags are set again.
    initFlags();
    return this;
}

TStreamable *TInputField::build() { return new TInputField(streamableInit); }

/*
 * Draws and runs a group of labelled items laid out in columns, with a 16-bit value that a
 * subclass reads as one choice or as a set of bits. The base class does the layout, drawing, mouse
 * and keys, and calls mark, press and movedTo to learn or change what is chosen. The focused item,
 * sel, is kept apart from value, so the cursor can rest on an item that is not marked. A keyboard
 * or mouse action first sets sel, then calls the hooks, then redraws. An object built for
 * streaming has no strings until read has run.
 */
#include <tvision/dialogs.h>

#include <cctype>
#include <cstring>

// Monochrome markers around the focused item.
static const char specialChars[] = "\xAF\xAE\x1A\x1B  ";

TCluster::TCluster(const TRect &bounds, TSItem *aStrings) : TView(bounds), value(0), sel(0)
{
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    int n = 0;
    for (TSItem *p = aStrings; p; p = p->next)
        n++;
    // The list is walked twice, first to size the collection and then to fill it.
    strings = new TStringCollection(short(n), 0);
    while (aStrings) {
        // The list is consumed: each text is copied and its node deleted, so the caller must not
        // use aStrings afterwards. The node is kept in p because its next pointer is needed before
        // it goes.
        TSItem *p = aStrings;
        strings->atInsert(strings->getCount(), newStr(aStrings->value));
        aStrings = aStrings->next;
        delete p;
    }
    setCursor(2, 0);
    showCursor();
}

TCluster::TCluster(StreamableInit) : TView(streamableInit), strings(nullptr) {}

TCluster::~TCluster() { delete strings; }

ushort TCluster::dataSize() { return sizeof(ushort); }

void TCluster::getData(void *rec) { memcpy(rec, &value, sizeof(ushort)); }

void TCluster::setData(void *rec)
{
    memcpy(&value, rec, sizeof(ushort));
    drawView();
}

// Gives the left edge of the item's column. Items fill downwards, size.y to a column, and each
// column takes its longest text plus 6 cells: 5 for the icon and one as a gap. With two rows and
// texts of 4, 6 and 3 cells, item 2 starts at 0 + 6 + 6 = 12.
int TCluster::column(int item)
{
    if (item < size.y || size.y <= 0)
        return 0;
    int width = 0, col = -6, l = 0;
    for (int i = 0; i <= item; i++) {
        if (i % size.y == 0) {
            col += width + 6;
            width = 0;
        }
        // Past the last item l keeps the last length, so callers can ask where the column after
        // the final one would begin.
        if (i < strings->getCount())
            l = cstrlen(static_cast<char *>(strings->at(i)));
        if (l > width)
            width = l;
    }
    return col;
}

int TCluster::row(int item) { return size.y > 0 ? item % size.y : 0; }

int TCluster::findSel(TPoint p)
{
    // An empty view contains no point, so below this test size.y is at least 1. The loop then
    // ends, since each step moves the column edge at least 6 cells right.
    if (!getExtent().contains(p))
        return -1;
    int i = 0;
    while (p.x >= column(i + size.y))
        i += size.y;
    int s = i + p.y;
    // Blank cells under the last item of a short column give -1.
    return s < strings->getCount() ? s : -1;
}

void TCluster::drawBox(const char *icon, char marker)
{
    // Each value holds two palette entries: the low byte colours plain text, the high byte the
    // part between tildes, which is the hot key.
    ushort cNorm = getColor(0x0301);
    ushort cSel = getColor(0x0402);
    int count = strings->getCount();
    if (size.y <= 0)
        return;
    TDrawBuffer b;
    for (int i = 0; i < size.y; i++) {
        b.moveChar(0, ' ', uchar(cNorm), ushort(size.x));
        // The bound may run past the last column; the test on cur skips the cells without an item.
        for (int j = 0; j <= (count - 1) / size.y + 1; j++) {
            int cur = j * size.y + i;
            if (cur >= count)
                continue;
            int col = column(cur);
            if (col >= size.x)
                continue;
            ushort color = (cur == sel && (state & sfSelected)) ? cSel : cNorm;
            // The fill runs to the right edge of the view, and later columns then draw over their
            // own part of it.
            b.moveChar(ushort(col), ' ', color, ushort(size.x - col));
            b.moveCStr(ushort(col), icon, color);
            // The mark replaces the blank in the middle of the five-cell icon, and the text
            // follows right after the icon at col + 5.
            if (mark(cur))
                b.putChar(ushort(col + 2), uchar(marker));
            b.moveCStr(ushort(col + 5), static_cast<char *>(strings->at(cur)), color);
            if (showMarkers && (state & sfSelected) && cur == sel) {
                b.putChar(ushort(col), uchar(specialChars[0]));
                b.putChar(ushort(column(cur + size.y) - 1), uchar(specialChars[1]));
            }
        }
        writeBuf(0, short(i), short(size.x), 1, b);
    }
    setCursor(column(sel) + 2, row(sel));
}

// Each item has its own help context, counted from the base: with helpCtx 100 and item 2 focused
// the result is 102.
ushort TCluster::getHelpCtx()
{
    if (helpCtx == hcNoContext)
        return hcNoContext;
    return ushort(helpCtx + sel);
}

TPalette &TCluster::getPalette() const
{
    static TPalette palette(cpCluster, sizeof(cpCluster) - 1);
    return palette;
}

// Makes newSel the focused item, as the arrows and hot keys do.
void TCluster::moveSel(int newSel)
{
    sel = newSel;
    movedTo(sel);
    drawView();
}

void TCluster::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    int count = strings->getCount();
    if (event.what == evMouseDown) {
        TPoint mouse = makeLocal(event.mouse.where);
        int i = findSel(mouse);
        if (i != -1)
            sel = i;
        drawView();
        // Follows the mouse until the button is released, hiding the cursor while the mouse is off
        // the item. Nothing is pressed yet, so dragging away and letting go leaves value as it
        // was.
        do {
            mouse = makeLocal(event.mouse.where);
            if (findSel(mouse) == sel)
                showCursor();
            else
                hideCursor();
        } while (mouseEvent(event, evMouseMove));
        showCursor();
        mouse = makeLocal(event.mouse.where);
        if (findSel(mouse) == sel) {
            press(sel);
            drawView();
        }
        clearEvent(event);
    } else if (event.what == evKeyDown && count > 0) {
        int h = size.y > 0 ? size.y : 1;
        switch (ctrlToArrow(event.keyDown.keyCode)) {
        case kbUp:
            if (state & sfFocused) {
                moveSel(sel - 1 < 0 ? count - 1 : sel - 1);
                clearEvent(event);
            }
            break;
        case kbDown:
            if (state & sfFocused) {
                moveSel(sel + 1 >= count ? 0 : sel + 1);
                clearEvent(event);
            }
            break;
        case kbRight:
            if (state & sfFocused) {
                int s = sel + h;
                if (s >= count) {
                    // Past the last column the focus goes to the first column, one row down. With
                    // 5 items in rows of 2, item 3 gives 5, then 6 % 2 = 0, while item 4 gives 6,
                    // then 7 % 2 = 1.
                    s = (s + 1) % h;
                    if (s >= count)
                        s = 0;
                }
                moveSel(s);
                clearEvent(event);
            }
            break;
        case kbLeft:
            if (state & sfFocused) {
                int s;
                if (sel > 0) {
                    s = sel - h;
                    if (s < 0) {
                        // The reverse of kbRight: from the first column to the last one, a row up.
                        // With 5 items and 2 rows, item 1 gives -1, then 6 - 1 - 1 = 4. A short
                        // last column can make this overshoot, hence the limit.
                        s = ((count + h - 1) / h) * h + s - 1;
                        if (s >= count)
                            s = count - 1;
                    }
                } else
                    s = count - 1;
                moveSel(s);
                clearEvent(event);
            }
            break;
        default:
            for (int i = 0; i < count; i++) {
                char c = hotKey(static_cast<char *>(strings->at(i)));
                // Alt with the hot key works in every phase, even before the focused view sees the
                // key. The bare letter counts only if this cluster has the focus or in the
                // post-process phase, so that it does not take letters typed into an input line.
                if ((c && getAltCode(c) == event.keyDown.keyCode) ||
                    (((owner && owner->phase == phPostProcess) || (state & sfFocused)) && c != 0 &&
                     toupper(event.keyDown.charScan.charCode) == uchar(c))) {
                    select();
                    sel = i;
                    movedTo(sel);
                    press(sel);
                    drawView();
                    clearEvent(event);
                    return;
                }
            }
            // Reached only if no hot key matched.
            if (event.keyDown.charScan.charCode == ' ' && (state & sfFocused)) {
                press(sel);
                drawView();
                clearEvent(event);
            }
        }
    }
}

// These three hooks do nothing here. Subclasses override mark to tell which items are set, press
// for a click, space or hot key, and movedTo for a change of focus by key.
Boolean TCluster::mark(int) { return False; }

void TCluster::press(int) {}

void TCluster::movedTo(int) {}

void TCluster::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    // The highlight in drawBox depends on sfSelected, so a change of it needs a redraw.
    if (aState == sfSelected)
        drawView();
}

const char *const TCluster::name = "TCluster";

TStreamable *TCluster::build() { return new TCluster(streamableInit); }

// The items are written as a count and their texts.
void TCluster::write(opstream &os)
{
    TView::write(os);
    os << value << sel;
    short n = short(strings->getCount());
    os << n;
    for (int i = 0; i < n; i++)
        os.writeString(static_cast<char *>(strings->at(i)));
}

// Must take the fields in the order in which write puts them.
void *TCluster::read(ipstream &is)
{
    TView::read(is);
    is >> value >> sel;
    short n = 0;
    is >> n;
    // A negative count gives an empty collection, and the loop below does not run.
    strings = new TStringCollection(n > 0 ? n : 0, 0);
    for (int i = 0; i < n && is.good(); i++) {
        char *s = is.readString();
        // A null text is replaced rather than skipped, so later items keep their indexes and with
        // them their meaning in value.
        strings->atInsert(strings->getCount(), s ? s : newStr(""));
    }
    if (sel < 0 || sel >= strings->getCount())
        sel = 0;
    return this;
}

// Registers build under the class name, so that a stream can create the object from the name it
// finds.
TStreamableClass RCluster(TCluster::name, TCluster::build, __DELTA(TCluster));

// ---- TRadioButtons ---------------------------------------------------------

const char *TRadioButtons::button = " ( ) ";

void TRadioButtons::draw() { drawBox(button, '\x07'); }

Boolean TRadioButtons::mark(int item) { return Boolean(item == value); }

void TRadioButtons::press(int item) { value = ushort(item); }

// Moving the focus also chooses the item, so here the arrow keys alone change value.
void TRadioButtons::movedTo(int item) { value = ushort(item); }

void TRadioButtons::setData(void *rec)
{
    TCluster::setData(rec);
    // A value that names no item marks none, but the cursor stays on an
    // item, so that its help context and the arrow keys stay meaningful.
    const int count = strings ? strings->getCount() : 0;
    sel = value < count ? value : (count > 0 ? count - 1 : 0);
}

TRadioButtons::TRadioButtons(StreamableInit) : TCluster(streamableInit) {}

const char *const TRadioButtons::name = "TRadioButtons";

TStreamable *TRadioButtons::build() { return new TRadioButtons(streamableInit); }

TStreamableClass RRadioButtons(TRadioButtons::name, TRadioButtons::build, __DELTA(TRadioButtons));

// ---- TCheckBoxes -----------------------------------------------------------

const char *TCheckBoxes::button = " [ ] ";

void TCheckBoxes::draw() { drawBox(button, 'X'); }

Boolean TCheckBoxes::mark(int item)
{
    // Item n is bit n of value: 5 marks items 0 and 2. The value has 16 bits, so items from 16 on
    // are never marked, and press ignores them.
    return Boolean(item >= 0 && item < 16 && (value & (1 << item)) != 0);
}

void TCheckBoxes::press(int item)
{
    if (item >= 0 && item < 16)
        value ^= ushort(1 << item);
}

TCheckBoxes::TCheckBoxes(StreamableInit) : TCluster(streamableInit) {}

const char *const TCheckBoxes::name = "TCheckBoxes";

TStreamable *TCheckBoxes::build() { return new TCheckBoxes(streamableInit); }

TStreamableClass RCheckBoxes(TCheckBoxes::name, TCheckBoxes::build, __DELTA(TCheckBoxes));

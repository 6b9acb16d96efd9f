/*
 * Provides scroll bars, the scrolling and list views that follow them, and the history list that
 * drops down from an input line. A bar's value changes in setParams, which broadcasts
 * cmScrollBarChanged with the bar as infoPtr; TScroller answers by moving delta and TListViewer by
 * moving its focus. The views also push their position into the bars, and the exchange ends
 * because an unchanged value is not broadcast. List contents reach the drawing code through
 * getText, which subclasses override. History strings sit in one shared block, which THistory
 * fills from its line and THistoryWindow shows as a modal list.
 */
#include <tvision/lists.h>
#include <tvision/tkeys.h>
#include "nocase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Shows a view's scroll bar while the view is in use, hides it otherwise.
void showBar(TScrollBar *bar, Boolean inUse)
{
    if (!bar)
        return;
    if (inUse)
        bar->show();
    else
        bar->hide();
}

Boolean isDoubleClick(const TEvent &event)
{
    return Boolean(event.mouse.doubleClick || (event.mouse.eventFlags & meDoubleClick));
}

}  // namespace

// ---- TScrollBar ----------------------------------------------------------

TScrollChars TScrollBar::vChars = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
TScrollChars TScrollBar::hChars = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};

TScrollBar::TScrollBar(const TRect &bounds)
    : TView(bounds), value(0), minVal(0), maxVal(0), pgStep(1), arStep(1)
{
    // A bar one column wide is vertical; the other methods make the same test. The grow modes keep
    // it on the right or bottom edge of its owner and stretch it along that edge.
    if (size.x == 1) {
        growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        memcpy(chars, vChars, sizeof chars);
    } else {
        growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        memcpy(chars, hChars, sizeof chars);
    }
}

TPalette &TScrollBar::getPalette() const
{
    static TPalette palette(cpScrollBar, sizeof(cpScrollBar) - 1);
    return palette;
}

// At least 3, for two arrows and one track cell, so getSize() - 3 in getPos is never negative.
int TScrollBar::getSize() { return std::max(3, size.x == 1 ? size.y : size.x); }

int TScrollBar::getPos()
{
    int r = maxVal - minVal;
    if (r == 0)
        return 1;
    // Maps the value onto cells 1 to getSize() - 2, with half the range added for rounding. For
    // size 10 and range 0 to 100, value 50 gives (350 + 50) / 100 + 1 = 5, and value 100 gives
    // cell 8.
    return int((long(value - minVal) * (getSize() - 3) + (r >> 1)) / r) + 1;
}

void TScrollBar::draw() { drawPos(getPos()); }

void TScrollBar::drawPos(int pos)
{
    TDrawBuffer b;
    int s = getSize() - 1;
    b.moveChar(0, chars[0], getColor(2), 1);
    // With nothing to scroll, the track is drawn in another character and has no thumb;
    // getPartCode likewise reports no indicator then.
    if (maxVal == minVal) {
        b.moveChar(1, chars[4], getColor(1), ushort(s - 1));
    } else {
        b.moveChar(1, chars[2], getColor(1), ushort(s - 1));
        b.moveChar(ushort(pos), chars[3], getColor(3), 1);
    }
    b.moveChar(ushort(s), chars[1], getColor(2), 1);
    // The cells were built as one run; for a vertical bar size.x is 1, so writeBuf lays the same
    // run out downwards.
    writeBuf(0, 0, short(size.x), short(size.y), b);
}

int TScrollBar::getPartCode(TPoint mouse)
{
    if (!getExtent().contains(mouse))
        return -1;
    int mark = size.x == 1 ? mouse.y : mouse.x;
    int pos = getPos();
    int s = getSize() - 1;
    if (mark == pos && maxVal != minVal)
        return sbIndicator;
    int part;
    if (mark < 1)
        part = sbLeftArrow;
    else if (mark < pos)
        part = sbPageLeft;
    else if (mark < s)
        part = sbPageRight;
    else
        part = sbRightArrow;
    // The vertical part codes are the horizontal ones plus 4, which leaves alone the two low bits
    // that scrollStep tests.
    return size.x == 1 ? part + 4 : part;
}

void TScrollBar::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        // Sent before the value changes, so that a list using this bar can select itself first.
        message(owner, evBroadcast, cmScrollBarClicked, this);
        int part = getPartCode(makeLocal(event.mouse.where));
        if (part < 0) {
            clearEvent(event);
            return;
        }
        if (part != sbIndicator) {
            do {
                // The part is worked out again on each repeat, so paging stops once the thumb
                // arrives under the mouse, and stepping pauses while the mouse is off the part
                // first pressed.
                if (getPartCode(makeLocal(event.mouse.where)) == part)
                    setValue(value + scrollStep(part));
            } while (mouseEvent(event, evMouseAuto));
        } else {
            // Dragging the thumb: follow the mouse along the track, then
            // turn the thumb's place into a value.
            int s = getSize() - 1;
            int p = getPos();
            TRect area = getExtent();
            // The mouse may stray one cell off the bar without losing the thumb.
            area.grow(1, 1);
            do {
                TPoint mouse = makeLocal(event.mouse.where);
                if (area.contains(mouse)) {
                    int i = std::min(std::max(size.x == 1 ? mouse.y : mouse.x, 1), s - 1);
                    if (i != p) {
                        p = i;
                        drawPos(p);
                    }
                }
            } while (mouseEvent(event, evMouseMove));
            // Only the thumb moves during the drag; the value is set once, on release. This
            // reverses getPos: with size 10, s is 9, and cell 5 in a range of 0 to 100 gives (400
            // + 3) / 7 = 57, which getPos maps back to cell 5. With s at 2 there is a single track
            // cell and the division would be by zero.
            if (s > 2)
                setValue(minVal +
                         int((long(p - 1) * (maxVal - minVal) + ((s - 2) >> 1)) / (s - 2)));
        }
        clearEvent(event);
    } else if (event.what == evKeyDown && (state & sfVisible)) {
        // A part of -1 means that i already holds the target, as for the keys that jump to either
        // end. Keys not listed return without clearing the event, so other views can still use
        // them.
        int part = -1;
        int i = value;
        ushort key = ctrlToArrow(event.keyDown.keyCode);
        if (size.x == 1) {
            switch (key) {
            case kbUp: part = sbUpArrow; break;
            case kbDown: part = sbDownArrow; break;
            case kbPgUp: part = sbPageUp; break;
            case kbPgDn: part = sbPageDown; break;
            case kbCtrlPgUp: i = minVal; break;
            case kbCtrlPgDn: i = maxVal; break;
            default: return;
            }
        } else {
            switch (key) {
            case kbLeft: part = sbLeftArrow; break;
            case kbRight: part = sbRightArrow; break;
            case kbCtrlLeft: part = sbPageLeft; break;
            case kbCtrlRight: part = sbPageRight; break;
            case kbHome: i = minVal; break;
            case kbEnd: i = maxVal; break;
            default: return;
            }
        }
        message(owner, evBroadcast, cmScrollBarClicked, this);
        if (part >= 0)
            i = value + scrollStep(part);
        setValue(i);
        clearEvent(event);
    }
}

void TScrollBar::scrollDraw() { message(owner, evBroadcast, cmScrollBarChanged, this); }

int TScrollBar::scrollStep(int part)
{
    // Bit 1 of the part code chooses a page over an arrow step, and bit 0 chooses forward over
    // back.
    int step = (part & 2) ? pgStep : arStep;
    return (part & 1) ? step : -step;
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep)
{
    // Callers may pass a maximum below the minimum, as an empty list does with range - 1; the
    // range then shrinks to one value.
    aMax = std::max(aMax, aMin);
    aValue = std::min(std::max(aValue, aMin), aMax);
    int old = value;
    pgStep = aPgStep;
    arStep = aArStep;
    if (old != aValue || minVal != aMin || maxVal != aMax) {
        value = aValue;
        minVal = aMin;
        maxVal = aMax;
        drawView();
        // Only a changed value is broadcast. This stops a view that answers by setting the same
        // value from starting an endless exchange.
        if (old != aValue)
            scrollDraw();
    }
}

void TScrollBar::setRange(int aMin, int aMax) { setParams(value, aMin, aMax, pgStep, arStep); }

void TScrollBar::setStep(int aPgStep, int aArStep)
{
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}

void TScrollBar::setValue(int aValue) { setParams(aValue, minVal, maxVal, pgStep, arStep); }

TScrollBar *TWindow::standardScrollBar(ushort aOptions)
{
    TRect r = getExtent();
    // The bars lie on the window frame, clear of its corners. In a window of 30 by 10 the vertical
    // bar takes column 29, rows 1 to 8, and the horizontal one row 9, columns 2 to 27.
    if (aOptions & sbVertical)
        r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
    else
        r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    TScrollBar *s = new TScrollBar(r);
    insert(s);
    // Lets the bar see keys that the focused view left unhandled.
    if (aOptions & sbHandleKeyboard)
        s->options |= ofPostProcess;
    return s;
}

// ---- TScroller -----------------------------------------------------------

TScroller::TScroller(const TRect &bounds, TScrollBar *aHScrollBar, TScrollBar *aVScrollBar)
    : TView(bounds), drawLock(0), drawFlag(False), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar)
{
    delta.x = delta.y = limit.x = limit.y = 0;
    options |= ofSelectable;
    eventMask |= evBroadcast;
}

void TScroller::shutDown()
{
    // The bars are separate views that may go away first; the null tests in the other methods rely
    // on these pointers being dropped here.
    hScrollBar = vScrollBar = nullptr;
    TView::shutDown();
}

TPalette &TScroller::getPalette() const
{
    static TPalette palette(cpScroller, sizeof(cpScroller) - 1);
    return palette;
}

void TScroller::changeBounds(const TRect &bounds)
{
    setBounds(bounds);
    // The lock holds back redraws caused by the bars while their limits change. The drawView below
    // covers them all, so a pending drawFlag is dropped.
    ++drawLock;
    setLimit(limit.x, limit.y);
    --drawLock;
    drawFlag = False;
    drawView();
}

void TScroller::checkDraw()
{
    // drawLock is a count, so locked sections can nest; a draw held back by one waits until the
    // outermost has ended.
    if (drawLock == 0 && drawFlag) {
        drawFlag = False;
        drawView();
    }
}

void TScroller::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        event.message.infoPtr &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar))
        scrollDraw();
}

void TScroller::scrollDraw()
{
    TPoint d;
    d.x = hScrollBar ? hScrollBar->value : 0;
    d.y = vScrollBar ? vScrollBar->value : 0;
    if (d != delta) {
        // Moves the cursor against the scroll so that it stays on the same text: when delta.y goes
        // from 10 to 13, a cursor in row 5 moves to row 2.
        setCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
        delta = d;
        if (drawLock != 0)
            drawFlag = True;
        else
            drawView();
    }
}

void TScroller::scrollTo(int x, int y)
{
    // Both bars may broadcast a change; under the lock they lead to one redraw instead of two.
    ++drawLock;
    if (hScrollBar)
        hScrollBar->setValue(x);
    if (vScrollBar)
        vScrollBar->setValue(y);
    --drawLock;
    checkDraw();
}

void TScroller::setLimit(int x, int y)
{
    limit.x = x;
    limit.y = y;
    ++drawLock;
    // The largest value is the one that brings the last column to the right edge: 100 columns in a
    // view 40 wide scroll from 0 to 60. A page is one column less than the view, so one column
    // stays in sight.
    if (hScrollBar)
        hScrollBar->setParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar)
        vScrollBar->setParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    --drawLock;
    checkDraw();
}

void TScroller::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfActive | sfSelected)) {
        Boolean inUse = Boolean(getState(sfActive) && getState(sfSelected));
        showBar(hScrollBar, inUse);
        showBar(vScrollBar, inUse);
    }
}

// ---- TListViewer ---------------------------------------------------------

TListViewer::TListViewer(const TRect &bounds, ushort aNumCols, TScrollBar *aHScrollBar,
                         TScrollBar *aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar),
      numCols(short(std::max<ushort>(aNumCols, 1))), topItem(0), focused(0), range(0)
{
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast;
    // The vertical bar's value is an item number. With several columns an arrow click moves by
    // size.y items, which is one column across.
    if (vScrollBar) {
        if (numCols == 1)
            vScrollBar->setStep(size.y - 1, 1);
        else
            vScrollBar->setStep(size.y * numCols, size.y);
    }
    if (hScrollBar)
        hScrollBar->setStep(size.x / numCols, 1);
}

void TListViewer::shutDown()
{
    hScrollBar = vScrollBar = nullptr;
    TView::shutDown();
}

TPalette &TListViewer::getPalette() const
{
    static TPalette palette(cpListViewer, sizeof(cpListViewer) - 1);
    return palette;
}

void TListViewer::changeBounds(const TRect &bounds)
{
    TView::changeBounds(bounds);
    if (hScrollBar)
        hScrollBar->setStep(size.x / numCols, hScrollBar->arStep);
    if (vScrollBar)
        vScrollBar->setStep(size.y, vScrollBar->arStep);
}

void TListViewer::draw()
{
    const Boolean active = Boolean((state & (sfSelected | sfActive)) == (sfSelected | sfActive));
    ushort normalColor = active ? getColor(1) : getColor(2);
    ushort focusedColor = getColor(3);
    ushort selectedColor = getColor(4);
    int indent = hScrollBar ? std::max(hScrollBar->value, 0) : 0;
    // The extra cell puts the last column's divider at or beyond the right edge, where writeLine
    // cuts it off: a single column in a view 20 wide is 21 cells, with its divider at cell 20.
    int colWidth = size.x / numCols + 1;
    for (int i = 0; i < size.y; ++i) {
        TDrawBuffer b;
        for (int j = 0; j < numCols; ++j) {
            // Items run down one column and then on to the next: with 5 rows and topItem 10, row 2
            // of the second column shows item 1 * 5 + 2 + 10 = 17.
            int item = j * size.y + i + topItem;
            int curCol = j * colWidth;
            ushort color;
            if (active && focused == item && range > 0) {
                color = focusedColor;
                setCursor(curCol + 1, i);
            } else if (item < range && isSelected(short(item))) {
                color = selectedColor;
            } else {
                color = normalColor;
            }
            b.moveChar(ushort(curCol), ' ', color, ushort(colWidth));
            if (item < range) {
                char text[256];
                getText(text, short(item), 255);
                text[255] = 0;
                int len = int(strlen(text));
                // A text scrolled wholly out to the left leaves its cell blank. Two cells of the
                // column are kept for the leading blank and the divider.
                if (indent < len && colWidth > 2) {
                    char shown[256];
                    int n = std::min(len - indent, colWidth - 2);
                    memcpy(shown, text + indent, size_t(n));
                    shown[n] = 0;
                    b.moveStr(ushort(curCol + 1), shown, color);
                }
            } else if (i == 0 && j == 0) {
                b.moveStr(ushort(curCol + 1), "<empty>", getColor(1));
            }
            b.moveChar(ushort(curCol + colWidth - 1), '\xB3', getColor(5), 1);
        }
        writeLine(0, short(i), short(size.x), 1, b);
    }
}

// Takes the item as given, without a range check; focusItemNum does the clamping. With several
// columns topItem moves by whole columns: with 5 rows and 2 columns, going from topItem 0 to item
// 17 gives 17 - 2 - 5 = 10, so item 17 appears in the second column.
void TListViewer::focusItem(short item)
{
    focused = item;
    const int page = size.y * numCols;
    if (size.y > 0) {
        if (item < topItem)
            topItem = numCols == 1 ? item : short(item - item % size.y);
        else if (item >= topItem + page)
            topItem = numCols == 1 ? short(item - size.y + 1)
                                   : short(item - item % size.y - size.y * (numCols - 1));
        if (topItem < 0)
            topItem = 0;
    }
    // This may broadcast back to handleEvent. Since focused is already set, the values agree there
    // and the list is only redrawn.
    if (vScrollBar)
        vScrollBar->setValue(item);
    drawView();
}

void TListViewer::focusItemNum(short item)
{
    if (item >= range)
        item = short(range - 1);
    if (item < 0)
        item = 0;
    // An empty list has nothing to focus, and item 0 would be out of range.
    if (range > 0)
        focusItem(item);
}

void TListViewer::getText(char *dest, short, short) { dest[0] = 0; }

Boolean TListViewer::isSelected(short item) { return Boolean(item == focused); }

void TListViewer::selectItem(short) { message(owner, evBroadcast, cmListItemSelected, this); }

void TListViewer::setRange(short aRange)
{
    range = std::max<short>(aRange, 0);
    // Keeps the focus on an existing item when the list shrinks, or at 0 when it is empty. Code
    // that uses focused as an item must therefore test range as well.
    if (focused >= range)
        focused = short(range > 0 ? range - 1 : 0);
    if (topItem > focused)
        topItem = focused;
    if (vScrollBar)
        vScrollBar->setParams(focused, 0, range - 1, vScrollBar->pgStep, vScrollBar->arStep);
    drawView();
}

void TListViewer::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive | sfVisible)) {
        Boolean inUse = Boolean(getState(sfActive) && getState(sfVisible));
        showBar(hScrollBar, inUse);
        showBar(vScrollBar, inUse);
        drawView();
    }
}

void TListViewer::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        // Read now because mouseEvent below overwrites the event.
        const Boolean twice = isDoubleClick(event);
        const int colWidth = size.x / numCols + 1;
        // The reverse of the item arithmetic in draw.
        auto itemAt = [&](TPoint m) { return m.y + size.y * (m.x / colWidth) + topItem; };
        int newItem = focused;
        if (mouseInView(event.mouse.where))
            newItem = itemAt(makeLocal(event.mouse.where));
        int oldItem = focused;
        do {
            if (newItem != oldItem) {
                focusItemNum(short(newItem));
                drawView();
            }
            oldItem = newItem;
            TPoint mouse = makeLocal(event.mouse.where);
            // Inside the view the focus follows the mouse. Outside it, every event taken while the
            // button is held moves the focus by one item, or by one column's worth in a list with
            // several columns, which scrolls the list.
            if (mouseInView(event.mouse.where)) {
                newItem = itemAt(mouse);
            } else if (numCols == 1) {
                if (mouse.y < 0)
                    newItem = focused - 1;
                else if (mouse.y >= size.y)
                    newItem = focused + 1;
            } else {
                if (mouse.x < 0)
                    newItem = focused - size.y;
                else if (mouse.x >= size.x)
                    newItem = focused + size.y;
            }
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        // The loop applies newItem at the start of its next pass, so the last one found is still
        // to be applied here.
        focusItemNum(short(newItem));
        drawView();
        if (twice && range > focused)
            selectItem(focused);
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        int newItem;
        if (event.keyDown.charScan.charCode == ' ' && focused < range) {
            selectItem(focused);
            newItem = focused;
        } else {
            switch (ctrlToArrow(event.keyDown.keyCode)) {
            case kbUp: newItem = focused - 1; break;
            case kbDown: newItem = focused + 1; break;
            // With one column, left and right are left uncleared for another view, such as a
            // horizontal scroll bar.
            case kbRight:
                if (numCols == 1)
                    return;
                newItem = focused + size.y;
                break;
            case kbLeft:
                if (numCols == 1)
                    return;
                newItem = focused - size.y;
                break;
            case kbPgDn: newItem = focused + size.y * numCols; break;
            case kbPgUp: newItem = focused - size.y * numCols; break;
            // Home and End stay within the visible page; the Ctrl-Page keys go to the ends of the
            // list. Targets out of range are clamped by focusItemNum.
            case kbHome: newItem = topItem; break;
            case kbEnd: newItem = topItem + size.y * numCols - 1; break;
            case kbCtrlPgDn: newItem = range - 1; break;
            case kbCtrlPgUp: newItem = 0; break;
            default: return;
            }
        }
        focusItemNum(short(newItem));
        drawView();
        clearEvent(event);
    } else if (event.what == evBroadcast && (options & ofSelectable) && event.message.infoPtr) {
        void *from = event.message.infoPtr;
        if (event.message.command == cmScrollBarClicked &&
            (from == hScrollBar || from == vScrollBar)) {
            select();
        } else if (event.message.command == cmScrollBarChanged) {
            if (from == vScrollBar) {
                // The values already agree when the change came from focusItem, so only a move of
                // the bar itself shifts the focus.
                if (vScrollBar->value != focused)
                    focusItemNum(short(vScrollBar->value));
                drawView();
            } else if (from == hScrollBar) {
                drawView();
            }
        }
    }
}

// ---- TListBox ------------------------------------------------------------

TListBox::TListBox(const TRect &bounds, ushort aNumCols, TScrollBar *aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar), items(nullptr)
{
    setRange(0);
}

TListBox::~TListBox()
{
    // The box owns its collection and destroys it here, or in newList when another replaces it.
    if (items)
        TObject::destroy(items);
}

ushort TListBox::dataSize() { return sizeof(TListBoxRec); }

void TListBox::getData(void *rec)
{
    TListBoxRec *p = (TListBoxRec *)rec;
    // Hands out the pointer itself, and the box goes on owning the list; the caller must not
    // destroy it while it is in use here.
    p->items = items;
    p->selection = ushort(focused);
}

void TListBox::setData(void *rec)
{
    TListBoxRec *p = (TListBoxRec *)rec;
    newList(p->items);
    focusItemNum(short(p->selection));
    drawView();
}

void TListBox::getText(char *dest, short item, short maxLen)
{
    dest[0] = 0;
    if (!items || item < 0 || item >= items->getCount())
        return;
    const char *s = (const char *)items->at(item);
    if (s) {
        // strncpy adds no terminator when the text fills maxLen, so dest needs room for maxLen + 1
        // characters.
        strncpy(dest, s, size_t(maxLen));
        dest[maxLen] = 0;
    }
}

void TListBox::newList(TNSCollection *aList)
{
    // Passing the current list again must not destroy it; the call then just takes up its new
    // count and returns to the first item.
    if (items && items != aList)
        TObject::destroy(items);
    items = aList;
    topItem = 0;
    focused = 0;
    // Item numbers are of type short, so items past the first 32767 are not shown.
    setRange(short(aList ? std::min(aList->getCount(), 32767) : 0));
    if (range > 0)
        focusItem(0);
    drawView();
}

// ---- TSortedListBox ------------------------------------------------------

TSortedListBox::TSortedListBox(const TRect &bounds, ushort aNumCols, TScrollBar *aScrollBar)
    : TListBox(bounds, aNumCols, aScrollBar), shiftState(0), searchPos(-1)
{
    searchText[0] = 0;
    showCursor();
    setCursor(1, 0);
}

void TSortedListBox::newList(TNSCollection *aList)
{
    TListBox::newList(aList);
    // searchPos is the index of the last character typed, and -1 means that no search is under
    // way.
    searchPos = -1;
    searchText[0] = 0;
}

void *TSortedListBox::getKey(const char *s) { return const_cast<char *>(s); }

void TSortedListBox::handleEvent(TEvent &event)
{
    const short before = focused;
    // The base class goes first and clears the keys it uses, so only the rest reach the search. If
    // it moved the focus, the next character typed starts a new search.
    TListBox::handleEvent(event);
    if (focused != before)
        searchPos = -1;
    if (event.what != evKeyDown || !items)
        return;
    const uchar ch = event.keyDown.charScan.charCode;
    const Boolean back = Boolean(event.keyDown.keyCode == kbBack);
    if (ch < ' ' && !back)
        return;
    const short oldPos = searchPos;
    char typed[256];
    // The key is tried on a copy, so one that matches nothing leaves the search text as it was.
    memcpy(typed, searchText, sizeof typed);
    if (back) {
        if (searchPos < 0)
            return;
        // Removing the only character takes searchPos to -1, which counts as a match below and
        // leaves the focus where it is.
        typed[searchPos] = 0;
        --searchPos;
    } else {
        // The text can fill indexes 0 to 254, and index 255 is kept for the terminator.
        if (searchPos >= 254)
            return;
        if (searchPos < 0)
            shiftState = uchar(event.keyDown.controlKeyState);
        ++searchPos;
        typed[searchPos] = char(ch);
        typed[searchPos + 1] = 0;
    }
    int found = 0;
    Boolean matched = False;
    if (searchPos < 0) {
        matched = True;
    } else {
        // When the key is absent, search still sets found to the place where it would go, which is
        // where items beginning with it start. In a sorted list of Apple, Banana and Cherry, "B"
        // gives 1 and matches; "Bx" gives 2, Cherry does not match, and the key is rejected. Past
        // the last item found equals the count, hence the range test.
        list()->search(getKey(typed), found);
        if (found < range) {
            char text[256];
            getText(text, short(found), 255);
            matched = Boolean(compareNoCase(text, typed, size_t(searchPos + 1)) == 0);
        }
    }
    if (matched) {
        memcpy(searchText, typed, sizeof searchText);
        if (searchPos >= 0 && found != focused)
            focusItem(short(found));
    } else {
        searchPos = oldPos;
    }
    // A letter is used up even when it matched nothing, so that it does not go on to act as a
    // shortcut elsewhere. Other rejected characters pass on.
    if (searchPos != oldPos || isalpha(ch))
        clearEvent(event);
}

// ---- History lists -------------------------------------------------------

ushort historySize = 1024;

namespace {

// Every list's strings in one sequence, oldest first. Each string costs
// its length plus two bytes (list id and length), as in one shared block.
std::vector<std::pair<uchar, std::string>> &historyBlock()
{
    static std::vector<std::pair<uchar, std::string>> block;
    return block;
}

size_t historyUsed()
{
    size_t n = 0;
    for (const auto &e : historyBlock())
        n += e.second.size() + 2;
    return n;
}

}  // namespace

// Adding a string the list already has moves it to the newest place, since the old entry is
// removed first. Null and empty strings are ignored.
void historyAdd(uchar id, const char *str)
{
    if (!str || !*str)
        return;
    auto &block = historyBlock();
    std::string s(str, strnlen(str, 255));
    block.erase(std::remove_if(block.begin(), block.end(),
                               [&](const std::pair<uchar, std::string> &e) {
                                   return e.first == id && e.second == s;
                               }),
                block.end());
    block.emplace_back(id, s);
    // The limit is shared by all lists, so the oldest string goes whichever list it belongs to. At
    // 12 bytes for a string of 10 characters, 1024 bytes hold 85 of them.
    while (!block.empty() && historyUsed() > historySize)
        block.erase(block.begin());
}

// The index counts only strings with this id, from 0 for the oldest. The pointer leads into the
// block, so it holds only until the history is next changed; null means no such string.
const char *historyStr(uchar id, int index)
{
    int n = 0;
    for (const auto &e : historyBlock())
        if (e.first == id && n++ == index)
            return e.second.c_str();
    return nullptr;
}

ushort historyCount(uchar id)
{
    ushort n = 0;
    for (const auto &e : historyBlock())
        if (e.first == id)
            ++n;
    return n;
}

void clearHistory() { historyBlock().clear(); }

void initHistory() { clearHistory(); }

void doneHistory() { clearHistory(); }

// ---- THistoryViewer, THistoryWindow, THistory ----------------------------

THistoryViewer::THistoryViewer(const TRect &bounds, TScrollBar *aHScrollBar,
                               TScrollBar *aVScrollBar, ushort aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), historyId(aHistoryId)
{
    setRange(short(historyCount(uchar(historyId))));
    // The newest string is the line's own text; offer the one before it.
    if (range > 1)
        focusItem(1);
    // A view 30 wide shows 29 characters of a string. With a longest string of 40 the bar goes up
    // to 13, which brings its end into view with two blank cells to spare.
    if (hScrollBar)
        hScrollBar->setRange(0, historyWidth() - size.x + 3);
}

TPalette &THistoryViewer::getPalette() const
{
    static TPalette palette(cpHistoryViewer, sizeof(cpHistoryViewer) - 1);
    return palette;
}

// With three strings stored, item 0 asks for index 2 and item 2 for index 0. An item past the end
// gives a negative index, which finds nothing and leaves dest empty.
void THistoryViewer::getText(char *dest, short item, short maxLen)
{
    // Newest first.
    const char *s = historyStr(uchar(historyId), historyCount(uchar(historyId)) - 1 - item);
    dest[0] = 0;
    if (s) {
        strncpy(dest, s, size_t(maxLen));
        dest[maxLen] = 0;
    }
}

int THistoryViewer::historyWidth()
{
    int w = 0;
    for (int i = 0; i < historyCount(uchar(historyId)); ++i)
        w = std::max(w, int(strlen(historyStr(uchar(historyId), i))));
    return w;
}

void THistoryViewer::handleEvent(TEvent &event)
{
    // Caught before the base class sees it, so a double click closes the window with the item
    // focused by its first click.
    if ((event.what == evMouseDown && isDoubleClick(event)) ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
        endModal(cmOK);
        clearEvent(event);
    } else if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
               (event.what == evCommand && event.message.command == cmCancel)) {
        endModal(cmCancel);
        clearEvent(event);
    } else {
        TListViewer::handleEvent(event);
    }
}

THistoryWindow::THistoryWindow(const TRect &bounds, ushort historyId)
    : TWindowInit(&THistoryWindow::initFrame), TWindow(bounds, nullptr, wnNoNumber), viewer(nullptr)
{
    flags = wfClose;
    viewer = initViewer(getExtent(), this, historyId);
    if (viewer)
        insert(viewer);
}

TPalette &THistoryWindow::getPalette() const
{
    static TPalette thePalette(cpHistoryWindow, sizeof(cpHistoryWindow) - 1);
    return thePalette;
}

// dest must hold 256 characters; it is left empty when the list has no items.
void THistoryWindow::getSelection(char *dest)
{
    dest[0] = 0;
    if (viewer && viewer->range > 0)
        viewer->getText(dest, viewer->focused, 255);
}

TListViewer *THistoryWindow::initViewer(TRect r, TWindow *win, ushort historyId)
{
    r.grow(-1, -1);
    return new THistoryViewer(r, win->standardScrollBar(sbHorizontal | sbHandleKeyboard),
                              win->standardScrollBar(sbVertical | sbHandleKeyboard), historyId);
}

const char *THistory::icon = "\xDE~\x19~\xDD";

THistory::THistory(const TRect &bounds, TInputLine *aLink, ushort aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId)
{
    // Lets this view take the Down key after the focused input line has passed it by.
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

void THistory::shutDown()
{
    link = nullptr;
    TView::shutDown();
}

TPalette &THistory::getPalette() const
{
    static TPalette palette(cpHistory, sizeof(cpHistory) - 1);
    return palette;
}

void THistory::draw()
{
    TDrawBuffer b;
    // getColor returns two colours here: entry 2 in the low byte for the outer characters, and
    // entry 1 in the high byte for the one between the tildes.
    b.moveCStr(0, icon, getColor(0x0102));
    writeLine(0, 0, short(size.x), short(size.y), b);
}

THistoryWindow *THistory::initHistoryWindow(const TRect &bounds)
{
    THistoryWindow *p = new THistoryWindow(bounds, historyId);
    p->helpCtx = link->helpCtx;
    return p;
}

void THistory::recordHistory(const char *s) { historyAdd(uchar(historyId), s); }

void THistory::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (!link)
        return;
    if (event.what == evMouseDown ||
        (event.what == evKeyDown && ctrlToArrow(event.keyDown.keyCode) == kbDown &&
         (link->state & sfFocused))) {
        link->select();
        // Stored before the window is built, so that the line's own text is the newest entry and
        // the viewer starts on the one before it.
        recordHistory(link->data);
        // For a line in row 5 from column 10 to 29, the window spans columns 9 to 30 and rows 4 to
        // 11, which leaves six rows for strings inside the frame. Near the owner's edge it is
        // clipped and gets smaller.
        TRect r = link->getBounds();
        r.a.x--;
        r.b.x++;
        r.b.y += 7;
        // The list opens over the line, its top frame on the row above.
        r.a.y--;
        r.intersect(owner->getExtent());
        r.b.y--;
        THistoryWindow *w = initHistoryWindow(r);
        if (w) {
            ushort c = owner->execView(w);
            if (c == cmOK) {
                char chosen[256];
                w->getSelection(chosen);
                strncpy(link->data, chosen, size_t(link->maxLen));
                // The line's buffer must hold maxLen + 1 characters, as strncpy may leave a full
                // text without an end.
                link->data[link->maxLen] = 0;
                link->selectAll(True);
                link->drawView();
            }
            // execView only runs the window, so it must be destroyed here whatever the answer was.
            TObject::destroy(w);
        }
        clearEvent(event);
    } else if (event.what == evBroadcast) {
        // The text is stored when this view's own line loses the focus, or when anyone broadcasts
        // cmRecordHistory, which every history view in reach obeys.
        if ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
            event.message.command == cmRecordHistory)
            recordHistory(link->data);
    }
}

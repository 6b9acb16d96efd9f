/*
 * Draws a window's border and title and turns mouse presses and commands into moves, resizes,
 * zooms and closes. The frame is a subview that reads its window's flags, number, title and size
 * limits through owner, so that owner must be a TWindow. Presses on the close and zoom icons
 * become queued commands addressed to the window, while dragging runs directly from the frame.
 * Selecting the window passes the active state on to the frame, which redraws, and enables the
 * window's commands. Streaming handles the group first and then the window's own fields, in the
 * same order both ways.
 */
#include <tvision/views.h>

#include <algorithm>
#include <cstring>

// ---- TFrame ----------------------------------------------------------------

// Line characters by the lines meeting in a cell: 1 up, 2 right, 4 down,
// 8 left; 16 more for the double lines of an active frame.
char TFrame::frameChars[33] = "   \xC0 \xB3\xDA\xC3 \xD9\xC4\xC1\xBF\xB4\xC2\xC5   \xC8 "
                              "\xBA\xC9\xC7 \xBC\xCD\xCF\xBB\xB6\xD1 ";
const char *TFrame::closeIcon = "[~\xFE~]";
const char *TFrame::zoomIcon = "[~\x18~]";
const char *TFrame::unZoomIcon = "[~\x12~]";
const char *TFrame::dragIcon = "~\xC4\xD9~";

// The line bits of the left, middle and right cells of the top, middle and
// bottom rows; the active frame adds 16 to each.
static const uchar initFrame[18] = {0x06, 0x0A, 0x0C, 0x05, 0x00, 0x05, 0x03, 0x0A, 0x09,
                                    0x16, 0x1A, 0x1C, 0x15, 0x00, 0x15, 0x13, 0x1A, 0x19};

TFrame::TFrame(const TRect &bounds) : TView(bounds)
{
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast | evMouseUp;
}

TFrame::TFrame(StreamableInit) : TView(streamableInit) {}

// n is the index in initFrame of the row's left cell: 0, 3 or 6 for top, middle or bottom, and 9
// more for an active frame. Line bits are gathered in mask and turned into characters only at the
// end, so lines that meet are joined instead of overwriting one another.
void TFrame::frameLine(TDrawBuffer &frameBuf, short y, short n, uchar color)
{
    int w = std::min<int>(size.x, maxViewWidth);
    if (w <= 0)
        return;
    uchar mask[maxViewWidth];
    mask[0] = initFrame[n];
    for (int x = 1; x < w - 1; x++)
        mask[x] = initFrame[n + 1];
    mask[w - 1] = initFrame[n + 2];
    // Lines around subviews that ask for them, joined to this frame.
    TView *p = owner->last;
    if (p) {
        // The subviews form a ring in which last->next is the first, so the walk starts there and
        // ends after last itself.
        do {
            p = p->next;
            if (p == this || !(p->options & ofFramed) || !(p->state & sfVisible))
                continue;
            // These are the cells just outside the subview, where its line runs. A subview at x 1
            // has ax 0, so where its top line meets the side of an active frame, 0x15 gains 2 and
            // 4 and becomes 0x17, a tee open to the right.
            int ax = p->origin.x - 1, bx = p->origin.x + p->size.x;
            int ay = p->origin.y - 1, by = p->origin.y + p->size.y;
            if (y < ay || y > by)
                continue;
            if (y == ay || y == by) {
                uchar vert = (y == ay) ? 4 : 1;
                for (int x = std::max(ax + 1, 0); x < std::min(bx, w); x++)
                    mask[x] |= 0x0A;
                if (ax >= 0 && ax < w)
                    mask[ax] |= uchar(2 | vert);
                if (bx >= 0 && bx < w)
                    mask[bx] |= uchar(8 | vert);
            } else {
                if (ax >= 0 && ax < w)
                    mask[ax] |= 0x05;
                if (bx >= 0 && bx < w)
                    mask[bx] |= 0x05;
            }
        } while (p != owner->last);
    }
    for (int x = 0; x < w; x++)
        frameBuf.data[x] = ushort(uchar(frameChars[mask[x] & 0x1F]) | (color << 8));
}

void TFrame::draw()
{
    TWindow *win = static_cast<TWindow *>(owner);
    ushort cFrame, cTitle;
    short f;
    // Dragging is tested first, so a window being dragged gets single lines even while it is
    // active.
    if (state & sfDragging) {
        cFrame = 0x0505;
        cTitle = 0x0005;
        f = 0;
    } else if (!(state & sfActive)) {
        cFrame = 0x0101;
        cTitle = 0x0002;
        f = 0;
    } else {
        cFrame = 0x0503;
        cTitle = 0x0004;
        f = 9;
    }
    cFrame = getColor(cFrame);
    cTitle = getColor(cTitle);
    int width = size.x;
    // l is only the room offered to getTitle(), which may ignore it; the clipping that counts is
    // done on the returned string.
    int l = width - 10;
    if (win->flags & (wfClose | wfZoom))
        l -= 6;
    TDrawBuffer b;
    frameLine(b, 0, f, uchar(cFrame));
    if (win->number != wnNoNumber && win->number > 0 && win->number < 10) {
        l -= 4;
        // With a zoom icon in columns width - 5 to width - 3, the digit moves left to stay clear
        // of it.
        int i = (win->flags & wfZoom) ? 7 : 3;
        b.putChar(ushort(width - i), ushort('0' + win->number));
    }
    const char *title = win->getTitle(short(l));
    if (title) {
        // A width below 10 gives length 0. With width 40 and 11 characters, i is 14, so the title
        // fills columns 14 to 24 with blanks at 13 and 25.
        int tl = std::max(0, std::min<int>(strlen(title), width - 10));
        int i = (width - tl) >> 1;
        b.putChar(ushort(i - 1), ' ');
        b.moveBuf(ushort(i), title, cTitle, ushort(tl));
        b.putChar(ushort(i + tl), ' ');
    }
    // The icons come after the title, so they win where a long title's blanks reach their cells.
    // They appear only while active, the same state in which handleEvent() answers clicks on them.
    if (state & sfActive) {
        if (win->flags & wfClose)
            b.moveCStr(2, closeIcon, cFrame);
        if (win->flags & wfZoom) {
            TPoint minSize, maxSize;
            win->sizeLimits(minSize, maxSize);
            // zoom() makes the same comparison, so the icon tells which way the next zoom will go.
            b.moveCStr(ushort(width - 5), win->size == maxSize ? unZoomIcon : zoomIcon, cFrame);
        }
    }
    writeLine(0, 0, size.x, 1, b);
    for (int i = 1; i <= size.y - 2; i++) {
        frameLine(b, short(i), short(f + 3), uchar(cFrame));
        writeLine(0, short(i), size.x, 1, b);
    }
    frameLine(b, short(size.y - 1), short(f + 6), uchar(cFrame));
    if ((state & sfActive) && (win->flags & wfGrow))
        b.moveCStr(ushort(width - 2), dragIcon, cFrame);
    writeLine(0, short(size.y - 1), size.x, 1, b);
}

TPalette &TFrame::getPalette() const
{
    static TPalette palette(cpFrame, sizeof(cpFrame) - 1);
    return palette;
}

// Moves or resizes the frame's window by the mouse, within its owner.
static void dragWindow(TFrame *frame, TEvent &event, uchar mode)
{
    TWindow *win = static_cast<TWindow *>(frame->owner);
    // Without an owner there is no area to drag within, and the event is left uncleared.
    if (!win->owner)
        return;
    TRect limits = win->owner->getExtent();
    TPoint min, max;
    win->sizeLimits(min, max);
    win->dragView(event, win->dragMode | mode, limits, min, max);
    frame->clearEvent(event);
}

void TFrame::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (event.what != evMouseDown)
        return;
    TWindow *win = static_cast<TWindow *>(owner);
    TPoint mouse = makeLocal(event.mouse.where);
    if (mouse.y == 0) {
        if ((win->flags & wfClose) && (state & sfActive) && mouse.x >= 2 && mouse.x <= 4) {
            // Mouse moves are swallowed until the button is released. The release must also fall
            // on the icon, so sliding off it cancels the close, and the press is used up either
            // way.
            while (mouseEvent(event, evMouseMove))
                ;
            mouse = makeLocal(event.mouse.where);
            if (event.what == evMouseUp && mouse.y == 0 && mouse.x >= 2 && mouse.x <= 4) {
                event.what = evCommand;
                event.message.command = cmClose;
                // TWindow::handleEvent() compares this pointer with itself, so other windows
                // ignore the command.
                event.message.infoPtr = owner;
                putEvent(event);
            }
            clearEvent(event);
        } else if ((win->flags & wfZoom) && (state & sfActive) &&
                   (event.mouse.doubleClick || (mouse.x >= size.x - 5 && mouse.x <= size.x - 3))) {
            // Reached by a double click on the top row outside an active close icon, or by a click
            // on the zoom icon: columns 35 to 37 at width 40.
            event.what = evCommand;
            event.message.command = cmZoom;
            event.message.infoPtr = owner;
            putEvent(event);
            clearEvent(event);
        } else if (win->flags & wfMove)
            dragWindow(this, event, dmDragMove);
    } else if ((state & sfActive) && mouse.x >= size.x - 2 && mouse.y >= size.y - 1 &&
               (win->flags & wfGrow))
        dragWindow(this, event, dmDragGrow);
}

void TFrame::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging))
        drawView();
}

const char *const TFrame::name = "TFrame";

TStreamable *TFrame::build() { return new TFrame(streamableInit); }

TStreamableClass RFrame(TFrame::name, TFrame::build, __DELTA(TFrame));

// ---- TWindow ---------------------------------------------------------------

TPoint TWindow::minWinSize = {16, 6};

TWindowInit::TWindowInit(TFrame *(*cFrame)(TRect)) : createFrame(cFrame) {}

TWindow::TWindow(const TRect &bounds, const char *aTitle, short aNumber)
    : TWindowInit(&TWindow::initFrame), TGroup(bounds), flags(wfMove | wfGrow | wfClose | wfZoom),
      zoomRect(getBounds()), number(aNumber), palette(wpBlueWindow), frame(nullptr),
      title(newStr(aTitle))
{
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    // The frame is made through a function pointer because a virtual call in a constructor would
    // not reach a derived class. Once inserted it belongs to the group, which is why the
    // destructor frees only the title.
    if (createFrame && (frame = createFrame(getExtent())) != nullptr)
        insert(frame);
}

// No frame is created here; read() takes it from the stream along with the other fields.
TWindow::TWindow(StreamableInit) : TWindowInit(nullptr), TGroup(streamableInit) {}

TWindow::~TWindow() { delete[] title; }

void TWindow::close()
{
    if (valid(cmClose)) {
        // The pointer is dropped before teardown so that setState() cannot reach a frame already
        // destroyed. Nothing may use this object after destroy().
        frame = nullptr;
        destroy(this);
    }
}

void TWindow::shutDown()
{
    frame = nullptr;
    TGroup::shutDown();
}

TPalette &TWindow::getPalette() const
{
    static TPalette blue(cpBlueWindow, sizeof(cpBlueWindow) - 1);
    static TPalette cyan(cpCyanWindow, sizeof(cpCyanWindow) - 1);
    static TPalette gray(cpGrayWindow, sizeof(cpGrayWindow) - 1);
    switch (palette) {
    case wpCyanWindow: return cyan;
    case wpGrayWindow: return gray;
    default: return blue;
    }
}

const char *TWindow::getTitle(short) { return title; }

TFrame *TWindow::initFrame(TRect r) { return new TFrame(r); }

void TWindow::handleEvent(TEvent &event)
{
    // Subviews see the event first, so Tab changes the selection only if none of them used it.
    TGroup::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmResize:
            if ((flags & (wfMove | wfGrow)) && owner) {
                TRect limits = owner->getExtent();
                TPoint min, max;
                sizeLimits(min, max);
                // The window flags are passed as drag mode bits, so wfMove and wfGrow must keep
                // the values of dmDragMove and dmDragGrow.
                dragView(event, dragMode | (flags & (wfMove | wfGrow)), limits, min, max);
                clearEvent(event);
            }
            break;
        case cmClose:
            if ((flags & wfClose) &&
                (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                // The event is cleared before close(), since the window may no longer exist
                // afterwards.
                clearEvent(event);
                if (!(state & sfModal))
                    close();
                else {
                    // A modal window is still running its own event loop, so it is asked to end
                    // with cmCancel instead of being destroyed inside it.
                    event.what = evCommand;
                    event.message.command = cmCancel;
                    event.message.infoPtr = nullptr;
                    putEvent(event);
                    clearEvent(event);
                }
            }
            break;
        case cmZoom:
            if ((flags & wfZoom) &&
                (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                zoom();
                clearEvent(event);
            }
            break;
        }
    } else if (event.what == evKeyDown) {
        switch (event.keyDown.keyCode) {
        case kbTab:
            selectNext(False);
            clearEvent(event);
            break;
        case kbShiftTab:
            selectNext(True);
            clearEvent(event);
            break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               event.message.infoInt == number && (options & ofSelectable)) {
        select();
        clearEvent(event);
    }
}

void TWindow::setState(ushort aState, Boolean enable)
{
    TGroup::setState(aState, enable);
    if (aState & sfSelected) {
        // This nested call carries only sfActive, so it does not enter this branch again.
        setState(sfActive, enable);
        if (frame)
            frame->setState(sfActive, enable);
        // Only commands the flags allow are switched: with wfClose alone these are cmNext, cmPrev
        // and cmClose.
        TCommandSet windowCommands;
        windowCommands += cmNext;
        windowCommands += cmPrev;
        if (flags & (wfGrow | wfMove))
            windowCommands += cmResize;
        if (flags & wfClose)
            windowCommands += cmClose;
        if (flags & wfZoom)
            windowCommands += cmZoom;
        if (enable)
            enableCommands(windowCommands);
        else
            disableCommands(windowCommands);
    }
}

void TWindow::sizeLimits(TPoint &min, TPoint &max)
{
    // The maximum stays as TView sets it; only the minimum is replaced.
    TView::sizeLimits(min, max);
    min = minWinSize;
}

void TWindow::calcBounds(TRect &bounds, TPoint delta)
{
    TView::calcBounds(bounds, delta);
    // Only the corner of the computed bounds is kept; the size stays as it was. With an owner 60
    // wide and a window 30 wide, x 50 becomes 30, and a window wider than its owner goes to 0.
    TPoint o = bounds.a;
    o.x = std::max(0, std::min(o.x, owner->size.x - size.x));
    o.y = std::max(0, std::min(o.y, owner->size.y - size.y));
    bounds = TRect(o.x, o.y, o.x + size.x, o.y + size.y);
}

void TWindow::zoom()
{
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    // The bounds are saved only when leaving a smaller size, so zooming back restores them rather
    // than the full-size rectangle.
    if (size != maxSize) {
        zoomRect = getBounds();
        TRect r(0, 0, maxSize.x, maxSize.y);
        locate(r);
    } else
        locate(zoomRect);
}

const char *const TWindow::name = "TWindow";

TStreamable *TWindow::build() { return new TWindow(streamableInit); }

void TWindow::write(opstream &os)
{
    TGroup::write(os);
    os << flags << zoomRect << number << palette;
    // The frame was already written among the group's subviews, so this records a reference to
    // that object, not a second frame.
    os << frame;
    os.writeString(title);
}

void *TWindow::read(ipstream &is)
{
    TGroup::read(is);
    is >> flags >> zoomRect >> number >> palette;
    is >> frame;
    // The string now belongs to the window and is released by the destructor with delete[].
    title = is.readString();
    return this;
}

TStreamableClass RWindow(TWindow::name, TWindow::build, __DELTA(TWindow));

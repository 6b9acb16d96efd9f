/*
 * Provides the behaviour views inherit: place and size, drawing, selection, events, command sets
 * and streaming. A draw() fills a row and hands it to writeCells(); from there emitRow() removes
 * what views in front cover and emitUp() clips it and passes it to the owner, up to the root,
 * which writes the screen buffer. Moves and resizes go through locate(), which repaints what was
 * uncovered, while showing, hiding and focus changes go through setState(), which redraws or
 * broadcasts. Views of one owner form a ring through next, front to back, ending at owner->last.
 */
#include <tvision/views.h>
#include <tvision/app.h>

#include <algorithm>
#include <climits>
#include <cstring>

TPoint shadowSize = {2, 1};
uchar shadowAttr = 0x08;
Boolean TView::showMarkers = False;
uchar TView::errorAttr = 0xCF;
TView *TView::TheTopView = nullptr;
Boolean TView::commandSetChanged = False;

Boolean lowMemory() { return False; }

// ---- Command sets --------------------------------------------------------

TCommandSet::TCommandSet() { memset(cmds, 0, sizeof(cmds)); }

TCommandSet::TCommandSet(const TCommandSet &tc) { memcpy(cmds, tc.cmds, sizeof(cmds)); }

Boolean TCommandSet::has(int cmd) const
{
    // Numbers outside 0 to 255 count as enabled and cannot be switched off. Command 100 sits in
    // byte 12, bit 4.
    if (cmd < 0 || cmd > 255)
        return True;
    return Boolean((cmds[cmd >> 3] & (1 << (cmd & 7))) != 0);
}

void TCommandSet::disableCmd(int cmd)
{
    if (cmd >= 0 && cmd <= 255)
        cmds[cmd >> 3] &= uchar(~(1 << (cmd & 7)));
}

void TCommandSet::enableCmd(int cmd)
{
    if (cmd >= 0 && cmd <= 255)
        cmds[cmd >> 3] |= uchar(1 << (cmd & 7));
}

void TCommandSet::disableCmd(const TCommandSet &tc)
{
    for (int i = 0; i < 32; i++)
        cmds[i] &= uchar(~tc.cmds[i]);
}

void TCommandSet::enableCmd(const TCommandSet &tc)
{
    for (int i = 0; i < 32; i++)
        cmds[i] |= tc.cmds[i];
}

Boolean TCommandSet::isEmpty() const
{
    for (unsigned char cmd : cmds)
        if (cmd)
            return False;
    return True;
}

TCommandSet &TCommandSet::operator&=(const TCommandSet &tc)
{
    for (int i = 0; i < 32; i++)
        cmds[i] &= tc.cmds[i];
    return *this;
}

TCommandSet &TCommandSet::operator|=(const TCommandSet &tc)
{
    for (int i = 0; i < 32; i++)
        cmds[i] |= tc.cmds[i];
    return *this;
}

TCommandSet operator&(const TCommandSet &a, const TCommandSet &b)
{
    TCommandSet r(a);
    r &= b;
    return r;
}

TCommandSet operator|(const TCommandSet &a, const TCommandSet &b)
{
    TCommandSet r(a);
    r |= b;
    return r;
}

int operator==(const TCommandSet &a, const TCommandSet &b)
{
    return memcmp(a.cmds, b.cmds, sizeof(a.cmds)) == 0;
}

int operator!=(const TCommandSet &a, const TCommandSet &b) { return !(a == b); }

// At start every command is enabled except those that need a window.
static TCommandSet initialCommands()
{
    TCommandSet s;
    for (int i = 0; i < 256; i++)
        s.enableCmd(i);
    s.disableCmd(cmZoom);
    s.disableCmd(cmClose);
    s.disableCmd(cmResize);
    s.disableCmd(cmNext);
    s.disableCmd(cmPrev);
    return s;
}

TCommandSet TView::curCommandSet = initialCommands();

// ---- Palettes ------------------------------------------------------------

TPalette::TPalette(const char *d, ushort len) : data(new uchar[len + 1])
{
    // Byte 0 holds the number of entries, so colours are numbered from 1. With len 0, d is never
    // read and may be null.
    data[0] = uchar(len);
    if (len)
        memcpy(data + 1, d, len);
}

TPalette::TPalette(const TPalette &tp) : data(new uchar[tp.data[0] + 1])
{
    memcpy(data, tp.data, tp.data[0] + 1);
}

TPalette::~TPalette() { delete[] data; }

TPalette &TPalette::operator=(const TPalette &tp)
{
    if (this != &tp) {
        uchar *d = new uchar[tp.data[0] + 1];
        memcpy(d, tp.data, tp.data[0] + 1);
        delete[] data;
        data = d;
    }
    return *this;
}

// ---- Construction and geometry -------------------------------------------

TView::TView(const TRect &bounds)
    : next(nullptr), options(0), eventMask(evMouseDown | evKeyDown | evCommand), state(sfVisible),
      growMode(0), dragMode(dmLimitLoY), helpCtx(hcNoContext), owner(nullptr)
{
    cursor.x = cursor.y = 0;
    setBounds(bounds);
}

TView::TView(StreamableInit) {}

TView::~TView() {}

void TView::shutDown()
{
    // Hidden while still in the owner, because setState() needs the owner to repaint what lay
    // underneath.
    hide();
    if (owner)
        owner->remove(this);
}

void TView::sizeLimits(TPoint &min, TPoint &max)
{
    min.x = min.y = 0;
    if (owner)
        max = owner->size;
    else
        max.x = max.y = INT_MAX;
}

TRect TView::getBounds() const { return TRect(origin, origin + size); }

TRect TView::getExtent() const { return TRect(0, 0, size.x, size.y); }

TRect TView::getClipRect() const
{
    // The owner's clip is in the owner's coordinates, so the overlap is taken there and then moved
    // into this view's own.
    TRect clip = getBounds();
    if (owner)
        clip.intersect(owner->clip);
    clip.move(-origin.x, -origin.y);
    return clip;
}

Boolean TView::mouseInView(TPoint mouse) { return getExtent().contains(makeLocal(mouse)); }

Boolean TView::containsMouse(TEvent &event)
{
    return Boolean((state & sfVisible) && mouseInView(event.mouse.where));
}

void TView::setBounds(const TRect &bounds)
{
    origin = bounds.a;
    size = bounds.b - bounds.a;
}

void TView::changeBounds(const TRect &bounds)
{
    setBounds(bounds);
    drawView();
}

static int clampInt(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Moves or resizes the view, keeping the upper left corner of bounds and correcting its size to
// sizeLimits(); the caller's rectangle is changed too.
void TView::locate(TRect &bounds)
{
    TPoint min, max;
    sizeLimits(min, max);
    bounds.b.x = bounds.a.x + clampInt(bounds.b.x - bounds.a.x, min.x, max.x);
    bounds.b.y = bounds.a.y + clampInt(bounds.b.y - bounds.a.y, min.y, max.y);
    // r is the old place. changeBounds() draws the view at its new one, so without a shadow only
    // the old needs repainting; with one, the union of both is repainted, widened by the shadow.
    TRect r = getBounds();
    if (bounds != r) {
        changeBounds(bounds);
        if (owner && (state & sfVisible)) {
            if (state & sfShadow) {
                r.Union(bounds);
                r.b += shadowSize;
            }
            drawUnderRect(r, nullptr);
        }
    }
}

void TView::growTo(short x, short y)
{
    TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
    locate(r);
}

void TView::moveTo(short x, short y)
{
    TRect r(x, y, x + size.x, y + size.y);
    locate(r);
}

// One coordinate of a view's new bounds after its owner grew by d to s.
static int growCoord(int i, int s, int d, uchar growMode)
{
    // s is the new owner size and s - d the old. Relative growth scales with rounding: i 20 in an
    // owner going from 80 to 100 gives (2000 + 40) / 80 = 25. An old size of 0 cannot be scaled
    // from, so i stays.
    if (growMode & gfGrowRel) {
        if (s - d != 0)
            return (i * s + ((s - d) >> 1)) / (s - d);
        return i;
    }
    return i + d;
}

// Works out new bounds without applying them. The owner must exist and already have its new size;
// delta is how much it grew, negative if it shrank.
void TView::calcBounds(TRect &bounds, TPoint delta)
{
    bounds = getBounds();
    int s = owner->size.x, d = delta.x;
    if (growMode & gfGrowLoX)
        bounds.a.x = growCoord(bounds.a.x, s, d, growMode);
    if (growMode & gfGrowHiX)
        bounds.b.x = growCoord(bounds.b.x, s, d, growMode);
    s = owner->size.y;
    d = delta.y;
    if (growMode & gfGrowLoY)
        bounds.a.y = growCoord(bounds.a.y, s, d, growMode);
    if (growMode & gfGrowHiY)
        bounds.b.y = growCoord(bounds.b.y, s, d, growMode);
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    bounds.b.x = bounds.a.x + clampInt(bounds.b.x - bounds.a.x, minLim.x, maxLim.x);
    bounds.b.y = bounds.a.y + clampInt(bounds.b.y - bounds.a.y, minLim.y, maxLim.y);
}

// Forces the size into its limits, then the position, so that at least one row and column stay
// inside limits. With limits 0 to 80 and width 20, p.x may run from -19 to 79; dmLimitLoX raises
// the lower end to 0 and dmLimitHiX cuts the upper to 60. The high limits come last and win when
// the view is too large for both.
void TView::moveGrow(TPoint p, TPoint s, TRect &limits, TPoint minSize, TPoint maxSize, uchar mode)
{
    s.x = std::min(std::max(s.x, minSize.x), maxSize.x);
    s.y = std::min(std::max(s.y, minSize.y), maxSize.y);
    p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
    p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
    if (mode & dmLimitLoX)
        p.x = std::max(p.x, limits.a.x);
    if (mode & dmLimitLoY)
        p.y = std::max(p.y, limits.a.y);
    if (mode & dmLimitHiX)
        p.x = std::min(p.x, limits.b.x - s.x);
    if (mode & dmLimitHiY)
        p.y = std::min(p.y, limits.b.y - s.y);
    TRect r(p.x, p.y, p.x + s.x, p.y + s.y);
    locate(r);
}

void TView::change(uchar mode, TPoint delta, TPoint &p, TPoint &s, ushort ctrlState)
{
    if ((mode & dmDragMove) && !(ctrlState & (kbLeftShift | kbRightShift)))
        p += delta;
    else if ((mode & dmDragGrow) && (ctrlState & (kbLeftShift | kbRightShift)))
        s += delta;
}

void TView::dragView(TEvent &event, uchar mode, TRect &limits, TPoint minSize, TPoint maxSize)
{
    setState(sfDragging, True);
    if (event.what == evMouseDown) {
        if (mode & dmDragMove) {
            // The distance from pointer to origin is kept, so the cell that was grabbed stays
            // under the pointer: origin 10 and mouse 13 give -3, and a mouse at 20 puts the origin
            // at 17.
            TPoint p = origin - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(event.mouse.where, size, limits, minSize, maxSize, mode);
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        } else {
            TPoint p = size - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(origin, event.mouse.where, limits, minSize, maxSize, mode);
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        }
    } else {
        // Esc puts the view back here, and so does the program ending during the drag.
        TRect saveBounds = getBounds();
        do {
            TPoint p = origin, s = size;
            keyEvent(event);
            // keyEvent() can return without a key when the program is ending, so the event must
            // not be used.
            if (TEventQueue::terminating)
                break;
            ushort ks = event.keyDown.controlKeyState;
            TPoint d = {0, 0};
            switch (event.keyDown.keyCode) {
            case kbLeft:
                d.x = -1;
                change(mode, d, p, s, ks);
                break;
            case kbRight:
                d.x = 1;
                change(mode, d, p, s, ks);
                break;
            case kbUp:
                d.y = -1;
                change(mode, d, p, s, ks);
                break;
            case kbDown:
                d.y = 1;
                change(mode, d, p, s, ks);
                break;
            case kbCtrlLeft:
                d.x = -8;
                change(mode, d, p, s, ks);
                break;
            case kbCtrlRight:
                d.x = 8;
                change(mode, d, p, s, ks);
                break;
            case kbHome: p.x = limits.a.x; break;
            case kbEnd: p.x = limits.b.x - s.x; break;
            case kbPgUp: p.y = limits.a.y; break;
            case kbPgDn: p.y = limits.b.y - s.y; break;
            }
            moveGrow(p, s, limits, minSize, maxSize, mode);
        } while (event.keyDown.keyCode != kbEsc && event.keyDown.keyCode != kbEnter);
        if (event.keyDown.keyCode == kbEsc || TEventQueue::terminating)
            locate(saveBounds);
    }
    setState(sfDragging, False);
}

// ---- Drawing ---------------------------------------------------------------

namespace {

// Puts cells x1..x2 of row y (coordinates of group g) on the screen, hidden
// where a view in front of `below` covers them and darkened where such a
// view casts its shadow. src[x - srcX] is the cell for column x.
void emitRow(TGroup *g, TView *p, TView *below, int y, int x1, int x2, const ushort *src, int srcX,
             bool shadow);

// Clips the row to view g (coordinates of g) and passes it on to g's owner,
// or onto the screen when g has none.
void emitUp(TView *g, const TRect &clip, int y, int x1, int x2, const ushort *src, int srcX,
            bool shadow)
{
    if (!(g->state & sfVisible))
        return;
    if (y < clip.a.y || y >= clip.b.y)
        return;
    x1 = std::max(x1, clip.a.x);
    x2 = std::min(x2, clip.b.x);
    if (x1 >= x2)
        return;
    y += g->origin.y;
    x1 += g->origin.x;
    x2 += g->origin.x;
    // srcX moves along with the columns, so src[x - srcX] still names the same cell.
    srcX += g->origin.x;
    if (!g->owner) {
        if (!TScreen::screenBuffer || y < 0 || y >= TScreen::screenHeight)
            return;
        x1 = std::max(x1, 0);
        x2 = std::min(x2, int(TScreen::screenWidth));
        // Only the cells that change are damaged, so that drawing what is
        // already there costs the flush nothing.
        ushort *dst = TScreen::screenBuffer + size_t(y) * TScreen::screenWidth;
        // first and last close in on the changed cells: if only columns 12 and 15 differ, the
        // damage starts at 12 and is 4 wide.
        int first = x2, last = x1;
        for (int x = x1; x < x2; x++) {
            ushort c = src[x - srcX];
            // The low byte is the character and the high byte its attribute, so a shadowed 0x1F41
            // becomes 0x0841 with shadowAttr 0x08.
            if (shadow)
                c = ushort((c & 0x00FF) | (shadowAttr << 8));
            if (dst[x] != c) {
                dst[x] = c;
                first = std::min(first, x);
                last = x + 1;
            }
        }
        TScreen::markDamage(first, y, last - first);
        return;
    }
    TGroup *o = g->owner;
    emitRow(o, o->first(), g, y, x1, x2, src, srcX, shadow);
}

void emitRow(TGroup *g, TView *p, TView *below, int y, int x1, int x2, const ushort *src, int srcX,
             bool shadow)
{
    for (; p != below; p = p->next) {
        if (!(p->state & sfVisible))
            continue;
        int px1 = p->origin.x, px2 = px1 + p->size.x;
        int py1 = p->origin.y, py2 = py1 + p->size.y;
        // p hides the middle, and each side goes on alone. Cells 0 to 39 behind a p spanning 10 to
        // 19 leave 0 to 9 and 20 to 39. The recursion ends because neither part touches p any
        // more.
        if (y >= py1 && y < py2 && x1 < px2 && x2 > px1) {
            // The parts beside p may still lie under p's shadow.
            if (x1 < px1)
                emitRow(g, p, below, y, x1, px1, src, srcX, shadow);
            if (x2 > px2)
                emitRow(g, p, below, y, px2, x2, src, srcX, shadow);
            return;
        }
        if (p->state & sfShadow) {
            int sx1 = 0, sx2 = 0;
            // The shadow falls to the right of p from shadowSize.y rows below its top, and below p
            // shifted right. With p at columns 10 to 19 and the shadow 2 wide, the side strip is
            // 20 and 21 and the strip below is 12 to 21. On other rows sx1 and sx2 stay 0, meaning
            // none.
            if (y >= py1 + shadowSize.y && y < py2) {
                sx1 = px2;
                sx2 = px2 + shadowSize.x;
            } else if (y >= py2 && y < py2 + shadowSize.y) {
                sx1 = px1 + shadowSize.x;
                sx2 = px2 + shadowSize.x;
            }
            if (sx1 < sx2 && x1 < sx2 && x2 > sx1) {
                if (x1 < sx1)
                    emitRow(g, p->next, below, y, x1, sx1, src, srcX, shadow);
                // Goes on with p->next, as p is finished with for these cells. The shadow flag
                // stays set all the way up, and a second shadow changes nothing because the
                // attribute is replaced, not dimmed.
                emitRow(g, p->next, below, y, std::max(x1, sx1), std::min(x2, sx2), src, srcX,
                        true);
                if (x2 > sx2)
                    emitRow(g, p->next, below, y, sx2, x2, src, srcX, shadow);
                return;
            }
        }
    }
    // No view in front is left. g->clip may be narrowed by drawUnderRect(), which is what confines
    // a partial repaint.
    emitUp(g, g->clip, y, x1, x2, src, srcX, shadow);
}

}  // namespace

// Writes h rows of w cells; stride is the distance between rows in b, and 0 repeats one row, as
// writeLine() does. Parts outside the view are dropped, while src still starts at column x, even a
// negative one.
void TView::writeCells(short x, short y, short w, short h, const ushort *b, int stride)
{
    for (int r = 0; r < h; r++) {
        int row = y + r;
        if (row < 0 || row >= size.y)
            continue;
        int x1 = std::max(int(x), 0), x2 = std::min(x + w, size.x);
        if (x1 >= x2)
            continue;
        const ushort *src = b + size_t(r) * stride;
        if (!(state & sfVisible))
            return;
        int gy = row + origin.y;
        if (!owner) {
            emitUp(this, getExtent(), row, x1, x2, src, x, false);
            continue;
        }
        emitRow(owner, owner->first(), this, gy, x1 + origin.x, x2 + origin.x, src, x + origin.x,
                false);
    }
}

void TView::writeBuf(short x, short y, short w, short h, const void *b)
{
    writeCells(x, y, w, h, static_cast<const ushort *>(b), w);
}

void TView::writeBuf(short x, short y, short w, short h, const TDrawBuffer &b)
{
    writeCells(x, y, w, h, b.data, w);
}

void TView::writeLine(short x, short y, short w, short h, const TDrawBuffer &b)
{
    writeCells(x, y, std::min<short>(w, maxViewWidth), h, b.data, 0);
}

void TView::writeLine(short x, short y, short w, short h, const void *b)
{
    writeCells(x, y, w, h, static_cast<const ushort *>(b), 0);
}

void TView::writeChar(short x, short y, char c, uchar color, short count)
{
    if (count <= 0)
        return;
    TDrawBuffer b;
    b.moveChar(0, c, mapColor(color), ushort(std::min<int>(count, maxViewWidth)));
    writeCells(x, y, std::min<short>(count, maxViewWidth), 1, b.data, 0);
}

void TView::writeStr(short x, short y, const char *str, uchar color)
{
    if (!str)
        return;
    int n = std::min<int>(strlen(str), maxViewWidth);
    if (n == 0)
        return;
    TDrawBuffer b;
    b.moveChar(0, ' ', mapColor(color), ushort(n));
    b.moveBuf(0, str, 0, ushort(n));
    writeCells(x, y, short(n), 1, b.data, 0);
}

void TView::draw()
{
    TDrawBuffer b;
    b.moveChar(0, ' ', getColor(1), ushort(std::min<int>(size.x, maxViewWidth)));
    writeLine(0, 0, size.x, size.y, b);
}

Boolean TView::exposed()
{
    if (!(state & sfExposed) || size.x <= 0 || size.y <= 0)
        return False;
    // A locked owner at any level holds back drawing, so changes made meanwhile show only when
    // something redraws the view later.
    for (TGroup *g = owner; g; g = g->owner)
        if (g->lockFlag)
            return False;
    return True;
}

void TView::drawView()
{
    if (exposed()) {
        draw();
        drawCursor();
    }
}

void TView::drawCursor()
{
    if (state & sfFocused)
        resetCursor();
}

void TView::drawHide(TView *lastView)
{
    drawCursor();
    drawUnderView(Boolean(state & sfShadow), lastView);
}

void TView::drawShow(TView *lastView)
{
    drawView();
    if (state & sfShadow)
        drawUnderView(True, lastView);
}

void TView::drawUnderRect(TRect &r, TView *lastView)
{
    if (!owner)
        return;
    // Narrows the owner's clip so that the views behind repaint only inside r, then opens it to
    // the owner's whole extent again.
    owner->clip.intersect(r);
    owner->drawSubViews(nextView(), lastView);
    owner->clip = owner->getExtent();
}

void TView::drawUnderView(Boolean doShadow, TView *lastView)
{
    TRect r = getBounds();
    if (doShadow)
        r.b += shadowSize;
    drawUnderRect(r, lastView);
}

void TView::hide()
{
    if (state & sfVisible)
        setState(sfVisible, False);
}

void TView::show()
{
    if (!(state & sfVisible))
        setState(sfVisible, True);
}

// ---- Cursor ----------------------------------------------------------------

void TView::resetCursor()
{
    // The cursor shows only if the view is visible, focused and wants one, and its cell lies
    // inside each enclosing view and under no sibling in front at any level. The walk goes from
    // the view to the root, turning x and y into screen coordinates on the way; a failed test
    // falls through to hiding the cursor.
    const ushort need = sfVisible | sfCursorVis | sfFocused;
    if ((state & need) == need) {
        TView *p = this;
        int x = cursor.x, y = cursor.y;
        for (;;) {
            if (x < 0 || x >= p->size.x || y < 0 || y >= p->size.y)
                break;
            x += p->origin.x;
            y += p->origin.y;
            TGroup *g = p->owner;
            if (!g) {
                TScreen::setCursor(x, y);
                TScreen::setCursorType((state & sfCursorIns) ? 2 : 1);
                return;
            }
            if (!(g->state & sfVisible))
                break;
            TView *q = g->first();
            for (; q != p; q = q->next)
                if ((q->state & sfVisible) && q->getBounds().contains(TPoint{x, y}))
                    break;
            if (q != p)
                break;
            p = g;
        }
    }
    TScreen::setCursorType(0);
}

void TView::setCursor(int x, int y)
{
    cursor.x = x;
    cursor.y = y;
    drawCursor();
}

void TView::hideCursor() { setState(sfCursorVis, False); }

void TView::showCursor() { setState(sfCursorVis, True); }

void TView::blockCursor() { setState(sfCursorIns, True); }

void TView::normalCursor() { setState(sfCursorIns, False); }

// ---- Colours ---------------------------------------------------------------

TPalette &TView::getPalette() const
{
    // An empty palette has count 0, which mapColor() passes over, leaving the colour for the owner
    // to map.
    static TPalette palette(nullptr, 0);
    return palette;
}

uchar TView::mapColor(uchar color)
{
    if (color == 0)
        return errorAttr;
    // Each palette turns the number into one for the owner's palette, until the root's gives a
    // screen attribute: if entry 1 here is 6 and entry 6 of the owner, the root, is 0x1F, colour 1
    // ends as 0x1F. Zero or a number past the count yields errorAttr.
    for (TView *cur = this; cur; cur = cur->owner) {
        TPalette &p = cur->getPalette();
        if (p[0] != 0) {
            if (color > p[0])
                return errorAttr;
            color = p[color];
            if (color == 0)
                return errorAttr;
        }
    }
    return color;
}

ushort TView::getColor(ushort color)
{
    // Two colours in one word are mapped separately: 0x0301 looks up 1 for the low byte and 3 for
    // the high. A zero high byte means one colour and stays zero.
    ushort res = mapColor(uchar(color));
    if (color & 0xFF00)
        res |= ushort(mapColor(uchar(color >> 8)) << 8);
    return res;
}

// ---- State, selection and order ------------------------------------------

Boolean TView::getState(ushort aState) const { return Boolean((state & aState) == aState); }

void TView::select()
{
    if (!(options & ofSelectable))
        return;
    if (options & ofTopSelect)
        makeFirst();
    else if (owner)
        owner->setCurrent(this, normalSelect);
}

void TView::setState(ushort aState, Boolean enable)
{
    // The bits change first, since what follows reads them; without an owner nothing else happens.
    // The switch matches single flags, so each must be set in a call of its own to get its redraw
    // or broadcast.
    if (enable)
        state |= aState;
    else
        state &= ~aState;
    if (!owner)
        return;
    switch (aState) {
    case sfVisible:
        // Exposure goes with visibility and comes before the drawing, because drawShow() does not
        // draw a view that is not exposed.
        if (owner->state & sfExposed)
            setState(sfExposed, enable);
        if (enable)
            drawShow(nullptr);
        else
            drawHide(nullptr);
        if (options & ofSelectable)
            owner->resetCurrent();
        break;
    case sfCursorVis:
    case sfCursorIns: drawCursor(); break;
    case sfShadow: drawUnderView(True, nullptr); break;
    case sfFocused:
        resetCursor();
        message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
        break;
    }
}

TView *TView::nextView() { return (owner && this == owner->last) ? nullptr : next; }

TView *TView::prevView() { return (owner && this == owner->first()) ? nullptr : prev(); }

TView *TView::prev()
{
    TView *res = this;
    // Walks round the ring to the view whose next is this one, so the view must be inserted; it
    // costs one pass over the siblings.
    while (res->next != this)
        res = res->next;
    return res;
}

void TView::makeFirst()
{
    if (owner)
        putInFrontOf(owner->first());
}

void TView::putInFrontOf(TView *target)
{
    if (!owner || target == this || target == nextView() || (target && target->owner != owner))
        return;
    if (!(state & sfVisible)) {
        owner->removeView(this);
        owner->insertView(this, target);
        return;
    }
    TView *lastView = nextView();
    // Looks for this view behind target. If found, it is moving forward and lastView stays the old
    // neighbour; if not, it is moving back and lastView becomes target. Among A B C D, putting B
    // before D limits the repaint to C; putting C before A limits the repaint under its shadow to
    // A and B.
    TView *p = target;
    while (p && p != this)
        p = p->nextView();
    if (!p)
        lastView = target;
    // The flag is cleared directly, as setState() would repaint down to the back and reset the
    // current view midway.
    state &= ~sfVisible;
    if (lastView == target)
        drawHide(lastView);
    owner->removeView(this);
    owner->insertView(this, target);
    state |= sfVisible;
    if (lastView != target)
        drawShow(lastView);
    if (options & ofSelectable) {
        owner->resetCurrent();
        owner->resetCursor();
    }
}

TView *TView::TopView()
{
    if (TheTopView)
        return TheTopView;
    TView *p = this;
    while (p && !(p->state & sfModal))
        p = p->owner;
    return p;
}

TPoint TView::makeGlobal(TPoint source)
{
    for (TView *p = this; p; p = p->owner)
        source += p->origin;
    return source;
}

TPoint TView::makeLocal(TPoint source)
{
    for (TView *p = this; p; p = p->owner)
        source -= p->origin;
    return source;
}

// ---- Events ----------------------------------------------------------------

void TView::clearEvent(TEvent &event)
{
    event.what = evNothing;
    // Leaves the handler's address for message() to return to the sender.
    event.message.infoPtr = this;
}

void TView::getEvent(TEvent &event)
{
    if (owner)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::putEvent(TEvent &event)
{
    if (owner)
        owner->putEvent(event);
}

Boolean TView::eventAvail()
{
    TEvent event;
    TProgram::looking = True;
    getEvent(event);
    TProgram::looking = False;
    if (event.what != evNothing)
        putEvent(event);
    return Boolean(event.what != evNothing);
}

void TView::handleEvent(TEvent &event)
{
    if (event.what == evMouseDown && !(state & (sfSelected | sfDisabled)) &&
        (options & ofSelectable)) {
        select();
        // The click that selects a view is used up by it unless ofFirstClick lets it act as well.
        if (!(options & ofFirstClick))
            clearEvent(event);
    }
}

void TView::keyEvent(TEvent &event)
{
    do {
        getEvent(event);
    } while (event.what != evKeyDown && !TEventQueue::terminating);
}

Boolean TView::mouseEvent(TEvent &event, ushort mask)
{
    // Waits for an event in mask or the button's release and drops the rest. True means go on, so
    // dragView() can loop on it; release and program end give False.
    do {
        getEvent(event);
        if (TEventQueue::terminating)
            return False;
    } while (!(event.what & (mask | evMouseUp)));
    return Boolean(event.what != evMouseUp);
}

void *message(TView *receiver, ushort what, ushort command, void *infoPtr)
{
    if (!receiver)
        return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    receiver->handleEvent(event);
    // A receiver that calls clearEvent() answers with its own address; null means that nobody took
    // the message.
    return event.what == evNothing ? event.message.infoPtr : nullptr;
}

// ---- Commands --------------------------------------------------------------

Boolean TView::commandEnabled(ushort command)
{
    return Boolean(command > 255 || curCommandSet.has(command));
}

void TView::disableCommands(TCommandSet &commands)
{
    // commandSetChanged is raised only when a command really changes state, so repeated calls
    // cause no needless updates.
    if (!(curCommandSet & commands).isEmpty())
        commandSetChanged = True;
    curCommandSet.disableCmd(commands);
}

void TView::enableCommands(TCommandSet &commands)
{
    if ((curCommandSet & commands) != commands)
        commandSetChanged = True;
    curCommandSet.enableCmd(commands);
}

void TView::disableCommand(ushort command)
{
    // has() says True above 255, where nothing can be disabled, so the range is tested too.
    // enableCommand() needs no such test.
    if (curCommandSet.has(command) && command <= 255)
        commandSetChanged = True;
    curCommandSet.disableCmd(command);
}

void TView::enableCommand(ushort command)
{
    if (!curCommandSet.has(command))
        commandSetChanged = True;
    curCommandSet.enableCmd(command);
}

void TView::getCommands(TCommandSet &commands) { commands = curCommandSet; }

void TView::setCommands(TCommandSet &commands)
{
    if (curCommandSet != commands)
        commandSetChanged = True;
    curCommandSet = commands;
}

// ---- Modal runs, data, help ------------------------------------------------

void TView::endModal(ushort command)
{
    TView *p = TopView();
    // The request goes to the modal view. If that is this view, nothing happens here, which also
    // stops the call from recursing for ever; a class that runs modally has to override it.
    if (p && p != this)
        p->endModal(command);
}

ushort TView::execute() { return cmCancel; }

ushort TView::getHelpCtx() { return (state & sfDragging) ? hcDragging : helpCtx; }

Boolean TView::valid(ushort) { return True; }

ushort TView::dataSize() { return 0; }

void TView::getData(void *) {}

void TView::setData(void *) {}

void TView::awaken() {}

// ---- Streams ---------------------------------------------------------------

const char *const TView::name = "TView";

TStreamable *TView::build() { return new TView(streamableInit); }

// Each coordinate is an int and so is stored in 16 bits, from -32768 to 32767.
opstream &operator<<(opstream &os, const TPoint &p) { return os << p.x << p.y; }

ipstream &operator>>(ipstream &is, TPoint &p) { return is >> p.x >> p.y; }

opstream &operator<<(opstream &os, const TRect &r) { return os << r.a << r.b; }

ipstream &operator>>(ipstream &is, TRect &r) { return is >> r.a >> r.b; }

void TView::write(opstream &os)
{
    // These flags describe the running program, not the view, so they are left out, to be set anew
    // once the loaded view is in use.
    ushort saveState = state & ~(sfActive | sfSelected | sfFocused | sfExposed);
    os << origin << size << cursor << growMode << dragMode << helpCtx << saveState << options
       << eventMask;
}

void *TView::read(ipstream &is)
{
    is >> origin >> size >> cursor >> growMode >> dragMode >> helpCtx >> state >> options >>
        eventMask;
    // Links to other views are not stored; whoever inserts the view sets them.
    owner = nullptr;
    next = nullptr;
    return this;
}

TStreamableClass RView(TView::name, TView::build, __DELTA(TView));

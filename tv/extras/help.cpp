/*
 * Shows help topics in a scrolling view and lets the user follow their cross references by
 * keyboard or mouse. Keys and clicks move the selection or load another topic, and draw() then
 * paints the lines and colours the references at the current scroll offset. Topic lines, reference
 * rows and selected count from 1, while delta, screen rows and the index given to getCrossRef()
 * count from 0. The window only frames the viewer and refuses to open without a good file.
 */
#include <tvision/help.h>
#include <tvision/tkeys.h>

#include <algorithm>
#include <cstring>

// ---- THelpViewer ---------------------------------------------------------

namespace {

// Lines wider than this are scrolled to, not wrapped, as the window's
// horizontal limit.
const int helpLineLimit = 78;

}  // namespace

THelpViewer::THelpViewer(const TRect &bounds, TScrollBar *aHScrollBar, TScrollBar *aVScrollBar,
                         THelpFile *aHelpFile, ushort context)
    : TScroller(bounds, aHScrollBar, aVScrollBar), hFile(aHelpFile), topic(nullptr), selected(1)
{
    options |= ofSelectable;
    growMode = gfGrowHiX | gfGrowHiY;
    topic = hFile ? hFile->getTopic(context) : THelpFile::invalidTopic();
    // The width comes first, since it decides how the text wraps and so how many lines there are.
    topic->setWidth(size.x);
    setLimit(helpLineLimit, topic->numLines());
}

THelpViewer::~THelpViewer()
{
    // The viewer owns hFile as well as the topic, so the caller must not delete the file or hand
    // it to a second viewer.
    delete topic;
    delete hFile;
}

TPalette &THelpViewer::getPalette() const
{
    static TPalette palette(cpHelpViewer, sizeof(cpHelpViewer) - 1);
    return palette;
}

void THelpViewer::changeBounds(const TRect &bounds)
{
    TScroller::changeBounds(bounds);
    topic->setWidth(size.x);
    setLimit(limit.x, topic->numLines());
}

void THelpViewer::draw()
{
    const ushort normal = getColor(1), keyword = getColor(2), selKeyword = getColor(3);
    const int refs = topic->getNumCrossRefs();
    topic->setWidth(size.x);
    for (int i = 0; i < size.y; ++i) {
        const int lineNo = i + 1 + delta.y;
        TDrawBuffer b;
        b.moveChar(0, ' ', normal, ushort(size.x));
        char line[256];
        topic->getLine(lineNo, line, sizeof line);
        // A line that ends left of the view stays blank; without this test n could be negative.
        if (int(strlen(line)) > delta.x) {
            char shown[256];
            int n = std::min(int(strlen(line)) - delta.x, size.x);
            memcpy(shown, line + delta.x, size_t(n));
            shown[n] = 0;
            b.moveStr(0, shown, normal);
        }
        for (int r = 0; r < refs; ++r) {
            TPoint loc;
            uchar length;
            int ref;
            topic->getCrossRef(r, loc, length, ref);
            if (loc.y != lineNo)
                continue;
            const ushort color = (r + 1 == selected) ? selKeyword : keyword;
            // Only attributes change here, clipped to the view: loc.x 10, length 5 and delta.x 3
            // colour columns 7 to 11.
            for (int x = std::max(loc.x - delta.x, 0); x < loc.x + length - delta.x && x < size.x;
                 ++x)
                b.putAttribute(ushort(x), color);
        }
        writeLine(0, short(i), short(size.x), 1, b);
    }
}

void THelpViewer::makeSelectVisible(int i, TPoint &keyPoint, uchar &keyLength, int &keyRef)
{
    topic->getCrossRef(i, keyPoint, keyLength, keyRef);
    TPoint d = delta;
    if (keyPoint.x < d.x)
        d.x = keyPoint.x;
    if (keyPoint.x + keyLength > d.x + size.x)
        d.x = keyPoint.x + keyLength - size.x;
    if (keyPoint.y <= d.y)
        d.y = keyPoint.y - 1;
    if (keyPoint.y > d.y + size.y)
        d.y = keyPoint.y - size.y;
    if (d != delta)
        scrollTo(d.x, d.y);
}

void THelpViewer::switchToTopic(int keyRef)
{
    delete topic;
    topic = hFile ? hFile->getTopic(keyRef) : THelpFile::invalidTopic();
    topic->setWidth(size.x);
    scrollTo(0, 0);
    setLimit(limit.x, topic->numLines());
    selected = 1;
    drawView();
}

void THelpViewer::handleEvent(TEvent &event)
{
    TScroller::handleEvent(event);
    const int refs = topic->getNumCrossRefs();
    TPoint keyPoint;
    uchar keyLength;
    int keyRef;
    switch (event.what) {
    case evKeyDown:
        switch (event.keyDown.keyCode) {
        case kbTab:
            if (refs > 0) {
                selected = selected >= refs ? 1 : selected + 1;
                makeSelectVisible(selected - 1, keyPoint, keyLength, keyRef);
            }
            break;
        case kbShiftTab:
            if (refs > 0) {
                selected = selected <= 1 ? refs : selected - 1;
                makeSelectVisible(selected - 1, keyPoint, keyLength, keyRef);
            }
            break;
        case kbEnter:
            // selected is 1 even in a topic without references, so it has to be checked against
            // refs.
            if (selected >= 1 && selected <= refs) {
                topic->getCrossRef(selected - 1, keyPoint, keyLength, keyRef);
                switchToTopic(keyRef);
            }
            break;
        case kbEsc:
            // Esc is queued as a close command and so takes the same way as any other close; the
            // clearEvent() below ends only the key press.
            event.what = evCommand;
            event.message.command = cmClose;
            event.message.infoPtr = nullptr;
            putEvent(event);
            break;
        // Returns with the event uncleared, so other views can still handle the key.
        default: return;
        }
        drawView();
        clearEvent(event);
        break;
    case evMouseDown: {
        // A click on a reference selects it and follows it.
        TPoint mouse = makeLocal(event.mouse.where);
        mouse.x += delta.x;
        mouse.y += delta.y + 1;
        for (int r = 0; r < refs; ++r) {
            topic->getCrossRef(r, keyPoint, keyLength, keyRef);
            if (keyPoint.y == mouse.y && mouse.x >= keyPoint.x &&
                mouse.x < keyPoint.x + keyLength) {
                selected = r + 1;
                switchToTopic(keyRef);
                // The loop must end here, as refs still counts the references of the topic that
                // switchToTopic() has just deleted.
                break;
            }
        }
        clearEvent(event);
        break;
    }
    case evCommand:
        // Only a modal window is ended here; otherwise the command stays uncleared for the window
        // to handle.
        if (event.message.command == cmClose && owner && (owner->state & sfModal)) {
            endModal(cmClose);
            clearEvent(event);
        }
        break;
    }
}

// ---- THelpWindow ---------------------------------------------------------

THelpWindow::THelpWindow(THelpFile *hFile, ushort context)
    : TWindowInit(&THelpWindow::initFrame), TWindow(TRect(0, 0, 50, 18), "Help", wnNoNumber),
      fileGood(Boolean(hFile && hFile->good()))
{
    options |= ofCentered;
    TRect r(2, 1, 48, 17);
    insert(new THelpViewer(r, standardScrollBar(sbHorizontal | sbHandleKeyboard),
                           standardScrollBar(sbVertical | sbHandleKeyboard), hFile, context));
}

TPalette &THelpWindow::getPalette() const
{
    static TPalette thePalette(cpHelpWindow, sizeof(cpHelpWindow) - 1);
    return thePalette;
}

Boolean THelpWindow::valid(ushort command)
{
    // The constructor builds the window even for a null or bad file, so the failure is reported
    // here, when the window is asked with cmValid.
    if (command == cmValid && !fileGood)
        return False;
    return TWindow::valid(command);
}

/*
 * Holds subviews in a ring, passes events, state changes and data to them, and runs modal loops.
 * The field last points to the backmost view and last->next to the frontmost, so a null last means
 * an empty group. Events go through handleEvent, which sets phase and offers them to the subviews;
 * current is the one that gets focused events between the pre- and post-process passes. In a modal
 * run, execute repeats this until endModal sets endState and valid accepts it. Changes that touch
 * several views are wrapped in lock and unlock, so the group is redrawn once.
 */
#include <tvision/views.h>

#include <algorithm>
#include <utility>

TGroup::TGroup(const TRect &bounds)
    : TView(bounds), last(nullptr), current(nullptr), phase(phFocused), buffer(nullptr),
      lockFlag(0), endState(0)
{
    options |= ofSelectable | ofBuffered;
    clip = getExtent();
    // The group takes every kind of event, since a subview may want it; doHandleEvent checks each
    // subview's own mask.
    eventMask = 0xFFFF;
}

// Leaves the group's own fields unset; read fills them.
TGroup::TGroup(StreamableInit) : TView(streamableInit) {}

TGroup::~TGroup()
{
    // Views deleted without destroy() still release their subviews.
    while (last)
        destroy(last);
}

void TGroup::shutDown()
{
    TView *p = last;
    if (p) {
        do {
            p->hide();
            p = p->prev();
        } while (p != last);
        while (last)
            destroy(last);
    }
    current = nullptr;
    TView::shutDown();
}

// ---- Subview list ----------------------------------------------------------

TView *TGroup::first() { return last ? last->next : nullptr; }

// Puts p in front of all the others. In an empty group first() is null and p becomes the only
// view.
void TGroup::insert(TView *p) { insertBefore(p, first()); }

void TGroup::insertBefore(TView *p, TView *target)
{
    // A view that already has an owner, or a target from another group, makes the call do nothing.
    if (!p || p->owner || (target && target->owner != this))
        return;
    // A view larger than the group keeps its top-left corner in it.
    if (p->options & ofCenterX)
        p->origin.x = std::max(0, (size.x - p->size.x) / 2);
    if (p->options & ofCenterY)
        p->origin.y = std::max(0, (size.y - p->size.y) / 2);
    ushort saveState = p->state;
    // Hidden while it is linked in, then shown again once it has an owner and a place in the ring.
    p->hide();
    insertView(p, target);
    if (saveState & sfVisible)
        p->show();
    if (saveState & sfActive)
        p->setState(sfActive, True);
}

// Changes only the links. The ring is singly linked, so p is placed after the view that precedes
// target. A null target makes p the new last.
void TGroup::insertView(TView *p, TView *target)
{
    p->owner = this;
    if (target) {
        target = target->prev();
        p->next = target->next;
        target->next = p;
    } else {
        if (!last)
            p->next = p;
        else {
            p->next = last->next;
            last->next = p;
        }
        last = p;
    }
}

void TGroup::remove(TView *p)
{
    if (!p || p->owner != this)
        return;
    ushort saveState = p->state;
    // Hidden while owner is still set, so the hide can reach the group it is leaving.
    p->hide();
    removeView(p);
    p->owner = nullptr;
    p->next = nullptr;
    // Gives the view its visible flag back without an owner, so a later insert shows it again.
    if (saveState & sfVisible)
        p->show();
}

void TGroup::removeView(TView *p)
{
    if (!last)
        return;
    TView *s = last;
    // Looks for the view before p and gives up after a full turn if p is not in the ring.
    while (s->next != p) {
        if (s->next == last)
            return;
        s = s->next;
    }
    s->next = p->next;
    // When the only view goes, the ring becomes empty; otherwise the view before p becomes last.
    if (p == last)
        last = (p == p->next) ? nullptr : s;
    if (p == current)
        current = nullptr;
}

// Counts from 1 at the front: at(1) is first(), and at(0) is last. An index beyond the count goes
// round again.
TView *TGroup::at(short index)
{
    TView *temp = last;
    while (temp && index-- > 0)
        temp = temp->next;
    return temp;
}

// The inverse of at, with 0 for a view not found or an empty group. With three views the front one
// gives 1 and last gives 3, so indexOf(last) is also the number of views.
short TGroup::indexOf(TView *p)
{
    if (!last)
        return 0;
    short index = 0;
    TView *temp = last;
    do {
        index++;
        temp = temp->next;
    } while (temp != p && temp != last);
    return temp == p ? index : 0;
}

TView *TGroup::firstMatch(ushort aState, ushort aOptions)
{
    if (!last)
        return nullptr;
    TView *temp = last;
    for (;;) {
        if ((temp->state & aState) == aState && (temp->options & aOptions) == aOptions)
            return temp;
        temp = temp->next;
        if (temp == last)
            return nullptr;
    }
}

Boolean TGroup::matches(TView *p)
{
    // Comparing both bits with sfVisible alone demands visible and not disabled in one test.
    return Boolean(p && (p->state & (sfVisible | sfDisabled)) == sfVisible &&
                   (p->options & ofSelectable));
}

// Goes from front to back, so of overlapping views the frontmost match wins.
TView *TGroup::firstThat(Boolean (*func)(TView *, void *), void *args)
{
    TView *temp = last;
    if (!temp)
        return nullptr;
    do {
        temp = temp->next;
        if (func(temp, args))
            return temp;
    } while (temp != last);
    return nullptr;
}

void TGroup::forEach(void (*func)(TView *, void *), void *args)
{
    TView *term = last;
    TView *temp = last;
    if (!temp)
        return;
    // The next view is read before the call and the end is fixed beforehand, so func may remove
    // the view it is given. It must not remove the one after it.
    TView *nxt = temp->next;
    do {
        temp = nxt;
        nxt = temp->next;
        func(temp, args);
    } while (temp != term);
}

// ---- Focus -----------------------------------------------------------------

void TGroup::focusView(TView *p, Boolean enable)
{
    // A group without the focus does not give it to a subview; setState passes it to current when
    // the group gets it.
    if ((state & sfFocused) && p)
        p->setState(sfFocused, enable);
}

void TGroup::selectView(TView *p, Boolean enable)
{
    if (p)
        p->setState(sfSelected, enable);
}

// The mode serves modal runs. With enterSelect the old current view keeps sfSelected while the
// modal view takes over; with leaveSelect that view is made current again without setting the flag
// anew. normalSelect does both.
void TGroup::setCurrent(TView *p, selectMode mode)
{
    if (current == p)
        return;
    lock();
    focusView(current, False);
    if (mode != enterSelect)
        selectView(current, False);
    if (mode != leaveSelect)
        selectView(p, True);
    focusView(p, True);
    current = p;
    unlock();
}

void TGroup::resetCurrent() { setCurrent(firstMatch(sfVisible, ofSelectable), normalSelect); }

TView *TGroup::findNext(Boolean forwards)
{
    if (!current)
        return nullptr;
    TView *p = current;
    do {
        // Stops after one turn at the latest, back at current, and the result is then null because
        // no other view can be selected.
        p = forwards ? p->next : p->prev();
    } while (!matches(p) && p != current);
    return p != current ? p : nullptr;
}

void TGroup::selectNext(Boolean forwards)
{
    TView *p = findNext(forwards);
    if (p)
        p->select();
}

// ---- Modal runs --------------------------------------------------------------

ushort TGroup::execView(TView *p)
{
    if (!p)
        return cmCancel;
    ushort saveOptions = p->options;
    TGroup *saveOwner = p->owner;
    TView *saveTopView = TheTopView;
    TView *saveCurrent = current;
    TCommandSet saveCommands;
    // The enabled commands are saved because the modal view may change them while it runs; they
    // are restored at the end.
    getCommands(saveCommands);
    TheTopView = p;
    // Keeps resetCurrent and findNext from picking the modal view as an ordinary subview.
    p->options &= ~ofSelectable;
    p->setState(sfModal, True);
    setCurrent(p, enterSelect);
    // Only a view that came without an owner is inserted, and only such a view is removed after
    // the run.
    if (!saveOwner)
        insert(p);
    ushort retval = p->execute();
    if (!saveOwner)
        remove(p);
    setCurrent(saveCurrent, leaveSelect);
    p->setState(sfModal, False);
    p->options = saveOptions;
    TheTopView = saveTopView;
    setCommands(saveCommands);
    return retval;
}

ushort TGroup::execute()
{
    do {
        // Cleared on each outer turn: if valid refuses a command, say because of a bad field, the
        // modal loop goes on as if it had not been given.
        endState = 0;
        do {
            TEvent e;
            getEvent(e);
            if (TEventQueue::terminating) {
                // The device is going away: leave without asking anyone.
                endState = cmCancel;
                return endState;
            }
            handleEvent(e);
            if (e.what != evNothing)
                eventError(e);
        } while (endState == 0);
    } while (!valid(endState));
    return endState;
}

void TGroup::endModal(ushort command)
{
    // Only a modal group ends here; others leave the command to the base class.
    if (state & sfModal)
        endState = command;
    else
        TView::endModal(command);
}

void TGroup::eventError(TEvent &event)
{
    if (owner)
        owner->eventError(event);
}

// ---- Events ----------------------------------------------------------------

namespace {

struct HandleArgs {
    TGroup *group;
    TEvent *event;
};

void doHandleEvent(TView *p, void *a)
{
    HandleArgs *args = static_cast<HandleArgs *>(a);
    TEvent &event = *args->event;
    // A disabled view gets no mouse, key or command events, but broadcasts still reach it.
    if (!p || ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))))
        return;
    switch (args->group->phase) {
    case TView::phPreProcess:
        if (!(p->options & ofPreProcess))
            return;
        break;
    case TView::phPostProcess:
        if (!(p->options & ofPostProcess))
            return;
        break;
    default: break;
    }
    // A view that handles the event clears it to evNothing, which matches no mask, so the views
    // after it are passed over without a test in the loop.
    if (event.what & p->eventMask)
        p->handleEvent(event);
}

Boolean hasMouse(TView *p, void *e) { return p->containsMouse(*static_cast<TEvent *>(e)); }

}  // namespace

void TGroup::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    HandleArgs args = {this, &event};
    if (event.what & focusedEvents) {
        phase = phPreProcess;
        forEach(doHandleEvent, &args);
        phase = phFocused;
        // The focused view has its turn after the pre-process views and before the post-process
        // ones. Subviews can read phase from their owner to tell the passes apart.
        doHandleEvent(current, &args);
        phase = phPostProcess;
        forEach(doHandleEvent, &args);
    } else {
        phase = phFocused;
        if (event.what & positionalEvents)
            doHandleEvent(firstThat(hasMouse, &event), &args);
        else
            forEach(doHandleEvent, &args);
    }
    phase = phFocused;
}

// ---- Data, validity, help --------------------------------------------------

ushort TGroup::dataSize()
{
    ushort n = 0;
    if (last) {
        TView *v = last;
        do {
            n += v->dataSize();
            v = v->next;
        } while (v != last);
    }
    return n;
}

namespace {

// Hands each subview, in insertion order, its part of the record.
template <class F> void overRecord(TView *last, void *rec, F use)
{
    if (!last)
        return;
    size_t i = 0;
    TView *v = last;
    do {
        use(v, static_cast<char *>(rec) + i);
        i += v->dataSize();
        v = v->prev();
    } while (v != last);
}

}  // namespace

void TGroup::getData(void *rec)
{
    overRecord(last, rec, [](TView *v, char *part) { v->getData(part); });
}

void TGroup::setData(void *rec)
{
    overRecord(last, rec, [](TView *v, char *part) { v->setData(part); });
}

Boolean TGroup::invalid(TView *p, ushort command) { return Boolean(!p->valid(command)); }

Boolean TGroup::valid(ushort command)
{
    TView *temp = last;
    if (!temp)
        return True;
    do {
        temp = temp->next;
        // The first view that refuses ends the check; the rest are not asked.
        if (invalid(temp, command))
            return False;
    } while (temp != last);
    return True;
}

ushort TGroup::getHelpCtx()
{
    ushort h = current ? current->getHelpCtx() : hcNoContext;
    // A current view without a help context falls back on that of the group.
    if (h == hcNoContext)
        h = TView::getHelpCtx();
    return h;
}

// ---- Drawing and state -------------------------------------------------------

void TGroup::drawSubViews(TView *p, TView *bottom)
{
    while (p && p != bottom) {
        p->drawView();
        p = p->nextView();
    }
}

void TGroup::draw() { redraw(); }

void TGroup::redraw() { drawSubViews(first(), nullptr); }

void TGroup::lock() { lockFlag++; }

void TGroup::unlock()
{
    // Calls nest and only the outermost redraws. An unlock without a lock is ignored.
    if (lockFlag && --lockFlag == 0)
        drawView();
}

void TGroup::resetCursor()
{
    if (current)
        current->resetCursor();
    else
        TView::resetCursor();
}

namespace {

void doSetState(TView *p, void *a)
{
    const std::pair<ushort, Boolean> *s = static_cast<const std::pair<ushort, Boolean> *>(a);
    p->setState(s->first, s->second);
}

void doExpose(TView *p, void *enable)
{
    // Hidden subviews are left alone, since they are not exposed whatever the group is.
    if (p->state & sfVisible)
        p->setState(sfExposed, *static_cast<Boolean *>(enable));
}

void doAwaken(TView *p, void *) { p->awaken(); }

}  // namespace

// The grow modes and size limits say where p goes. They are applied to
// where p was before the owner's size first changed, not to where the last
// change left it, so that nothing a smaller size cut off is lost: a view
// cut to a tiny screen is whole again when the screen is.
void TGroup::doCalcChange(TView *p, void *delta)
{
    TPoint ownerSize = p->owner->size;
    TRect now = p->getBounds();
    TView::ResizeAnchor &a = p->resizeAnchor;
    if (!a.set || now != a.placedBounds) {
        // Placed anew since (moved, resized, inserted): start from there.
        a.fromBounds = now;
        // The owner already has its new size here, so taking off the change gives the size before
        // it: 50 now with a change of -30 means 80. If the owner later shrinks to 20, the view is
        // computed from its first bounds with 20 - 80 = -60.
        a.fromOwnerSize = ownerSize - *static_cast<TPoint *>(delta);
        a.set = true;
    }
    // calcBounds grows the view's own bounds: for a moment they are the
    // ones to start from.
    p->setBounds(a.fromBounds);
    TRect r;
    p->calcBounds(r, ownerSize - a.fromOwnerSize);
    p->setBounds(now);
    p->changeBounds(r);
    // Read back rather than taken from r, because changeBounds may place the view otherwise. The
    // next call compares against this to notice a move made elsewhere.
    a.placedBounds = p->getBounds();
}

void TGroup::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging)) {
        std::pair<ushort, Boolean> s(aState, enable);
        lock();
        forEach(doSetState, &s);
        unlock();
    }
    if (aState & sfFocused) {
        if (current)
            current->setState(sfFocused, enable);
    }
    if (aState & sfExposed)
        forEach(doExpose, &enable);
}

void TGroup::awaken() { forEach(doAwaken, nullptr); }

void TGroup::changeBounds(const TRect &bounds)
{
    // Must be taken before setBounds, which overwrites the old size.
    TPoint d = (bounds.b - bounds.a) - size;
    if (d.x == 0 && d.y == 0) {
        // A plain move needs no work on the subviews, whose positions are relative to the group.
        setBounds(bounds);
        drawView();
    } else {
        // The new size is set before the loop because doCalcChange reads it from the owner.
        setBounds(bounds);
        clip = getExtent();
        lock();
        forEach(doCalcChange, &d);
        unlock();
    }
}

// ---- Streams ---------------------------------------------------------------

const char *const TGroup::name = "TGroup";

TStreamable *TGroup::build() { return new TGroup(streamableInit); }

namespace {

void doPut(TView *p, void *os) { *static_cast<opstream *>(os) << p; }

}  // namespace

// Writes the number of views, the views from front to back, and the position of current, with 0
// for none.
void TGroup::write(opstream &os)
{
    TView::write(os);
    int count = indexOf(last);
    os << count;
    forEach(doPut, &os);
    short index = current ? indexOf(current) : 0;
    os << index;
}

void *TGroup::read(ipstream &is)
{
    TView::read(is);
    clip = getExtent();
    // The ring must be empty before insertView runs, as it links to last.
    last = nullptr;
    current = nullptr;
    phase = phFocused;
    buffer = nullptr;
    lockFlag = 0;
    endState = 0;
    int count = 0;
    is >> count;
    for (int i = 0; i < count && is.good(); i++) {
        TView *tv = nullptr;
        is >> tv;
        // Appending each view at the back restores the order written. One that already has an
        // owner is not linked a second time.
        if (tv && !tv->owner)
            insertView(tv, nullptr);
    }
    short index = 0;
    is >> index;
    // An index outside the views read leaves current null.
    if (index > 0 && index <= indexOf(last))
        current = at(index);
    return this;
}

TStreamableClass RGroup(TGroup::name, TGroup::build, __DELTA(TGroup));

/*
 * Keeps menus as linked lists of items and runs them as a bar with boxes dropping from it. An item
 * with command 0 stands for a submenu or, without a name, a separator. handleEvent passes a click,
 * an Alt letter or cmMenu to do_a_select, which queues the event again and runs execute through
 * execView. That loop opens a submenu as a nested execView, and the command chosen comes back
 * level by level until do_a_select queues it as evCommand. A box hands events it does not use to
 * its parent through putEvent and then returns.
 */
#include <tvision/menus.h>

#include <cctype>
#include <cstring>

// ---- Menu items ------------------------------------------------------------

TMenuItem::TMenuItem(const char *aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx,
                     const char *p, TMenuItem *aNext)
    : next(aNext), name(newStr(aName)), command(aCommand),
      disabled(Boolean(!TView::commandEnabled(aCommand))), keyCode(aKeyCode), helpCtx(aHelpCtx)
{
    param = newStr(p);
}

TMenuItem::TMenuItem(const char *aName, ushort aKeyCode, TMenu *aSubMenu, ushort aHelpCtx,
                     TMenuItem *aNext)
    : next(aNext), name(newStr(aName)), command(0), disabled(Boolean(!TView::commandEnabled(0))),
      keyCode(aKeyCode), helpCtx(aHelpCtx)
{
    subMenu = aSubMenu;
}

// Command 0 decides what the item owns: a submenu, whose items go with it, or else the parameter
// text.
TMenuItem::~TMenuItem()
{
    delete[] name;
    if (command == 0)
        delete subMenu;
    else
        delete[] param;
}

void TMenuItem::append(TMenuItem *aNext) { next = aNext; }

TSubMenu::TSubMenu(const char *nm, ushort key, ushort aHelpCtx) : TMenuItem(nm, 0, key, aHelpCtx) {}

// Adds to the last submenu of the chain, not to s itself: in s1 + a + s2 + b, a lands in s1 and b
// in s2. Items are linked by address and later deleted by their TMenu, so they must come from new.
TSubMenu &operator+(TSubMenu &s, TMenuItem &i)
{
    TMenuItem *sub = &s;
    while (sub->next)
        sub = sub->next;
    if (!sub->subMenu)
        sub->subMenu = new TMenu(i);
    else {
        TMenuItem *cur = sub->subMenu->items;
        while (cur->next)
            cur = cur->next;
        cur->next = &i;
    }
    return s;
}

// A TSubMenu operand picks this overload and becomes a sibling at the end of the chain; to nest it
// as an entry it must be passed as a TMenuItem &.
TSubMenu &operator+(TSubMenu &s1, TSubMenu &s2)
{
    TMenuItem *cur = &s1;
    while (cur->next)
        cur = cur->next;
    cur->next = &s2;
    return s1;
}

TMenuItem &newLine() { return *new TMenuItem(nullptr, 0, 0, hcNoContext, nullptr, nullptr); }

TMenu::~TMenu()
{
    while (items) {
        TMenuItem *temp = items;
        items = items->next;
        delete temp;
    }
}

// ---- TMenuView -------------------------------------------------------------

TMenuView::TMenuView(const TRect &bounds, TMenu *aMenu, TMenuView *aParent)
    : TView(bounds), parentMenu(aParent), menu(aMenu), current(nullptr)
{
    // Broadcasts bring cmCommandSetChanged, on which handleEvent refreshes the disabled marks.
    eventMask |= evBroadcast;
}

TMenuView::TMenuView(const TRect &bounds)
    : TView(bounds), parentMenu(nullptr), menu(nullptr), current(nullptr)
{
    eventMask |= evBroadcast;
}

TPalette &TMenuView::getPalette() const
{
    static TPalette palette(cpMenuView, sizeof(cpMenuView) - 1);
    return palette;
}

TRect TMenuView::getItemRect(TMenuItem *) { return TRect(0, 0, 0, 0); }

void TMenuView::nextItem()
{
    if (!(current = current->next))
        current = menu->items;
}

void TMenuView::prevItem()
{
    TMenuItem *p = menu->items;
    if (current == p) {
        while (p->next)
            p = p->next;
    } else
        while (p->next != current)
            p = p->next;
    current = p;
}

void TMenuView::trackKey(Boolean findNext)
{
    if (!current)
        return;
    // Separators are stepped over; coming back to start ends the loop when no other item has a
    // name.
    TMenuItem *start = current;
    do {
        if (findNext)
            nextItem();
        else
            prevItem();
    } while (current->name == nullptr && current != start);
}

// True only for a box hanging from a one-row menu, with the mouse on the title that opened it.
Boolean TMenuView::mouseInOwner(TEvent &e)
{
    if (!parentMenu || parentMenu->size.y != 1)
        return False;
    TPoint mouse = parentMenu->makeLocal(e.mouse.where);
    return parentMenu->getItemRect(parentMenu->current).contains(mouse);
}

Boolean TMenuView::mouseInMenus(TEvent &e)
{
    TMenuView *p = parentMenu;
    while (p && !p->mouseInView(e.mouse.where))
        p = p->parentMenu;
    return Boolean(p != nullptr);
}

// Leaves current null when no item is under the mouse. mouseActive is set but not cleared here, so
// execute can tell that the mouse has been on an item before.
void TMenuView::trackMouse(TEvent &e, Boolean &mouseActive)
{
    TPoint mouse = makeLocal(e.mouse.where);
    for (current = menu->items; current; current = current->next)
        if (getItemRect(current).contains(mouse)) {
            mouseActive = True;
            return;
        }
}

TMenuView *TMenuView::topMenu()
{
    TMenuView *p = this;
    while (p->parentMenu)
        p = p->parentMenu;
    return p;
}

TMenuItem *TMenuView::findItem(char ch)
{
    if (!ch || !menu)
        return nullptr;
    int up = toupper(uchar(ch));
    for (TMenuItem *p = menu->items; p; p = p->next)
        if (p->name && !p->disabled) {
            const char *loc = strchr(p->name, '~');
            if (loc && loc[1] && up == toupper(uchar(loc[1])))
                return p;
        }
    return nullptr;
}

TMenuItem *TMenuView::findHotKey(TMenuItem *p, ushort keyCode)
{
    for (; p; p = p->next) {
        if (!p->name)
            continue;
        if (p->command == 0) {
            if (p->subMenu) {
                TMenuItem *t = findHotKey(p->subMenu->items, keyCode);
                if (t)
                    return t;
            }
        } else if (!p->disabled && p->keyCode != kbNoKey && p->keyCode == keyCode)
            return p;
    }
    return nullptr;
}

TMenuItem *TMenuView::hotKey(ushort keyCode)
{
    return menu ? findHotKey(menu->items, keyCode) : nullptr;
}

TMenuView *TMenuView::newSubView(const TRect &bounds, TMenu *aMenu, TMenuView *aParentMenu)
{
    return new TMenuBox(bounds, aMenu, aParentMenu);
}

// Runs the menu modally until an item is chosen (its command is returned)
// or the menu is left (0). Keys and clicks that belong to a parent menu
// are handed back to it; a command from elsewhere (F1 from the status line,
// say) closes the menu and is queued again.
ushort TMenuView::execute()
{
    enum Action { doNothing, doSelect, doReturn };
    // Set on a bar once a box has been asked for, so that Left and Right then open the
    // neighbouring box at once.
    Boolean autoSelect = False;
    Boolean mouseActive = False;
    ushort result = 0;
    TMenuItem *itemShown = nullptr;
    TEvent e;
    Action action;
    current = menu->deflt;
    do {
        action = doNothing;
        getEvent(e);
        if (TEventQueue::terminating) {
            current = nullptr;
            return 0;
        }
        switch (e.what) {
        case evMouseDown:
            if (mouseInView(e.mouse.where) || mouseInOwner(e)) {
                trackMouse(e, mouseActive);
                if (size.y == 1)
                    autoSelect = True;
            } else
                action = doReturn;
            break;
        case evMouseUp:
            trackMouse(e, mouseActive);
            // A release on the title keeps the box open, on a named item chooses it, and elsewhere
            // leaves the menu if the mouse had been on an item. Otherwise the menu stays open on
            // its default item.
            if (mouseInOwner(e))
                current = menu->deflt;
            else if (current && current->name)
                action = doSelect;
            else if (mouseActive)
                action = doReturn;
            else {
                current = menu->deflt ? menu->deflt : menu->items;
            }
            break;
        case evMouseMove:
            if (e.mouse.buttons) {
                trackMouse(e, mouseActive);
                if (!(mouseInView(e.mouse.where) || mouseInOwner(e)) && mouseInMenus(e))
                    action = doReturn;
            }
            break;
        case evKeyDown: {
            ushort key = ctrlToArrow(e.keyDown.keyCode);
            switch (key) {
            case kbUp:
            case kbDown:
                if (size.y != 1)
                    trackKey(Boolean(key == kbDown));
                else if (key == kbDown)
                    autoSelect = True;
                break;
            case kbLeft:
            case kbRight:
                // Inside a box the key belongs to the parent, so each box returns and queues it
                // again until the bar moves sideways.
                if (!parentMenu)
                    trackKey(Boolean(key == kbRight));
                else
                    action = doReturn;
                break;
            case kbHome:
            case kbEnd:
                if (size.y != 1) {
                    // End starts from the first item and steps back, which wraps to the last item
                    // and passes over separators.
                    current = menu->items;
                    if (key == kbEnd)
                        trackKey(False);
                }
                break;
            case kbEnter:
                if (size.y == 1)
                    autoSelect = True;
                action = doSelect;
                break;
            case kbEsc:
                // Left uncleared, Esc is queued again below and ends the bar's loop as well;
                // cleared, it closes this level alone.
                action = doReturn;
                // Esc in a box dropped from the bar closes the whole menu.
                if (!parentMenu || parentMenu->size.y != 1)
                    clearEvent(e);
                break;
            default: {
                TMenuView *target = this;
                char ch = getAltChar(e.keyDown.keyCode);
                if (ch == 0)
                    ch = char(e.keyDown.charScan.charCode);
                else
                    target = topMenu();
                // An Alt letter found in the top menu makes a box return, unless it names the
                // title the box already hangs from.
                TMenuItem *p = target->findItem(ch);
                if (!p) {
                    p = topMenu()->hotKey(e.keyDown.keyCode);
                    if (p && commandEnabled(p->command)) {
                        result = p->command;
                        action = doReturn;
                    }
                } else if (target == this) {
                    if (size.y == 1)
                        autoSelect = True;
                    action = doSelect;
                    current = p;
                } else if (parentMenu != target || parentMenu->current != p)
                    action = doReturn;
            }
            }
            break;
        }
        case evCommand:
            if (e.message.command == cmMenu) {
                // cmMenu leads back to the bar with no box open: each box returns, and the bar
                // stays in its loop.
                autoSelect = False;
                if (parentMenu)
                    action = doReturn;
            } else
                action = doReturn;
            break;
        }
        if (itemShown != current) {
            itemShown = current;
            drawView();
        }
        if ((action == doSelect || (action == doNothing && autoSelect)) && current &&
            current->name) {
            if (current->command == 0) {
                if (current->subMenu) {
                    // The new box gets the press or drag as its first event, so one movement can
                    // go from the title into the box.
                    if (e.what & (evMouseDown | evMouseMove))
                        putEvent(e);
                    // The box starts on the row below the item, in the owner's coordinates. From a
                    // bar it moves one column left, as column 0 of a box is blank: for a title at
                    // column 7 of a bar at 0, 0 the box, given room, starts at 6, 1 with its
                    // corner at column 7.
                    TRect r = getItemRect(current);
                    r.a.x = r.a.x + origin.x;
                    r.a.y = r.b.y + origin.y;
                    r.b = owner->size;
                    if (size.y == 1)
                        r.a.x--;
                    // Asked of the top menu, whatever the depth; the box gets this view as its
                    // parent, to which it hands events back.
                    TMenuView *target = topMenu()->newSubView(r, current->subMenu, this);
                    result = owner->execView(target);
                    // Only the view goes: a box does not delete its menu, which the item still
                    // owns.
                    destroy(target);
                    if (TEventQueue::terminating) {
                        current = nullptr;
                        return 0;
                    }
                }
            } else if (action == doSelect)
                result = current->command;
        }
        // A disabled command is dropped and the menu stays open. An accepted one clears the event,
        // so that it is not queued again below.
        if (result != 0 && commandEnabled(result)) {
            action = doReturn;
            clearEvent(e);
        } else
            result = 0;
    } while (action != doReturn);
    // A box hands the event that ended it to its parent; a top menu queues only commands again and
    // drops the rest.
    if (e.what != evNothing && (parentMenu || e.what == evCommand))
        putEvent(e);
    if (current) {
        // Kept for the next run; current is then emptied before drawing so that no item stays lit.
        menu->deflt = current;
        current = nullptr;
        drawView();
    }
    return result;
}

// Goes from this menu up through its parents to the first whose current item has a name and a help
// context; if there is none, the view's own helpCtx serves.
ushort TMenuView::getHelpCtx()
{
    TMenuView *c = this;
    while (c && (!c->current || c->current->helpCtx == hcNoContext || c->current->name == nullptr))
        c = c->parentMenu;
    return c ? c->current->helpCtx : helpCtx;
}

// Tells whether any disabled mark changed, but does not stop at the first change, so deeper menus
// are brought up to date in the same pass.
Boolean TMenuView::updateMenu(TMenu *m)
{
    Boolean res = False;
    for (TMenuItem *p = m->items; p; p = p->next) {
        if (!p->name)
            continue;
        if (p->command == 0) {
            if (p->subMenu && updateMenu(p->subMenu))
                res = True;
        } else {
            Boolean enabled = commandEnabled(p->command);
            if (p->disabled == enabled) {
                p->disabled = Boolean(!enabled);
                res = True;
            }
        }
    }
    return res;
}

// Runs the menu with the event queued again for it, then queues the
// command chosen.
void TMenuView::do_a_select(TEvent &event)
{
    // Queued first, because execute reads its events with getEvent and because the next line
    // overwrites this one.
    putEvent(event);
    event.message.command = owner->execView(this);
    if (event.message.command && commandEnabled(event.message.command)) {
        event.what = evCommand;
        event.message.infoPtr = nullptr;
        putEvent(event);
    }
    clearEvent(event);
}

void TMenuView::handleEvent(TEvent &event)
{
    if (!menu)
        return;
    switch (event.what) {
    case evMouseDown: do_a_select(event); break;
    case evKeyDown:
        // getAltChar gives 0 for plain keys and findItem finds nothing for 0, so only Alt keys
        // open the menu here.
        if (findItem(getAltChar(event.keyDown.keyCode)))
            do_a_select(event);
        else {
            TMenuItem *p = hotKey(event.keyDown.keyCode);
            if (p && commandEnabled(p->command)) {
                event.what = evCommand;
                event.message.command = p->command;
                event.message.infoPtr = nullptr;
                putEvent(event);
                clearEvent(event);
            }
        }
        break;
    case evCommand:
        if (event.message.command == cmMenu)
            do_a_select(event);
        break;
    case evBroadcast:
        if (event.message.command == cmCommandSetChanged && updateMenu(menu))
            drawView();
        break;
    }
}

// ---- TMenuBar ----------------------------------------------------------------

TMenuBar::TMenuBar(const TRect &bounds, TMenu *aMenu) : TMenuView(bounds, aMenu)
{
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

TMenuBar::TMenuBar(const TRect &bounds, TSubMenu &aMenu) : TMenuView(bounds, new TMenu(aMenu))
{
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

// The bar owns the whole tree: deleting its menu deletes the items, and they delete their
// submenus.
TMenuBar::~TMenuBar() { delete menu; }

void TMenuBar::draw()
{
    // Each pair holds the normal colour in the low byte and the shortcut letter's colour in the
    // high one, the order moveCStr expects.
    ushort cNormal = getColor(0x0301), cSelect = getColor(0x0604);
    ushort cNormDisabled = getColor(0x0202), cSelDisabled = getColor(0x0505);
    TDrawBuffer b;
    b.moveChar(0, ' ', cNormal, ushort(size.x));
    if (menu) {
        int x = 1;
        for (TMenuItem *p = menu->items; p; p = p->next) {
            if (!p->name)
                continue;
            int l = cstrlen(p->name);
            if (x + l < size.x) {
                ushort color = p->disabled ? (p == current ? cSelDisabled : cNormDisabled)
                                           : (p == current ? cSelect : cNormal);
                b.moveChar(ushort(x), ' ', color, 1);
                b.moveCStr(ushort(x + 1), p->name, color);
                b.moveChar(ushort(x + l + 1), ' ', color, 1);
            }
            // Advances even past a title that did not fit, so that columns match getItemRect.
            x += l + 2;
        }
    }
    writeBuf(0, 0, short(size.x), 1, b);
}

// Titles lie side by side from column 1, each two wider than its text: "~F~ile" covers columns 1
// to 6 and the next title begins at 7. A separator takes no width.
TRect TMenuBar::getItemRect(TMenuItem *item)
{
    TRect r(1, 0, 1, 1);
    for (TMenuItem *p = menu ? menu->items : nullptr; p; p = p->next) {
        r.a.x = r.b.x;
        if (p->name)
            r.b.x += cstrlen(p->name) + 2;
        if (p == item)
            return r;
    }
    return TRect(0, 0, 0, 0);
}

// ---- TMenuBox ----------------------------------------------------------------

// Five cells each: top, bottom, item and separator rows.
const char *TMenuBox::frameChars = " \xDA\xC4\xBF  \xC0\xC4\xD9  \xB3 \xB3  \xC3\xC4\xB4 ";

// The box for aMenu within bounds: wide enough for its items, names and key
// texts, moved left or up where it would pass the edge.
static TRect boxRect(const TRect &bounds, TMenu *aMenu)
{
    // Two rows go to the frame and one to each item. Six columns go to frame and margins, so
    // "~O~pen" with the key text F3 needs 4 + 6 + 2 + 2 = 14.
    int w = 10, h = 2;
    if (aMenu)
        for (TMenuItem *p = aMenu->items; p; p = p->next) {
            if (p->name) {
                int l = cstrlen(p->name) + 6;
                if (p->command == 0)
                    l += 3;
                else if (p->param)
                    l += cstrlen(p->param) + 2;
                if (l > w)
                    w = l;
            }
            h++;
        }
    // With bounds from column 70 to 80 and a width of 14, the box slides left to start at 66.
    TRect r(bounds);
    if (r.a.x + w < r.b.x)
        r.b.x = r.a.x + w;
    else
        r.a.x = r.b.x - w;
    if (r.a.y + h < r.b.y)
        r.b.y = r.a.y + h;
    else
        r.a.y = r.b.y - h;
    return r;
}

TMenuBox::TMenuBox(const TRect &bounds, TMenu *aMenu, TMenuView *aParentMenu)
    : TMenuView(boxRect(bounds, aMenu), aMenu, aParentMenu)
{
    state |= sfShadow;
    options |= ofPreProcess;
}

// One row of the box: the frame cells of row kind n in the normal colour,
// the inside filled in color.
static void boxLine(TDrawBuffer &b, const char *chars, int n, int width, ushort cNormal,
                    ushort color)
{
    // Cells 0 and 1 of the row kind go left, cell 2 fills the middle and cells 3 and 4 go right:
    // at width 20 the fill covers columns 2 to 17.
    b.moveBuf(0, chars + n, cNormal, 2);
    b.moveChar(2, chars[n + 2], color, ushort(width - 4));
    b.moveBuf(ushort(width - 2), chars + n + 3, cNormal, 2);
}

void TMenuBox::frameLine(TDrawBuffer &b, short n)
{
    ushort cNormal = getColor(0x0301);
    boxLine(b, frameChars, n, size.x, cNormal, cNormal);
}

void TMenuBox::draw()
{
    ushort cNormal = getColor(0x0301), cSelect = getColor(0x0604);
    ushort cNormDisabled = getColor(0x0202), cSelDisabled = getColor(0x0505);
    TDrawBuffer b;
    short y = 0;
    frameLine(b, 0);
    writeBuf(0, y++, short(size.x), 1, b);
    if (menu)
        for (TMenuItem *p = menu->items; p; p = p->next) {
            if (!p->name)
                frameLine(b, 15);
            else {
                ushort color = cNormal;
                if (p->disabled)
                    color = (p == current) ? cSelDisabled : cNormDisabled;
                else if (p == current)
                    color = cSelect;
                boxLine(b, frameChars, 10, size.x, cNormal, color);
                b.moveCStr(3, p->name, color);
                // The key text ends one blank before the frame: at width 20, F3 starts at column
                // 15 and the frame is at 18.
                if (p->command == 0)
                    b.putChar(ushort(size.x - 4), 0x10);
                else if (p->param)
                    b.moveStr(ushort(size.x - 3 - int(strlen(p->param))), p->param, color);
            }
            writeBuf(0, y++, short(size.x), 1, b);
        }
    frameLine(b, 5);
    writeBuf(0, y++, short(size.x), 1, b);
}

// The first item is on row 1, below the frame, and separators count as rows, as in draw. Null or
// an item not in the list gives the bottom frame row.
TRect TMenuBox::getItemRect(TMenuItem *item)
{
    int y = 1;
    TMenuItem *p = menu ? menu->items : nullptr;
    while (p && p != item) {
        y++;
        p = p->next;
    }
    return TRect(2, y, size.x - 2, y + 1);
}

#include <tvision/menus.h>

#include <algorithm>
#include <cstring>

TStatusItem::TStatusItem(const char *aText, ushort key, ushort cmd, TStatusItem *aNext)
    : next(aNext), text(newStr(aText)), keyCode(key), command(cmd)
{
}

TStatusItem::~TStatusItem() { delete[] text; }

TStatusDef &operator+(TStatusDef &s1, TStatusItem &s2)
{
    TStatusDef *def = &s1;
    while (def->next)
        def = def->next;
    if (!def->items)
        def->items = &s2;
    else {
        TStatusItem *cur = def->items;
        while (cur->next)
            cur = cur->next;
        cur->next = &s2;
    }
    return s1;
}

TStatusDef &operator+(TStatusDef &s1, TStatusDef &s2)
{
    TStatusDef *cur = &s1;
    while (cur->next)
        cur = cur->next;
    cur->next = &s2;
    return s1;
}

TStatusLine::TStatusLine(const TRect &bounds, TStatusDef &aDefs)
    : TView(bounds), items(nullptr), defs(&aDefs)
{
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    findItems();
}

TStatusLine::~TStatusLine()
{
    while (defs) {
        TStatusDef *t = defs;
        defs = defs->next;
        disposeItems(t->items);
        delete t;
    }
}

void TStatusLine::disposeItems(TStatusItem *item)
{
    while (item) {
        TStatusItem *t = item;
        item = item->next;
        delete t;
    }
}

void TStatusLine::findItems()
{
    TStatusDef *p = defs;
    while (p && (helpCtx < p->min || helpCtx > p->max))
        p = p->next;
    items = p ? p->items : nullptr;
}

TPalette &TStatusLine::getPalette() const
{
    static TPalette palette(cpStatusLine, sizeof(cpStatusLine) - 1);
    return palette;
}

void TStatusLine::draw() { drawSelect(nullptr); }

void TStatusLine::drawSelect(TStatusItem *selected)
{
    ushort cNormal = getColor(0x0301), cSelect = getColor(0x0604);
    ushort cNormDisabled = getColor(0x0202), cSelDisabled = getColor(0x0505);
    TDrawBuffer b;
    b.moveChar(0, ' ', cNormal, ushort(size.x));
    int i = 0;
    for (TStatusItem *t = items; t; t = t->next) {
        if (!t->text)
            continue;
        int l = cstrlen(t->text);
        if (i + l < size.x) {
            ushort color;
            if (commandEnabled(t->command))
                color = (t == selected) ? cSelect : cNormal;
            else
                color = (t == selected) ? cSelDisabled : cNormDisabled;
            b.moveChar(ushort(i), ' ', color, 1);
            b.moveCStr(ushort(i + 1), t->text, color);
            b.moveChar(ushort(i + l + 1), ' ', color, 1);
        }
        i += l + 2;
    }
    if (i < size.x - 2) {
        const char *h = hint(helpCtx);
        if (h && *h) {
            b.moveStr(ushort(i), "\xB3 ", cNormal);
            i += 2;
            char buf[maxViewWidth + 1];
            size_t room = size_t(std::min(size.x - i, maxViewWidth));
            strncpy(buf, h, room);
            buf[room] = 0;
            b.moveStr(ushort(i), buf, cNormal);
        }
    }
    writeLine(0, 0, short(size.x), 1, b);
}

TStatusItem *TStatusLine::itemMouseIsIn(TPoint mouse)
{
    if (mouse.y != 0)
        return nullptr;
    int i = 0;
    for (TStatusItem *t = items; t; t = t->next)
        if (t->text) {
            int k = i + cstrlen(t->text) + 2;
            if (mouse.x >= i && mouse.x < k)
                return t;
            i = k;
        }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        TStatusItem *t = nullptr;
        do {
            TStatusItem *under = itemMouseIsIn(makeLocal(event.mouse.where));
            if (t != under)
                drawSelect(t = under);
        } while (mouseEvent(event, evMouseMove));
        if (t && commandEnabled(t->command)) {
            event.what = evCommand;
            event.message.command = t->command;
            event.message.infoPtr = nullptr;
            putEvent(event);
        }
        clearEvent(event);
        drawView();
        break;
    }
    case evKeyDown:
        // The key itself becomes the command, so that whoever gets the
        // event next sees the command in its place.
        for (TStatusItem *t = items; t; t = t->next)
            if (event.keyDown.keyCode == t->keyCode && commandEnabled(t->command)) {
                event.what = evCommand;
                event.message.command = t->command;
                event.message.infoPtr = nullptr;
                return;
            }
        break;
    case evBroadcast:
        if (event.message.command == cmCommandSetChanged)
            drawView();
        break;
    }
}

const char *TStatusLine::hint(ushort) { return ""; }

void TStatusLine::update()
{
    TView *p = TopView();
    ushort h = p ? p->getHelpCtx() : hcNoContext;
    if (helpCtx != h) {
        helpCtx = h;
        findItems();
        drawView();
    }
}

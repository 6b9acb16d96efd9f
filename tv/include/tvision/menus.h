// Pull-down menus and the status line. Each class is declared once its
// Uses_ macro is defined (see uses.h); the header may be read again with
// more of them.

#include <tvision/uses.h>
#include <tvision/views.h>

#ifndef TVISION_MENUS_H
#define TVISION_MENUS_H

#define cpMenuView "\x02\x03\x04\x05\x06\x07"
#define cpStatusLine "\x02\x03\x04\x05\x06\x07"

class TMenuItem;
class TMenu;
class TSubMenu;
class TStatusItem;
class TStatusDef;
#endif

#if defined(Uses_TMenuItem) && !defined(TVISION_CLASS_TMenuItem)
#define TVISION_CLASS_TMenuItem
// One menu entry: a command with an optional hot key and key text, a
// submenu, or (no name) a separator line.
class TMenuItem {
  public:
    TMenuItem(const char *aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx = hcNoContext,
              const char *p = nullptr, TMenuItem *aNext = nullptr);
    TMenuItem(const char *aName, ushort aKeyCode, TMenu *aSubMenu, ushort aHelpCtx = hcNoContext,
              TMenuItem *aNext = nullptr);
    ~TMenuItem();

    void append(TMenuItem *aNext);

    TMenuItem *next;
    const char *name;
    ushort command;
    Boolean disabled;
    ushort keyCode;
    ushort helpCtx;
    union {
        const char *param;
        TMenu *subMenu;
    };
};

// A separator line for a menu.
TMenuItem &newLine();
#endif

#if defined(Uses_TSubMenu) && !defined(TVISION_CLASS_TSubMenu)
#define TVISION_CLASS_TSubMenu
// A submenu title; "+ item" adds items to the last submenu of a chain,
// "+ submenu" adds another submenu.
class TSubMenu : public TMenuItem {
  public:
    TSubMenu(const char *nm, ushort key, ushort helpCtx = hcNoContext);
};

TSubMenu &operator+(TSubMenu &s, TMenuItem &i);
TSubMenu &operator+(TSubMenu &s1, TSubMenu &s2);
#endif

#if defined(Uses_TMenu) && !defined(TVISION_CLASS_TMenu)
#define TVISION_CLASS_TMenu
// A list of items and the one highlighted when the menu opens (the first,
// then the last one chosen).
class TMenu {
  public:
    TMenu() : items(nullptr), deflt(nullptr) {}
    TMenu(TMenuItem &itemList) : items(&itemList), deflt(&itemList) {}
    TMenu(TMenuItem &itemList, TMenuItem &TheDefault) : items(&itemList), deflt(&TheDefault) {}
    ~TMenu();

    TMenuItem *items;
    TMenuItem *deflt;
};
#endif

#if defined(Uses_TMenuView) && !defined(TVISION_CLASS_TMenuView)
#define TVISION_CLASS_TMenuView
// What a menu bar and its boxes share: running the menu modally, hot keys
// and help contexts of the highlighted item.
class TMenuView : public TView {
  public:
    TMenuView(const TRect &bounds, TMenu *aMenu, TMenuView *aParent = nullptr);
    TMenuView(const TRect &bounds);

    ushort execute() override;
    TMenuItem *findItem(char ch);
    virtual TRect getItemRect(TMenuItem *item);
    ushort getHelpCtx() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    // The enabled command item anywhere in the menu with that hot key, or 0.
    TMenuItem *hotKey(ushort keyCode);
    TMenuView *newSubView(const TRect &bounds, TMenu *aMenu, TMenuView *aParentMenu);

    TMenuView *parentMenu;
    TMenu *menu;
    TMenuItem *current;

  protected:
    void nextItem();
    void prevItem();
    void trackKey(Boolean findNext);
    Boolean mouseInOwner(TEvent &e);
    Boolean mouseInMenus(TEvent &e);
    void trackMouse(TEvent &e, Boolean &mouseActive);
    TMenuView *topMenu();
    Boolean updateMenu(TMenu *menu);
    void do_a_select(TEvent &);
    TMenuItem *findHotKey(TMenuItem *p, ushort keyCode);
};
#endif

#if defined(Uses_TMenuBar) && !defined(TVISION_CLASS_TMenuBar)
#define TVISION_CLASS_TMenuBar
// The menu titles along the top row; F10 and Alt+letter open them, and
// the hot keys of all items work from anywhere.
class TMenuBar : public TMenuView {
  public:
    TMenuBar(const TRect &bounds, TMenu *aMenu);
    TMenuBar(const TRect &bounds, TSubMenu &aMenu);
    ~TMenuBar() override;

    void draw() override;
    TRect getItemRect(TMenuItem *item) override;
};
#endif

#if defined(Uses_TMenuBox) && !defined(TVISION_CLASS_TMenuBox)
#define TVISION_CLASS_TMenuBox
// A dropped-down box of items with a shadow.
class TMenuBox : public TMenuView {
  public:
    TMenuBox(const TRect &bounds, TMenu *aMenu, TMenuView *aParentMenu);

    void draw() override;
    TRect getItemRect(TMenuItem *item) override;

    static const char *frameChars;

  private:
    void frameLine(TDrawBuffer &, short n);
};
#endif

#if defined(Uses_TStatusItem) && !defined(TVISION_CLASS_TStatusItem)
#define TVISION_CLASS_TStatusItem
// One status line entry: the shown text (0 for a hidden one), its key and
// the command the key or a click issues.
class TStatusItem {
  public:
    TStatusItem(const char *aText, ushort key, ushort cmd, TStatusItem *aNext = nullptr);
    ~TStatusItem();

    TStatusItem *next;
    char *text;
    ushort keyCode;
    ushort command;
};
#endif

#if defined(Uses_TStatusDef) && !defined(TVISION_CLASS_TStatusDef)
#define TVISION_CLASS_TStatusDef
// The items shown while the focused view's help context lies in min..max.
class TStatusDef {
  public:
    TStatusDef(ushort aMin, ushort aMax, TStatusItem *someItems = nullptr,
               TStatusDef *aNext = nullptr)
        : next(aNext), min(aMin), max(aMax), items(someItems)
    {
    }

    TStatusDef *next;
    ushort min;
    ushort max;
    TStatusItem *items;
};

TStatusDef &operator+(TStatusDef &s1, TStatusItem &s2);
TStatusDef &operator+(TStatusDef &s1, TStatusDef &s2);
#endif

#if defined(Uses_TStatusLine) && !defined(TVISION_CLASS_TStatusLine)
#define TVISION_CLASS_TStatusLine
// The bottom line: the items of the first definition whose range holds
// the current help context, then hint(helpCtx). An item's key is turned
// into its command in every modal loop.
class TStatusLine : public TView {
  public:
    TStatusLine(const TRect &bounds, TStatusDef &aDefs);
    ~TStatusLine() override;

    void draw() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    virtual const char *hint(ushort aHelpCtx);
    void update();

  protected:
    TStatusItem *items;
    TStatusDef *defs;

  private:
    void drawSelect(TStatusItem *selected);
    void findItems();
    TStatusItem *itemMouseIsIn(TPoint);
    void disposeItems(TStatusItem *item);
};
#endif

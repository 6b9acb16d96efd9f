#ifndef TVISION_MENUS_H
#define TVISION_MENUS_H

// Pull-down menus and the status line.

#include <tvision/views.h>

#define cpMenuView "\x02\x03\x04\x05\x06\x07"
#define cpStatusLine "\x02\x03\x04\x05\x06\x07"

class TMenu;
class TSubMenu;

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

// A submenu title; "+ item" adds items to the last submenu of a chain,
// "+ submenu" adds another submenu.
class TSubMenu : public TMenuItem {
  public:
    TSubMenu(const char *nm, ushort key, ushort helpCtx = hcNoContext);
};

TSubMenu &operator+(TSubMenu &s, TMenuItem &i);
TSubMenu &operator+(TSubMenu &s1, TSubMenu &s2);

// A separator line for a menu.
TMenuItem &newLine();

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

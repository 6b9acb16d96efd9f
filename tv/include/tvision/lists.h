// Scroll bars, scrolling views, list viewers and list boxes, and the
// history lists of input lines. Each class is declared once its Uses_ macro
// is defined (see uses.h); the header may be read again with more of them.

#include <tvision/uses.h>
#include <tvision/views.h>
#include <tvision/dialogs.h>

#ifndef TVISION_LISTS_H
#define TVISION_LISTS_H

// Scroll bar options and parts.
const ushort sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002;
const int sbLeftArrow = 0, sbRightArrow = 1, sbPageLeft = 2, sbPageRight = 3, sbUpArrow = 4,
          sbDownArrow = 5, sbPageUp = 6, sbPageDown = 7, sbIndicator = 8;

#define cpScrollBar "\x04\x05\x05"
#define cpScroller "\x06\x07"
#define cpListViewer "\x1A\x1A\x1B\x1C\x1D"
#define cpHistory "\x16\x17"
#define cpHistoryWindow "\x13\x13\x15\x18\x17\x13\x14"
#define cpHistoryViewer "\x06\x06\x07\x06\x06"

// The history lists of input lines, kept in one block of historySize
// bytes shared by all lists: the oldest strings go when it is full.
extern ushort historySize;
void historyAdd(uchar id, const char *str);
// String index of list id (0 is the oldest), or 0.
const char *historyStr(uchar id, int index);
ushort historyCount(uchar id);
void clearHistory();
void initHistory();
void doneHistory();

class TNSCollection;
class TSortedCollection;
class TListViewer;
class TInputLine;
class THistoryWindow;
#endif

#if defined(Uses_TScrollBar) && !defined(TVISION_CLASS_TScrollBar)
#define TVISION_CLASS_TScrollBar
// Arrow, arrow, track, thumb, and the track shown when there is no range.
typedef char TScrollChars[5];

// A bar with arrows at both ends and a thumb showing value within
// minVal .. maxVal. Clicks, dragging and (with ofPostProcess) the keys
// change the value; every change broadcasts cmScrollBarChanged to the
// owner, every click cmScrollBarClicked first.
class TScrollBar : public TView {
  public:
    TScrollBar(const TRect &bounds);

    void draw() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    virtual void scrollDraw();
    virtual int scrollStep(int part);
    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    void drawPos(int pos);
    int getPos();
    int getSize();

    int value;
    TScrollChars chars;
    int minVal;
    int maxVal;
    int pgStep;
    int arStep;

  private:
    int getPartCode(TPoint mouse);
    static TScrollChars vChars;
    static TScrollChars hChars;
};
#endif

#if defined(Uses_TScroller) && !defined(TVISION_CLASS_TScroller)
#define TVISION_CLASS_TScroller
// A view onto a larger area, offset by delta, which its scroll bars
// control; limit is the size of the whole area.
class TScroller : public TView {
  public:
    TScroller(const TRect &bounds, TScrollBar *aHScrollBar, TScrollBar *aVScrollBar);

    void changeBounds(const TRect &bounds) override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    virtual void scrollDraw();
    void scrollTo(int x, int y);
    void setLimit(int x, int y);
    void setState(ushort aState, Boolean enable) override;
    void checkDraw();
    void shutDown() override;

    TPoint delta;

  protected:
    uchar drawLock;
    Boolean drawFlag;
    TScrollBar *hScrollBar;
    TScrollBar *vScrollBar;
    TPoint limit;
};
#endif

#if defined(Uses_TListViewer) && !defined(TVISION_CLASS_TListViewer)
#define TVISION_CLASS_TListViewer
// Items in one or more columns, one focused, scrolled by a vertical bar;
// Space or a double click selects the focused item.
class TListViewer : public TView {
  public:
    TListViewer(const TRect &bounds, ushort aNumCols, TScrollBar *aHScrollBar,
                TScrollBar *aVScrollBar);

    void changeBounds(const TRect &bounds) override;
    void draw() override;
    virtual void focusItem(short item);
    TPalette &getPalette() const override;
    virtual void getText(char *dest, short item, short maxLen);
    virtual Boolean isSelected(short item);
    void handleEvent(TEvent &event) override;
    virtual void selectItem(short item);
    void setRange(short aRange);
    void setState(ushort aState, Boolean enable) override;
    // Focuses item, kept within the range.
    virtual void focusItemNum(short item);
    void shutDown() override;

    TScrollBar *hScrollBar;
    TScrollBar *vScrollBar;
    short numCols;
    short topItem;
    short focused;
    short range;
};
#endif

#if defined(Uses_TListBox) && !defined(TVISION_CLASS_TListBox)
#define TVISION_CLASS_TListBox
// A list viewer over a collection of strings (which it owns once given).
// Any collection serves, sorted or not.
class TListBox : public TListViewer {
  public:
    TListBox(const TRect &bounds, ushort aNumCols, TScrollBar *aScrollBar);
    ~TListBox() override;

    ushort dataSize() override;
    void getData(void *rec) override;
    void getText(char *dest, short item, short maxLen) override;
    virtual void newList(TNSCollection *aList);
    void setData(void *rec) override;
    TNSCollection *list() { return items; }

  protected:
    TNSCollection *items;
};

// The data record of a list box.
struct TListBoxRec {
    TNSCollection *items;
    ushort selection;
};
#endif

#if defined(Uses_TSortedListBox) && !defined(TVISION_CLASS_TSortedListBox)
#define TVISION_CLASS_TSortedListBox
// A list box over a sorted collection: typing letters focuses the first
// item that starts with what was typed (Backspace takes a letter back).
class TSortedListBox : public TListBox {
  public:
    TSortedListBox(const TRect &bounds, ushort aNumCols, TScrollBar *aScrollBar);

    void handleEvent(TEvent &event) override;
    // Takes a sorted collection; forgets what was typed.
    void newList(TNSCollection *aList) override;
    TSortedCollection *list() { return static_cast<TSortedCollection *>(items); }

  protected:
    // The search key for the typed prefix, as the collection's keyOf gives.
    virtual void *getKey(const char *s);

    uchar shiftState;
    short searchPos;

  private:
    char searchText[256];
};
#endif

#if defined(Uses_THistoryViewer) && !defined(TVISION_CLASS_THistoryViewer)
#define TVISION_CLASS_THistoryViewer
// The strings of one history list, newest last.
class THistoryViewer : public TListViewer {
  public:
    THistoryViewer(const TRect &bounds, TScrollBar *aHScrollBar, TScrollBar *aVScrollBar,
                   ushort aHistoryId);

    TPalette &getPalette() const override;
    void getText(char *dest, short item, short maxLen) override;
    void handleEvent(TEvent &event) override;
    int historyWidth();

    ushort historyId;
};
#endif

#if defined(Uses_THistoryWindow) && !defined(TVISION_CLASS_THistoryWindow)
#define TVISION_CLASS_THistoryWindow
// A window with a history viewer; Enter or a double click ends it with
// cmOK, Esc with cmCancel.
class THistoryWindow : public TWindow {
  public:
    THistoryWindow(const TRect &bounds, ushort historyId);

    TPalette &getPalette() const override;
    virtual void getSelection(char *dest);
    virtual TListViewer *initViewer(TRect r, TWindow *win, ushort historyId);

  protected:
    TListViewer *viewer;
};
#endif

#if defined(Uses_THistory) && !defined(TVISION_CLASS_THistory)
#define TVISION_CLASS_THistory
// The arrow beside an input line that opens its history list (also the
// Down key in the focused line); the line's text is added to the list
// when a button is pressed and when the line loses the focus.
class THistory : public TView {
  public:
    THistory(const TRect &bounds, TInputLine *aLink, ushort aHistoryId);

    void draw() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    virtual THistoryWindow *initHistoryWindow(const TRect &bounds);
    virtual void recordHistory(const char *s);
    void shutDown() override;

    static const char *icon;

  protected:
    TInputLine *link;
    ushort historyId;
};
#endif

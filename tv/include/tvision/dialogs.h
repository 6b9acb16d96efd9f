// Dialogs and their controls: buttons, labels, static texts, input lines,
// radio buttons and check boxes. Each class is declared once its Uses_
// macro is defined (see uses.h); the header may be read again with more of
// them.

#include <tvision/uses.h>
#include <tvision/views.h>

#ifndef TVISION_DIALOGS_H
#define TVISION_DIALOGS_H

// Dialog palette: entries 32 to 63 of the application palette.
#define cpDialog                                                                                   \
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"                             \
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"
#define cpStaticText "\x06"
#define cpLabel "\x07\x08\x09\x09"
#define cpButton "\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F"
#define cpCluster "\x10\x11\x12\x12"
#define cpInputLine "\x13\x13\x14\x15"

class TSItem;
class TStringCollection;
#endif

#if defined(Uses_TDialog) && !defined(TVISION_CLASS_TDialog)
#define TVISION_CLASS_TDialog
// A gray window for controls. Esc gives cmCancel, Enter presses the default
// button, and cmOK, cmCancel, cmYes and cmNo end its modal run; closing
// with anything but cmCancel asks the controls whether they are valid.
class TDialog : public TWindow {
  public:
    TDialog(const TRect &bounds, const char *aTitle);

    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    Boolean valid(ushort command) override;

  private:
    const char *streamableName() const override { return name; }

  protected:
    TDialog(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();
};
#endif

#if defined(Uses_TInputLine) && !defined(TVISION_CLASS_TInputLine)
#define TVISION_CLASS_TInputLine
// One line of text entry that scrolls horizontally. Its data is the whole
// text buffer of maxLen + 1 bytes.
class TInputLine : public TView {
  public:
    TInputLine(const TRect &bounds, int aMaxLen);
    ~TInputLine() override;

    ushort dataSize() override;
    void draw() override;
    void getData(void *rec) override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    void selectAll(Boolean enable);
    void setData(void *rec) override;
    void setState(ushort aState, Boolean enable) override;

    char *data;
    int maxLen;
    int curPos;
    int firstPos;
    int selStart;
    int selEnd;

  private:
    Boolean canScroll(int delta);
    int mouseDelta(TEvent &event);
    int mousePos(TEvent &event);
    void deleteSelect();
    void keepCursorVisible();

    static const char rightArrow;
    static const char leftArrow;

    const char *streamableName() const override { return name; }

  protected:
    TInputLine(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

#if defined(Uses_TButton) && !defined(TVISION_CLASS_TButton)
#define TVISION_CLASS_TButton
// Button flags.
const ushort bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04,
             bfGrabFocus = 0x08;

// A push button that issues its command. A bfDefault button is pressed by
// Enter unless another button has the focus, which then takes its place.
class TButton : public TView {
  public:
    TButton(const TRect &bounds, const char *aTitle, ushort aCommand, ushort aFlags);
    ~TButton() override;

    void draw() override;
    void drawState(Boolean down);
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    void makeDefault(Boolean enable);
    virtual void press();
    void setState(ushort aState, Boolean enable) override;

    const char *title;
    static const char *shadows;

  protected:
    ushort command;
    uchar flags;
    Boolean amDefault;

  private:
    void drawTitle(TDrawBuffer &b, int s, int i, ushort cButton, Boolean down);
    static const char *markers;

    const char *streamableName() const override { return name; }

  protected:
    TButton(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

#if defined(Uses_TSItem) && !defined(TVISION_CLASS_TSItem)
#define TVISION_CLASS_TSItem
// A linked list of strings for building clusters:
// new TSItem("~O~ne", new TSItem("~T~wo", 0)).
class TSItem {
  public:
    TSItem(const char *aValue, TSItem *aNext) : value(newStr(aValue)), next(aNext) {}
    ~TSItem() { delete[] value; }

    char *value;
    TSItem *next;
};
#endif

#if defined(Uses_TCluster) && !defined(TVISION_CLASS_TCluster)
#define TVISION_CLASS_TCluster
// Items laid out in columns (as many rows as the view is high), chosen by
// arrows, Space, hot keys or the mouse. The data is a 16-bit value; the
// help context is the cluster's own plus the index of the focused item.
class TCluster : public TView {
  public:
    TCluster(const TRect &bounds, TSItem *aStrings);
    ~TCluster() override;

    ushort dataSize() override;
    void drawBox(const char *icon, char marker);
    void getData(void *rec) override;
    ushort getHelpCtx() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    virtual Boolean mark(int item);
    virtual void press(int item);
    virtual void movedTo(int item);
    void setData(void *rec) override;
    void setState(ushort aState, Boolean enable) override;

  protected:
    ushort value;
    int sel;
    TStringCollection *strings;

  private:
    int column(int item);
    int findSel(TPoint p);
    int row(int item);
    void moveSel(int newSel);

    const char *streamableName() const override { return name; }

  protected:
    TCluster(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

#if defined(Uses_TRadioButtons) && !defined(TVISION_CLASS_TRadioButtons)
#define TVISION_CLASS_TRadioButtons
// One of several: value is the index of the chosen item.
class TRadioButtons : public TCluster {
  public:
    TRadioButtons(const TRect &bounds, TSItem *aStrings) : TCluster(bounds, aStrings) {}

    void draw() override;
    Boolean mark(int item) override;
    void movedTo(int item) override;
    void press(int item) override;
    void setData(void *rec) override;

  private:
    static const char *button;
    const char *streamableName() const override { return name; }

  protected:
    TRadioButtons(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();
};
#endif

#if defined(Uses_TCheckBoxes) && !defined(TVISION_CLASS_TCheckBoxes)
#define TVISION_CLASS_TCheckBoxes
// Any of several: bit i of value is item i.
class TCheckBoxes : public TCluster {
  public:
    TCheckBoxes(const TRect &bounds, TSItem *aStrings) : TCluster(bounds, aStrings) {}

    void draw() override;
    Boolean mark(int item) override;
    void press(int item) override;

  private:
    static const char *button;
    const char *streamableName() const override { return name; }

  protected:
    TCheckBoxes(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();
};
#endif

#if defined(Uses_TStaticText) && !defined(TVISION_CLASS_TStaticText)
#define TVISION_CLASS_TStaticText
// A fixed text, wrapped at the view's width. A line starting with 0x03 is
// centred; a newline breaks the line.
class TStaticText : public TView {
  public:
    TStaticText(const TRect &bounds, const char *aText);
    ~TStaticText() override;

    void draw() override;
    TPalette &getPalette() const override;
    virtual void getText(char *s);

  protected:
    const char *text;

  private:
    const char *streamableName() const override { return name; }

  protected:
    TStaticText(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

#if defined(Uses_TLabel) && !defined(TVISION_CLASS_TLabel)
#define TVISION_CLASS_TLabel
// The caption of another view: its hot key (Alt+letter anywhere, the plain
// letter when the focused control does not take it) or a click focuses
// the linked view, and it lights up while that view has the focus.
class TLabel : public TStaticText {
  public:
    TLabel(const TRect &bounds, const char *aText, TView *aLink);

    void draw() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    void shutDown() override;

  protected:
    TView *link;
    Boolean light;

  private:
    void focusLink(TEvent &event);
    const char *streamableName() const override { return name; }

  protected:
    TLabel(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

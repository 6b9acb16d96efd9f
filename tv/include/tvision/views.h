// Views: the rectangular screen objects, the groups that own them, and
// windows with their frames. Each class is declared once its Uses_ macro is
// defined (see uses.h); the header may be read again with more of them.

#include <tvision/uses.h>
#include <tvision/objects.h>
#include <tvision/drivers.h>
#include <tvision/tobjstrm.h>

#ifndef TVISION_VIEWS_H
#define TVISION_VIEWS_H

#include <tvision/ttypes.h>

// Standard commands.
const ushort cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5,
             cmResize = 6, cmNext = 7, cmPrev = 8, cmHelp = 9;
// Dialog commands.
const ushort cmOK = 10, cmCancel = 11, cmYes = 12, cmNo = 13, cmDefault = 14;
// Application commands.
const ushort cmCut = 20, cmCopy = 21, cmPaste = 22, cmUndo = 23, cmClear = 24, cmTile = 25,
             cmCascade = 26;
// Broadcasts.
const ushort cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52,
             cmScrollBarChanged = 53, cmScrollBarClicked = 54, cmSelectWindowNum = 55,
             cmListItemSelected = 56, cmScreenChanged = 57;
// Dialog internals.
const ushort cmRecordHistory = 60, cmGrabDefault = 61, cmReleaseDefault = 62;

// Help contexts.
const ushort hcNoContext = 0, hcDragging = 1;

// State flags.
const ushort sfVisible = 0x001, sfCursorVis = 0x002, sfCursorIns = 0x004, sfShadow = 0x008,
             sfActive = 0x010, sfSelected = 0x020, sfFocused = 0x040, sfDragging = 0x080,
             sfDisabled = 0x100, sfModal = 0x200, sfDefault = 0x400, sfExposed = 0x800;

// Option flags.
const ushort ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004, ofFramed = 0x008,
             ofPreProcess = 0x010, ofPostProcess = 0x020, ofBuffered = 0x040, ofTileable = 0x080,
             ofCenterX = 0x100, ofCenterY = 0x200, ofCentered = 0x300;

// Grow modes.
const uchar gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08,
            gfGrowAll = 0x0F, gfGrowRel = 0x10, gfFixed = 0x20;

// Drag modes.
const uchar dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10, dmLimitLoY = 0x20,
            dmLimitHiX = 0x40, dmLimitHiY = 0x80, dmLimitAll = 0xF0;

// Events routed by position and through the focus chain.
const ushort positionalEvents = evMouse;
const ushort focusedEvents = evKeyboard | evCommand;

// Window flags, numbers and palettes.
const uchar wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08;
const short wnNoNumber = 0;
const short wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2;

// Palettes of the standard views, as indices into the owner's palette.
#define cpFrame "\x01\x01\x02\x02\x03"
#define cpBlueWindow "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
#define cpCyanWindow "\x10\x11\x12\x13\x14\x15\x16\x17"
#define cpGrayWindow "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"

class TPoint;
class TRect;
struct TEvent;
class TDrawBuffer;
class TCommandSet;
class TPalette;
class TGroup;
class TFrame;
class TScrollBar;
#endif

#if defined(Uses_TCommandSet) && !defined(TVISION_CLASS_TCommandSet)
#define TVISION_CLASS_TCommandSet
// The set of commands 0 to 255 that are enabled; commands from 256 up are
// always enabled.
class TCommandSet {
  public:
    TCommandSet();
    TCommandSet(const TCommandSet &);
    TCommandSet &operator=(const TCommandSet &) = default;

    Boolean has(int cmd) const;
    void disableCmd(int cmd);
    void enableCmd(int cmd);
    void disableCmd(const TCommandSet &);
    void enableCmd(const TCommandSet &);
    void operator+=(int cmd) { enableCmd(cmd); }
    void operator-=(int cmd) { disableCmd(cmd); }
    void operator+=(const TCommandSet &tc) { enableCmd(tc); }
    void operator-=(const TCommandSet &tc) { disableCmd(tc); }
    Boolean isEmpty() const;
    TCommandSet &operator&=(const TCommandSet &);
    TCommandSet &operator|=(const TCommandSet &);
    friend TCommandSet operator&(const TCommandSet &, const TCommandSet &);
    friend TCommandSet operator|(const TCommandSet &, const TCommandSet &);
    friend int operator==(const TCommandSet &, const TCommandSet &);
    friend int operator!=(const TCommandSet &, const TCommandSet &);

  private:
    uchar cmds[32];
};
#endif

#if defined(Uses_TPalette) && !defined(TVISION_CLASS_TPalette)
#define TVISION_CLASS_TPalette
// A palette: element 0 holds the length, elements 1 to length the entries.
class TPalette {
  public:
    TPalette(const char *d, ushort len);
    TPalette(const TPalette &);
    ~TPalette();
    TPalette &operator=(const TPalette &);
    uchar &operator[](int index) const { return data[index]; }

    uchar *data;
};
#endif

// Points and rectangles on object streams (x then y; a then b).
#if defined(Uses_TPoint) && !defined(TVISION_STREAM_TPoint)
#define TVISION_STREAM_TPoint
opstream &operator<<(opstream &os, const TPoint &p);
ipstream &operator>>(ipstream &is, TPoint &p);
#endif
#if defined(Uses_TRect) && !defined(TVISION_STREAM_TRect)
#define TVISION_STREAM_TRect
opstream &operator<<(opstream &os, const TRect &r);
ipstream &operator>>(ipstream &is, TRect &r);
#endif

#if defined(Uses_TView) && !defined(TVISION_CLASS_TView)
#define TVISION_CLASS_TView
// Shadows of views with sfShadow: their size (2, 1 in colour) and the
// attribute of the cells under them.
extern TPoint shadowSize;
extern uchar shadowAttr;
// True when the safety pool is used up (never on this platform).
Boolean lowMemory();

// The base of every view: a rectangle within its owner that draws itself,
// handles the events routed to it and takes part in focus and data
// exchange.
class TView : public TObject, public TStreamable {
  public:
    enum phaseType { phFocused, phPreProcess, phPostProcess };
    enum selectMode { normalSelect, enterSelect, leaveSelect };

    TView(const TRect &bounds);
    ~TView() override;

    virtual void sizeLimits(TPoint &min, TPoint &max);
    TRect getBounds() const;
    TRect getExtent() const;
    TRect getClipRect() const;
    Boolean mouseInView(TPoint mouse);
    Boolean containsMouse(TEvent &event);

    void locate(TRect &bounds);
    virtual void dragView(TEvent &event, uchar mode, TRect &limits, TPoint minSize, TPoint maxSize);
    virtual void calcBounds(TRect &bounds, TPoint delta);
    virtual void changeBounds(const TRect &bounds);
    void growTo(short x, short y);
    void moveTo(short x, short y);
    void setBounds(const TRect &bounds);

    virtual ushort getHelpCtx();
    virtual Boolean valid(ushort command);

    void hide();
    void show();
    virtual void draw();
    void drawView();
    Boolean exposed();
    void hideCursor();
    void drawHide(TView *lastView);
    void drawShow(TView *lastView);
    void drawUnderRect(TRect &r, TView *lastView);
    void drawUnderView(Boolean doShadow, TView *lastView);

    virtual ushort dataSize();
    virtual void getData(void *rec);
    virtual void setData(void *rec);

    virtual void awaken();
    void blockCursor();
    void normalCursor();
    virtual void resetCursor();
    void setCursor(int x, int y);
    void showCursor();
    void drawCursor();

    void clearEvent(TEvent &event);
    Boolean eventAvail();
    virtual void getEvent(TEvent &event);
    virtual void handleEvent(TEvent &event);
    virtual void putEvent(TEvent &event);

    static Boolean commandEnabled(ushort command);
    static void disableCommands(TCommandSet &commands);
    static void enableCommands(TCommandSet &commands);
    static void disableCommand(ushort command);
    static void enableCommand(ushort command);
    static void getCommands(TCommandSet &commands);
    static void setCommands(TCommandSet &commands);

    virtual void endModal(ushort command);
    virtual ushort execute();

    ushort getColor(ushort color);
    virtual TPalette &getPalette() const;
    uchar mapColor(uchar);

    Boolean getState(ushort aState) const;
    void select();
    virtual void setState(ushort aState, Boolean enable);

    void keyEvent(TEvent &event);
    // Takes events until one of the classes in mask comes or the button is
    // released; False on the release (or when the program is ending).
    Boolean mouseEvent(TEvent &event, ushort mask);

    TPoint makeGlobal(TPoint source);
    TPoint makeLocal(TPoint source);

    TView *nextView();
    TView *prevView();
    TView *prev();
    TView *next;

    void makeFirst();
    void putInFrontOf(TView *Target);
    TView *TopView();

    void writeBuf(short x, short y, short w, short h, const void *b);
    void writeBuf(short x, short y, short w, short h, const TDrawBuffer &b);
    void writeChar(short x, short y, char c, uchar color, short count);
    void writeLine(short x, short y, short w, short h, const TDrawBuffer &b);
    void writeLine(short x, short y, short w, short h, const void *b);
    void writeStr(short x, short y, const char *str, uchar color);

    TPoint size;
    ushort options;
    ushort eventMask;
    ushort state;
    TPoint origin;
    TPoint cursor;
    uchar growMode;
    uchar dragMode;
    ushort helpCtx;
    static Boolean commandSetChanged;
    static TCommandSet curCommandSet;
    TGroup *owner;

    static Boolean showMarkers;
    static uchar errorAttr;
    // The view execView is running, if any.
    static TView *TheTopView;

    void shutDown() override;

  private:
    void moveGrow(TPoint p, TPoint s, TRect &limits, TPoint minSize, TPoint maxSize, uchar mode);
    void change(uchar mode, TPoint delta, TPoint &p, TPoint &s, ushort ctrlState);
    void writeCells(short x, short y, short w, short h, const ushort *b, int stride);

    // Where the owner's last change of size put the view (placedBounds),
    // and what that started from: the view's bounds and the owner's size
    // before any such change cut or moved it. While the view keeps the
    // bounds it was given, the next change starts from the same place, so
    // a return to an earlier size gives back exactly the earlier bounds.
    struct ResizeAnchor {
        bool set = false;
        TRect fromBounds, placedBounds;
        TPoint fromOwnerSize{};
    } resizeAnchor;
    friend class TGroup;

    const char *streamableName() const override { return name; }
    bool streamOrphan() const override { return owner == nullptr; }

  protected:
    TView(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};

// Sends an event of class what with command and infoPtr to receiver and
// returns the infoPtr of the view that handled it (0 when none did).
void *message(TView *receiver, ushort what, ushort command, void *infoPtr);
#endif

#if defined(Uses_TGroup) && !defined(TVISION_CLASS_TGroup)
#define TVISION_CLASS_TGroup
// A view that owns other views (its subviews). Subviews draw bottom to top
// in insertion order; the newest is on top. Keys and commands go through
// three phases (pre-process views, the current view, post-process views),
// mouse events to the top-most view under the mouse, broadcasts to all.
// Data exchange runs over the subviews in insertion order.
class TGroup : public TView {
  public:
    TGroup(const TRect &bounds);
    ~TGroup() override;

    void shutDown() override;

    ushort execView(TView *p);
    ushort execute() override;

    void insertView(TView *p, TView *Target);
    void remove(TView *p);
    void removeView(TView *p);
    void resetCurrent();
    void setCurrent(TView *p, selectMode mode);
    void selectNext(Boolean forwards);
    TView *firstThat(Boolean (*func)(TView *, void *), void *args);
    void forEach(void (*func)(TView *, void *), void *args);
    void insert(TView *p);
    void insertBefore(TView *p, TView *Target);
    TView *at(short index);
    TView *firstMatch(ushort aState, ushort aOptions);
    short indexOf(TView *p);
    Boolean matches(TView *p);
    TView *first();

    void changeBounds(const TRect &bounds) override;
    ushort dataSize() override;
    void getData(void *rec) override;
    void setData(void *rec) override;
    void draw() override;
    // Draws the subviews from p down to (not including) bottom.
    void drawSubViews(TView *p, TView *bottom);
    void redraw();
    void lock();
    void unlock();
    void resetCursor() override;
    void endModal(ushort command) override;
    virtual void eventError(TEvent &event);
    ushort getHelpCtx() override;
    void handleEvent(TEvent &event) override;
    void setState(ushort aState, Boolean enable) override;
    Boolean valid(ushort command) override;
    void awaken() override;

    TView *last;
    TView *current;
    TRect clip;
    phaseType phase;
    ushort *buffer;  // always 0: groups draw straight onto the screen
    uchar lockFlag;
    ushort endState;

  private:
    Boolean invalid(TView *p, ushort command);
    void focusView(TView *p, Boolean enable);
    void selectView(TView *p, Boolean enable);
    TView *findNext(Boolean forwards);
    // Gives subview p its bounds after this group's size changed by delta.
    static void doCalcChange(TView *p, void *delta);

    const char *streamableName() const override { return name; }

  protected:
    TGroup(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

#if defined(Uses_TFrame) && !defined(TVISION_CLASS_TFrame)
#define TVISION_CLASS_TFrame
// The border of a window: lines, title, close and zoom icons. The interior
// blanks in the frame colour give the window its background.
class TFrame : public TView {
  public:
    TFrame(const TRect &bounds);

    void draw() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    void setState(ushort aState, Boolean enable) override;

    static char frameChars[33];
    static const char *closeIcon;
    static const char *zoomIcon;
    static const char *unZoomIcon;
    static const char *dragIcon;

  private:
    void frameLine(TDrawBuffer &frameBuf, short y, short n, uchar color);

    const char *streamableName() const override { return name; }

  protected:
    TFrame(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();
};
#endif

#if defined(Uses_TWindow) && !defined(TVISION_CLASS_TWindow)
#define TVISION_CLASS_TWindow
// Supplies the frame of a window; derived windows may pass their own
// frame-making function.
class TWindowInit {
  public:
    TWindowInit(TFrame *(*cFrame)(TRect));

  protected:
    TFrame *(*createFrame)(TRect);
};

// A framed group with a title and an optional number that can be moved,
// resized, zoomed and closed.
class TWindow : public TGroup, public virtual TWindowInit {
  public:
    TWindow(const TRect &bounds, const char *aTitle, short aNumber);
    ~TWindow() override;

    virtual void close();
    TPalette &getPalette() const override;
    virtual const char *getTitle(short maxSize);
    void handleEvent(TEvent &event) override;
    static TFrame *initFrame(TRect);
    void setState(ushort aState, Boolean enable) override;
    void sizeLimits(TPoint &min, TPoint &max) override;
    // When its owner changes size, a window keeps its own size (cut off
    // while the owner is smaller), moves as its grow mode says, and is then
    // moved back into the owner as far as it fits, its top-left corner
    // first, so that its frame stays within reach.
    void calcBounds(TRect &bounds, TPoint delta) override;
    // Defined with TScrollBar, in the framework's second layer.
    TScrollBar *standardScrollBar(ushort aOptions);
    virtual void zoom();
    void shutDown() override;

    uchar flags;
    TRect zoomRect;
    short number;
    short palette;
    TFrame *frame;
    const char *title;

    static TPoint minWinSize;

  private:
    const char *streamableName() const override { return name; }

  protected:
    TWindow(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

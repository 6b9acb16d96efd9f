// The desktop, the program object that runs the event loop, and the
// application. Each class is declared once its Uses_ macro is defined (see
// uses.h); the header may be read again with more of them.

#include <tvision/uses.h>
#include <tvision/views.h>
#include <tvision/menus.h>

#ifndef TVISION_APP_H
#define TVISION_APP_H

// Application palettes.
const short apColor = 0, apBlackWhite = 1, apMonochrome = 2;

// The standard application palettes (63 entries).
#define cpAppColor                                                                                 \
    "\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x00"                                 \
    "\x37\x3F\x3A\x13\x13\x3E\x21\x00\x70\x7F\x7A\x13\x13\x70\x7F\x00"                             \
    "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30"                             \
    "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x00\x00"
#define cpAppBlackWhite                                                                            \
    "\x70\x70\x78\x7F\x07\x07\x0F\x07\x0F\x07\x70\x70\x07\x70\x00"                                 \
    "\x07\x0F\x07\x70\x70\x07\x70\x00\x70\x7F\x7F\x70\x07\x70\x07\x00"                             \
    "\x70\x7F\x7F\x70\x07\x70\x70\x7F\x7F\x07\x0F\x0F\x78\x0F\x78\x07"                             \
    "\x0F\x0F\x0F\x70\x0F\x07\x70\x70\x70\x07\x70\x0F\x07\x07\x00\x00"
#define cpAppMonochrome                                                                            \
    "\x70\x07\x07\x0F\x70\x70\x70\x07\x0F\x07\x70\x70\x07\x70\x00"                                 \
    "\x07\x0F\x07\x70\x70\x07\x70\x00\x70\x70\x70\x07\x07\x70\x07\x00"                             \
    "\x70\x70\x70\x07\x07\x70\x70\x70\x0F\x07\x07\x0F\x70\x0F\x70\x07"                             \
    "\x0F\x0F\x07\x70\x07\x07\x70\x07\x07\x07\x70\x0F\x07\x07\x00\x00"

#define cpBackground "\x01"

class TBackground;
class TDeskTop;
class TStatusLine;
class TMenuBar;
class TDialog;
#endif

#if defined(Uses_TBackground) && !defined(TVISION_CLASS_TBackground)
#define TVISION_CLASS_TBackground
// The desktop's pattern (0xB0 by default), in entry 1.
class TBackground : public TView {
  public:
    TBackground(const TRect &bounds, char aPattern);

    void draw() override;
    TPalette &getPalette() const override;

  protected:
    char pattern;

  private:
    const char *streamableName() const override { return name; }

  protected:
    TBackground(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();

  protected:
    void write(opstream &) override;
    void *read(ipstream &) override;
};
#endif

#if defined(Uses_TDeskTop) && !defined(TVISION_CLASS_TDeskTop)
#define TVISION_CLASS_TDeskTop
// Supplies the desktop's background.
class TDeskInit {
  public:
    TDeskInit(TBackground *(*cBackground)(TRect));

  protected:
    TBackground *(*createBackground)(TRect);
};

// The area between menu bar and status line that holds the windows.
class TDeskTop : public TGroup, public virtual TDeskInit {
  public:
    TDeskTop(const TRect &bounds);

    void handleEvent(TEvent &event) override;
    static TBackground *initBackground(TRect);
    void shutDown() override;

    TBackground *background;
    static const char defaultBkgrnd;

  private:
    const char *streamableName() const override { return name; }

  protected:
    TDeskTop(StreamableInit);

  public:
    static const char *const name;
    static TStreamable *build();
};
#endif

#if defined(Uses_TProgram) && !defined(TVISION_CLASS_TProgram)
#define TVISION_CLASS_TProgram
// Supplies the program's status line, menu bar and desktop.
class TProgInit {
  public:
    TProgInit(TStatusLine *(*cStatusLine)(TRect), TMenuBar *(*cMenuBar)(TRect),
              TDeskTop *(*cDeskTop)(TRect));

  protected:
    TStatusLine *(*createStatusLine)(TRect);
    TMenuBar *(*createMenuBar)(TRect);
    TDeskTop *(*createDeskTop)(TRect);
};

// The whole screen: desktop, status line and menu bar, and the event loop
// that every modal view's events come through (getEvent). Constructing it
// starts the terminal unless a device (the headless one in tests) has been
// installed before.
class TProgram : public TGroup, public virtual TProgInit {
  public:
    TProgram();
    ~TProgram() override;

    // Runs the dialog modally on the desktop, with rec loaded into it and
    // read back from it when it ends with anything but cmCancel; destroys it.
    ushort executeDialog(TDialog *pD, void *data = nullptr);
    void getEvent(TEvent &event) override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    virtual void idle();
    virtual void initScreen();
    virtual void outOfMemory();
    void putEvent(TEvent &event) override;
    virtual void run();
    void setScreenMode(ushort mode);
    TView *validView(TView *p);
    void shutDown() override;

    virtual void suspend() {}
    virtual void resume() {}

    static TStatusLine *initStatusLine(TRect);
    static TMenuBar *initMenuBar(TRect);
    static TDeskTop *initDeskTop(TRect);

    static TProgram *application;
    static TStatusLine *statusLine;
    static TMenuBar *menuBar;
    static TDeskTop *deskTop;
    static short appPalette;

  protected:
    static TEvent pending;

  private:
    void screenChanged();
    Boolean showScreen();

    // Set while eventAvail looks for an event: getEvent then never sleeps.
    static Boolean looking;
    friend Boolean TView::eventAvail();
};
#endif

#if defined(Uses_TApplication) && !defined(TVISION_CLASS_TApplication)
#define TVISION_CLASS_TApplication
// The program with the screen, keyboard and mouse handed back and taken
// again by suspend and resume (for a shell).
class TApplication : public TProgram {
  public:
    TApplication();
    ~TApplication() override;

    void suspend() override;
    void resume() override;
};
#endif

#include <tvision/app.h>
#include <tvision/dialogs.h>

#include <cstdint>

// ---- TBackground -------------------------------------------------------------

TBackground::TBackground(const TRect &bounds, char aPattern) : TView(bounds), pattern(aPattern)
{
    growMode = gfGrowHiX | gfGrowHiY;
}

TBackground::TBackground(StreamableInit) : TView(streamableInit) {}

void TBackground::draw()
{
    TDrawBuffer b;
    b.moveChar(0, pattern, getColor(1), ushort(size.x));
    writeLine(0, 0, short(size.x), short(size.y), b);
}

TPalette &TBackground::getPalette() const
{
    static TPalette palette(cpBackground, sizeof(cpBackground) - 1);
    return palette;
}

const char *const TBackground::name = "TBackground";

TStreamable *TBackground::build() { return new TBackground(streamableInit); }

void TBackground::write(opstream &os)
{
    TView::write(os);
    os << pattern;
}

void *TBackground::read(ipstream &is)
{
    TView::read(is);
    is >> pattern;
    return this;
}

TStreamableClass RBackground(TBackground::name, TBackground::build, __DELTA(TBackground));

// ---- TDeskTop ----------------------------------------------------------------

const char TDeskTop::defaultBkgrnd = '\xB0';

TDeskInit::TDeskInit(TBackground *(*cBackground)(TRect)) : createBackground(cBackground) {}

TDeskTop::TDeskTop(const TRect &bounds)
    : TDeskInit(&TDeskTop::initBackground), TGroup(bounds), background(nullptr)
{
    growMode = gfGrowHiX | gfGrowHiY;
    if (createBackground && (background = createBackground(getExtent())) != nullptr)
        insert(background);
}

TDeskTop::TDeskTop(StreamableInit) : TDeskInit(nullptr), TGroup(streamableInit), background(nullptr)
{
}

TBackground *TDeskTop::initBackground(TRect r) { return new TBackground(r, defaultBkgrnd); }

void TDeskTop::shutDown()
{
    background = nullptr;
    TGroup::shutDown();
}

void TDeskTop::handleEvent(TEvent &event)
{
    TGroup::handleEvent(event);
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmNext: selectNext(False); break;
    case cmPrev:
        if (current && background)
            current->putInFrontOf(background);
        break;
    default: return;
    }
    clearEvent(event);
}

const char *const TDeskTop::name = "TDeskTop";

TStreamable *TDeskTop::build() { return new TDeskTop(streamableInit); }

TStreamableClass RDeskTop(TDeskTop::name, TDeskTop::build, __DELTA(TDeskTop));

// ---- TProgram ----------------------------------------------------------------

TProgram *TProgram::application = nullptr;
TStatusLine *TProgram::statusLine = nullptr;
TMenuBar *TProgram::menuBar = nullptr;
TDeskTop *TProgram::deskTop = nullptr;
short TProgram::appPalette = apColor;
TEvent TProgram::pending = TEvent();
Boolean TProgram::looking = False;

// Set when getEvent last had nothing to give: the caller has then had its
// chance to draw what it draws when no input is waiting.
static bool noEventLastTime = false;

TProgInit::TProgInit(TStatusLine *(*cStatusLine)(TRect), TMenuBar *(*cMenuBar)(TRect),
                     TDeskTop *(*cDeskTop)(TRect))
    : createStatusLine(cStatusLine), createMenuBar(cMenuBar), createDeskTop(cDeskTop)
{
    // The screen must be known before the program's group takes its size.
    if (!TScreen::screenBuffer)
        TScreen::init();
}

TProgram::TProgram()
    : TProgInit(&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop),
      TGroup(TRect(0, 0, TScreen::screenWidth, TScreen::screenHeight))
{
    application = this;
    pending.what = evNothing;
    noEventLastTime = false;
    initScreen();
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    TScreen::clearScreen();
    if (createDeskTop && (deskTop = createDeskTop(getExtent())) != nullptr)
        insert(deskTop);
    if (createStatusLine && (statusLine = createStatusLine(getExtent())) != nullptr)
        insert(statusLine);
    if (createMenuBar && (menuBar = createMenuBar(getExtent())) != nullptr)
        insert(menuBar);
}

TProgram::~TProgram()
{
    // Nothing is drawn while the views go.
    lock();
    bool isCurrent = application == this;
    if (isCurrent) {
        statusLine = nullptr;
        menuBar = nullptr;
        deskTop = nullptr;
    }
    while (last)
        destroy(last);
    if (isCurrent) {
        application = nullptr;
        TScreen::done();
    }
}

void TProgram::shutDown()
{
    statusLine = nullptr;
    menuBar = nullptr;
    deskTop = nullptr;
    TGroup::shutDown();
}

TStatusLine *TProgram::initStatusLine(TRect r)
{
    r.a.y = r.b.y - 1;
    // clang-format off
    return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                  *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                  *new TStatusItem(nullptr, kbF10, cmMenu) +
                                  *new TStatusItem(nullptr, kbAltF3, cmClose) +
                                  *new TStatusItem(nullptr, kbF5, cmZoom) +
                                  *new TStatusItem(nullptr, kbCtrlF5, cmResize));
    // clang-format on
}

TMenuBar *TProgram::initMenuBar(TRect r)
{
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, static_cast<TMenu *>(nullptr));
}

TDeskTop *TProgram::initDeskTop(TRect r)
{
    r.a.y++;
    r.b.y--;
    return new TDeskTop(r);
}

void TProgram::initScreen()
{
    if ((TScreen::screenMode & 0x00FF) != TScreen::smMono) {
        shadowSize.x = (TScreen::screenMode & TScreen::smFont8x8) ? 1 : 2;
        shadowSize.y = 1;
        showMarkers = False;
        appPalette = (TScreen::screenMode & 0x00FF) == TScreen::smBW80 ? apBlackWhite : apColor;
    } else {
        shadowSize.x = 0;
        shadowSize.y = 0;
        showMarkers = True;
        appPalette = apMonochrome;
    }
}

void TProgram::setScreenMode(ushort mode)
{
    TScreen::screenMode = mode;
    initScreen();
    redraw();
}

TPalette &TProgram::getPalette() const
{
    static TPalette color(cpAppColor, sizeof(cpAppColor) - 1);
    static TPalette blackwhite(cpAppBlackWhite, sizeof(cpAppBlackWhite) - 1);
    static TPalette monochrome(cpAppMonochrome, sizeof(cpAppMonochrome) - 1);
    switch (appPalette) {
    case apBlackWhite: return blackwhite;
    case apMonochrome: return monochrome;
    default: return color;
    }
}

static Boolean viewHasMouse(TView *p, void *e)
{
    return p->containsMouse(*static_cast<TEvent *>(e));
}

// The device changed size: the program takes the new size, its views grow
// by their grow modes, and everything is drawn again.
void TProgram::screenChanged()
{
    TScreen::resize();
    TRect r(0, 0, TScreen::screenWidth, TScreen::screenHeight);
    changeBounds(r);
    if (r == getBounds())
        redraw();
}

// Does the idle work and sends what was drawn; true when anything was.
Boolean TProgram::showScreen()
{
    idle();
    resetCursor();
    Boolean drawn = TScreen::damaged();
    TScreen::flushScreen();
    return drawn;
}

// With no input waiting, getEvent does the idle work and returns
// evNothing, so that the caller can draw what it draws then (a menu its
// lit item). The next call does the idle work again and sends everything
// drawn; the program sleeps only when nothing was, and then until input
// comes: nothing here needs a clock (a held button's auto-repeat wakes it
// by itself). A look by eventAvail sends the screen the same way but never
// sleeps.
void TProgram::getEvent(TEvent &event)
{
    // Taken at once, so that a modal loop run from in here sleeps as usual.
    Boolean mayWait = !looking;
    looking = False;
    if (pending.what != evNothing) {
        event = pending;
        pending.what = evNothing;
    } else {
        if (noEventLastTime && !showScreen() && mayWait)
            TEventQueue::waitForEvent(-1);
        if (TEventQueue::resized) {
            TEventQueue::resized = False;
            screenChanged();
        }
        event.getMouseEvent();
        if (event.what == evNothing)
            event.getKeyEvent();
    }
    noEventLastTime = event.what == evNothing;
    if (noEventLastTime)
        idle();
    if (statusLine) {
        if ((event.what & evKeyDown) ||
            ((event.what & evMouseDown) && firstThat(viewHasMouse, &event) == statusLine))
            statusLine->handleEvent(event);
    }
}

void TProgram::putEvent(TEvent &event) { pending = event; }

void TProgram::handleEvent(TEvent &event)
{
    if (event.what == evKeyDown) {
        char c = getAltChar(event.keyDown.keyCode);
        if (c >= '1' && c <= '9') {
            if (message(deskTop, evBroadcast, cmSelectWindowNum,
                        // NOLINTNEXTLINE(performance-no-int-to-ptr): the classic info field
                        reinterpret_cast<void *>(intptr_t(c - '0'))) != nullptr)
                clearEvent(event);
        }
    }
    TGroup::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

void TProgram::idle()
{
    if (statusLine)
        statusLine->update();
    if (commandSetChanged) {
        message(this, evBroadcast, cmCommandSetChanged, nullptr);
        commandSetChanged = False;
    }
}

void TProgram::outOfMemory() {}

void TProgram::run() { execute(); }

TView *TProgram::validView(TView *p)
{
    if (!p)
        return nullptr;
    if (lowMemory()) {
        destroy(p);
        outOfMemory();
        return nullptr;
    }
    if (!p->valid(cmValid)) {
        destroy(p);
        return nullptr;
    }
    return p;
}

ushort TProgram::executeDialog(TDialog *pD, void *data)
{
    ushort c = cmCancel;
    if (validView(pD)) {
        if (data)
            pD->setData(data);
        c = deskTop ? deskTop->execView(pD) : execView(pD);
        if (c != cmCancel && data)
            pD->getData(data);
        destroy(pD);
    }
    return c;
}

// ---- TApplication ------------------------------------------------------------

TApplication::TApplication()
    : TProgInit(&TApplication::initStatusLine, &TApplication::initMenuBar,
                &TApplication::initDeskTop)
{
}

TApplication::~TApplication() {}

void TApplication::suspend() { TScreen::suspend(); }

void TApplication::resume() { TScreen::resume(); }

// Events: the key helpers, double clicks and auto-repeat made from the
// clock, the end of the program asked for by the device, and resizing.

#include "tv_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

TEST(Keys, CtrlToArrowLooksAtTheCharacterOnly)
{
    struct Case {
        ushort in, out;
    };
    const Case cases[] = {
        {kbCtrlS, kbLeft},  {kbCtrlD, kbRight}, {kbCtrlE, kbUp},    {kbCtrlX, kbDown},
        {kbCtrlA, kbHome},  {kbCtrlF, kbEnd},   {kbCtrlG, kbDel},   {kbCtrlV, kbIns},
        {kbCtrlR, kbPgUp},  {kbCtrlC, kbPgDn},  {kbCtrlH, kbBack},  {kbBack, kbBack},
        {0x1F13, kbLeft},   {kbTab, kbTab},     {kbEnter, kbEnter}, {kbEsc, kbEsc},
        {kbCtrlY, kbCtrlY}, {'a', 'a'},         {kbF1, kbF1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.out, ctrlToArrow(c.in)) << std::hex << c.in;
}

TEST(Keys, AltCodesAndTheirCharacters)
{
    struct Case {
        char ch;
        ushort code;
    };
    const Case cases[] = {
        {'A', kbAltA}, {'x', kbAltX}, {'Q', kbAltQ},     {'M', kbAltM},     {'1', kbAlt1},
        {'9', kbAlt9}, {'0', kbAlt0}, {'-', kbAltMinus}, {'=', kbAltEqual}, {'\xF0', kbAltSpace},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.code, getAltCode(c.ch)) << c.ch;
        EXPECT_EQ(c.ch == 'x' ? 'X' : c.ch, getAltChar(c.code)) << c.ch;
    }
    EXPECT_EQ(0, getAltCode(0));
    EXPECT_EQ(0, getAltCode('!'));
    EXPECT_EQ(0, getAltChar(kbF1));
    EXPECT_EQ(0, getAltChar(kbEnter));
}

TEST(Keys, HotKeysAndLengthsWithoutTildes)
{
    EXPECT_EQ('K', hotKey("O~k~"));
    EXPECT_EQ('\xF0', hotKey("~\xF0~"));
    EXPECT_EQ(0, hotKey("Cancel"));
    EXPECT_EQ(2, cstrlen("O~K~"));
    EXPECT_EQ(6, cstrlen("Cancel"));
}

// Records the mouse presses it gets and counts auto-repeats while held.
class TMouseRecorder : public TView {
  public:
    TMouseRecorder(const TRect &r) : TView(r) {}
    void handleEvent(TEvent &e) override
    {
        if (e.what == evMouseDown) {
            doubles.push_back(e.mouse.doubleClick);
            int n = 0;
            while (mouseEvent(e, evMouseAuto))
                n++;
            autos.push_back(n);
            clearEvent(e);
        }
    }
    std::vector<bool> doubles;
    std::vector<int> autos;
};

TEST_F(TvTest, DoubleClicksComeFromTheClock)
{
    TMouseRecorder *r = new TMouseRecorder(TRect(0, 0, 20, 5));
    TProgram::deskTop->insert(r);
    // Within 8 ticks at the same place: double. Later, elsewhere or with
    // another button: single.
    h.click(3, 3).wait(8).click(3, 3);
    h.wait(9).click(3, 3);
    h.wait(1).click(4, 3);
    h.wait(1).press(4, 3, mbRightButton).release(4, 3);
    h.terminate();
    app->run();
    EXPECT_EQ((std::vector<bool>{false, true, false, false, false}), r->doubles);
}

TEST_F(TvTest, HeldButtonRepeats)
{
    TMouseRecorder *r = new TMouseRecorder(TRect(0, 0, 20, 5));
    TProgram::deskTop->insert(r);
    // The first repeat after 8 ticks, then one every tick.
    h.press(2, 2).wait(7).wait(1).wait(1).wait(1).release(2, 2);
    h.press(2, 2).wait(5).release(2, 2);
    h.terminate();
    app->run();
    EXPECT_EQ((std::vector<int>{3, 0}), r->autos);
}

TEST_F(TvTest, EndOfInputEndsEveryModalLoopAndTheProgram)
{
    std::vector<ushort> results;
    // A dialog that opens a message box from inside: both end, then run().
    h.action([&] { results.push_back(messageBox("Inner", mfOKButton)); });
    h.terminate();
    TDialog *d = new TDialog(TRect(0, 0, 30, 8), "Outer");
    results.push_back(TProgram::deskTop->execView(d));
    TObject::destroy(d);
    app->run();
    EXPECT_EQ((std::vector<ushort>{cmCancel, cmCancel}), results);
    EXPECT_FALSE(h.ranDry());
    // Once ended, further dialogs return at once.
    EXPECT_EQ(cmCancel, messageBox("Later", mfOKButton));
}

TEST_F(TvTest, ScriptRunningDryEndsTheProgram)
{
    h.key('a');
    app->run();
    EXPECT_TRUE(h.ranDry());
}

TEST_F(TvTest, ResizeLaysOutAndRedraws)
{
    TWindow *w = new TWindow(TRect(0, 0, 40, 10), "Grows", 1);
    TProgram::deskTop->insert(w);
    TRect winBefore = w->getBounds();
    std::string lastRow;
    h.resize(100, 30).action([&] { lastRow = h.rowText(29); }).terminate();
    app->run();
    EXPECT_EQ(TRect(0, 0, 100, 30), app->getBounds());
    EXPECT_EQ(TRect(0, 1, 100, 29), TProgram::deskTop->getBounds());
    EXPECT_EQ(TRect(0, 29, 100, 30), TProgram::statusLine->getBounds());
    EXPECT_EQ(100, TProgram::menuBar->size.x);
    // The window keeps its place and its own size.
    EXPECT_EQ(winBefore, w->getBounds());
    EXPECT_EQ(100, h.cols());
    EXPECT_EQ(0, lastRow.find(" Alt-X Exit "));
}

// Every view's bounds, the application's subviews and theirs in turn.
std::vector<TRect> layoutOf(TGroup *g)
{
    std::vector<TRect> all;
    for (TView *p = g->first(); p; p = p == g->last ? nullptr : p->next) {
        all.push_back(p->getBounds());
        if (auto *sub = dynamic_cast<TGroup *>(p)) {
            std::vector<TRect> inner = layoutOf(sub);
            all.insert(all.end(), inner.begin(), inner.end());
        }
    }
    return all;
}

TEST_F(TvTest, ResizeRoundTripGivesEveryViewBackItsBounds)
{
    // Down to a single cell, where the desktop has no room at all and
    // every window sticks out, then back: nothing that was cut is lost. A
    // window keeps its size throughout (the one growing relative to the
    // desktop only moves). A dialog moved meanwhile stays where it was put.
    TWindow *relative = new TWindow(TRect(10, 4, 50, 14), "Relative", 1);
    TDialog *dialog = new TDialog(TRect(30, 2, 70, 20), "Dialog");
    dialog->insert(new TButton(TRect(2, 2, 12, 4), "O~K~", cmOK, bfDefault));
    TDialog *moved = new TDialog(TRect(0, 0, 20, 6), "Moved");
    for (TWindow *w : std::initializer_list<TWindow *>{relative, dialog, moved})
        TProgram::deskTop->insert(w);
    const std::vector<TRect> before = layoutOf(app.get());
    h.resize(1, 1).action([&] {
        EXPECT_EQ(TPoint({40, 10}), relative->size);
        EXPECT_EQ(TPoint({0, 0}), relative->origin);
    });
    h.resize(100, 40).action([&] { moved->moveTo(5, 3); });
    h.resize(80, 25).action([&] {
        EXPECT_EQ(TRect(5, 3, 25, 9), moved->getBounds());
        moved->moveTo(0, 0);
        EXPECT_TRUE(before == layoutOf(app.get()));
    });
    h.terminate();
    app->run();
    EXPECT_FALSE(h.ranDry());
}

TEST_F(TvTest, PutEventKeepsOneEventOnly)
{
    TEvent a, b, got;
    a.what = evCommand;
    a.message.command = 200;
    b.what = evCommand;
    b.message.command = 201;
    app->putEvent(a);
    app->putEvent(b);
    app->getEvent(got);
    EXPECT_EQ(evCommand, got.what);
    EXPECT_EQ(201, got.message.command);
}

}  // namespace

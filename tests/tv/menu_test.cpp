// Menus and the status line: opening by F10, Alt+letter and the mouse,
// item hot keys from the desktop and (not) from inside a dialog, help
// contexts of open menus, status definitions chosen by the focused view's
// help context, and status keys and clicks.

#define Uses_TMenuBar
#define Uses_TStatusLine
#include "tv_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// handleEvent takes any command from cmOpen up as the application's own, so cmOpen must stay the
// lowest. Numbers below 256 are needed for commands that can be disabled.
const ushort cmOpen = 100, cmSave = 101, cmFind = 102, cmAbout = 103, cmKeep = 104;
// These lie within 0 to 99, so the first status definition stays in force while a menu is open.
const ushort hcFile = 10, hcOpen = 11, hcSave = 12, hcEdit = 13, hcFind = 14;

// An application with a small menu and a status line that changes with
// the help context; it records the commands that reach it.
class TMenuApp : public TApplication {
  public:
    // TProgInit is a virtual base, so the most derived class names the functions itself. They are
    // static because the bars are built before the TMenuApp object is complete.
    TMenuApp()
        : TProgInit(&TMenuApp::initStatusLine, &TMenuApp::initMenuBar, &TMenuApp::initDeskTop)
    {
    }

    static TMenuBar *initMenuBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        // An item added with + goes into the submenu named last, so the order decides what belongs
        // where. Save has no hot key here, so this menu offers it only when open.
        return new TMenuBar(r,
                            *new TSubMenu("~\xF0~", kbAltSpace) +
                                *new TMenuItem("~A~bout", cmAbout, kbAltA, hcNoContext, "Alt-A") +
                                *new TSubMenu("~F~ile", kbAltF, hcFile) +
                                *new TMenuItem("~O~pen", cmOpen, kbF3, hcOpen, "F3") + newLine() +
                                *new TMenuItem("~S~ave", cmSave, kbNoKey, hcSave) +
                                *new TSubMenu("~E~dit", kbAltE, hcEdit) +
                                *new TMenuItem("~F~ind", cmFind, kbAltG, hcFind, "Alt-G"));
    }

    static TStatusLine *initStatusLine(TRect r)
    {
        r.a.y = r.b.y - 1;
        // Items belong to the definition before them. Those without text are not drawn, but their
        // keys work. Contexts 150 to 199 and from 300 up fall in no range.
        return new TStatusLine(
            r, *new TStatusDef(0, 99) + *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
                   *new TStatusItem("~F10~ Menu", kbF10, cmMenu) +
                   *new TStatusItem(nullptr, kbAltX, cmQuit) + *new TStatusDef(100, 149) +
                   *new TStatusItem("~F2~ Save", kbF2, cmSave) +
                   *new TStatusItem(nullptr, kbF4, cmKeep) + *new TStatusDef(200, 299));
    }

    void handleEvent(TEvent &event) override
    {
        // The base class goes first, so what it handles, such as cmQuit, is already cleared; the
        // application's commands that remain are recorded and then cleared as handled.
        TApplication::handleEvent(event);
        if (event.what == evCommand && event.message.command >= cmOpen) {
            commands.push_back(event.message.command);
            clearEvent(event);
        }
    }

    std::vector<ushort> commands;
};

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override { app = std::make_unique<TMenuApp>(); }
    void TearDown() override { app.reset(); }
    void runApp()
    {
        // Alt+X goes behind the steps already queued and ends run() through cmQuit, so a test must
        // queue its script before calling this.
        h.key(kbAltX);
        app->run();
        EXPECT_FALSE(h.ranDry());
        EXPECT_EQ(0, h.pending());
    }

    // Declared before app, so the device exists first and outlives the application.
    THeadless h;
    std::unique_ptr<TMenuApp> app;
};

TEST_F(MenuTest, MenuBarAndStatusLineOnScreen)
{
    // Titles from column 1, each with a blank before and after.
    EXPECT_EQ("  ≡  File  Edit  ", h.textAt(0, 0, 17));
    // Column 4 is the blank before File, so 5 is its F and 6 its i.
    EXPECT_EQ(0x74, h.attrAt(5, 0));  // the highlighted letter
    EXPECT_EQ(0x70, h.attrAt(6, 0));
    EXPECT_EQ(" F1 Help  F10 Menu ", h.textAt(0, 24, 19));
    EXPECT_EQ(0x74, h.attrAt(1, 24));
    EXPECT_EQ(0x70, h.attrAt(4, 24));
}

TEST_F(MenuTest, ItemHotKeysWorkFromTheDesktop)
{
    h.key(kbF3).key(kbAltG).key(kbAltA);
    runApp();
    EXPECT_EQ((std::vector<ushort>{cmOpen, cmFind, cmAbout}), app->commands);
}

TEST_F(MenuTest, ItemHotKeysDoNothingInsideADialog)
{
    TDialog *d = new TDialog(TRect(10, 5, 40, 12), "Dialog");
    d->insert(new TButton(TRect(2, 3, 12, 5), "O~K~", cmOK, bfDefault));
    // The dialog is modal and the menu bar lies outside it, so F3 and Alt+G reach no menu; Enter
    // then presses the default button and ends execView.
    h.key(kbF3).key(kbAltG).key(kbEnter);
    EXPECT_EQ(cmOK, TProgram::deskTop->execView(d));
    TObject::destroy(d);
    EXPECT_TRUE(app->commands.empty());
    EXPECT_EQ(0, h.pending());
}

TEST_F(MenuTest, MenusChooseByKeys)
{
    struct Case {
        const char *what;
        std::vector<ushort> keys;
        std::vector<ushort> commands;
    };
    // In the F10 case, F10 highlights the first title, Right moves to File, the first Enter drops
    // its box and the second takes Open.
    const Case cases[] = {
        {"Alt+letter drops the submenu, Enter takes the first item", {kbAltF, kbEnter}, {cmOpen}},
        {"Down skips the separator", {kbAltF, kbDown, kbEnter}, {cmSave}},
        {"an item by its letter", {kbAltF, 's'}, {cmSave}},
        {"F10, Right, Enter, Enter", {kbF10, kbRight, kbEnter, kbEnter}, {cmOpen}},
        {"Right in a box moves to the next submenu", {kbAltF, kbRight, kbEnter}, {cmFind}},
        {"Esc in a box closes the whole menu", {kbAltF, kbEsc}, {}},
        {"another title's Alt+letter switches", {kbAltF, kbAltE, kbEnter}, {cmFind}},
        {"an item hot key inside an open menu", {kbAltF, kbAltG}, {cmFind}},
        {"Up wraps to the last item", {kbAltF, kbUp, kbEnter}, {cmSave}},
        {"Alt+Space opens the system menu", {kbAltSpace, kbEnter}, {cmAbout}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app->commands.clear();
        for (ushort k : c.keys)
            h.key(k);
        runApp();
        EXPECT_EQ(c.commands, app->commands);
        // The old application goes before the new one is built, since both use program-wide
        // pointers such as TProgram::deskTop. A fresh menu bar also forgets the title used last,
        // which F10 would highlight.
        app.reset();
        app = std::make_unique<TMenuApp>();
    }
}

TEST_F(MenuTest, OpenBoxIsDrawnBelowItsTitle)
{
    std::vector<std::string> rows;
    // The rows are read while the box is open, as it is gone when run() returns. Row 6 shows that
    // the box ends on row 5.
    h.key(kbAltF).action([&] {
        for (int y = 1; y <= 6; y++)
            rows.push_back(h.textAt(0, y, 19));
    });
    h.key(kbEsc);
    runApp();
    // One column left of the title, as wide as "Open" + 6 + "F3" + 2.
    std::vector<std::string> expected = {
        "░░░ ┌──────────┐ ░░", "░░░ │ Open  F3 │ ░░", "░░░ ├──────────┤ ░░",
        "░░░ │ Save     │ ░░", "░░░ └──────────┘ ░░", "░░░░░░░░░░░░░░░░░░░",
    };
    EXPECT_EQ(expected, rows);
}

TEST_F(MenuTest, OpenMenuReportsTheHighlightedItemsHelpContext)
{
    std::vector<ushort> ctx;
    auto record = [&] { ctx.push_back(TView::TheTopView->getHelpCtx()); };
    h.key(kbAltF).action(record).key(kbDown).action(record).key(kbEsc);
    h.key(kbF10).action(record).key(kbEsc);
    runApp();
    // F10 highlights the title used last, with nothing dropped.
    EXPECT_EQ((std::vector<ushort>{hcOpen, hcSave, hcFile}), ctx);
}

TEST_F(MenuTest, StatusLineFollowsTheFocusedViewsHelpContext)
{
    TDialog *d = new TDialog(TRect(10, 5, 50, 14), "Status");
    TInputLine *a = new TInputLine(TRect(2, 2, 20, 3), 10);
    TInputLine *b = new TInputLine(TRect(2, 4, 20, 5), 10);
    TInputLine *c = new TInputLine(TRect(2, 6, 20, 7), 10);
    // 120 falls in 100 to 149, which shows F2 Save; 250 falls in the range without items, and 500
    // in none.
    a->helpCtx = 120;
    b->helpCtx = 250;
    c->helpCtx = 500;
    d->insert(a);
    d->insert(b);
    d->insert(c);
    // Puts the focus on a, so the two Tabs go on to b and then c.
    d->selectNext(False);
    std::vector<std::string> lines;
    auto record = [&] { lines.push_back(h.textAt(0, 24, 12)); };
    h.action(record).key(kbTab).action(record).key(kbTab).action(record).key(kbEsc);
    TProgram::deskTop->execView(d);
    TObject::destroy(d);
    // A definition without items shows none; a context that no definition
    // holds shows none either.
    EXPECT_EQ((std::vector<std::string>{" F2 Save    ", "            ", "            "}), lines);
}

TEST_F(MenuTest, StatusKeysAndClicksIssueCommandsEverywhere)
{
    TDialog *d = new TDialog(TRect(10, 5, 50, 14), "Keys");
    TInputLine *a = new TInputLine(TRect(2, 2, 20, 3), 10);
    a->helpCtx = 120;
    d->insert(a);
    // The dialog does not know these commands; they reach its owners as
    // unhandled events, so record them on the way in instead.
    std::vector<ushort> seen;
    class TRecorder : public TDialog {
      public:
        TRecorder(std::vector<ushort> &s)
            : TWindowInit(&TRecorder::initFrame), TDialog(TRect(10, 5, 50, 14), "Keys"), seen(s)
        {
        }
        void handleEvent(TEvent &e) override
        {
            if (e.what == evCommand && e.message.command >= cmOpen)
                seen.push_back(e.message.command);
            TDialog::handleEvent(e);
        }
        std::vector<ushort> &seen;
    };
    TObject::destroy(d);
    TRecorder *r = new TRecorder(seen);
    a = new TInputLine(TRect(2, 2, 20, 3), 10);
    a->helpCtx = 120;
    r->insert(a);
    // The wait lets the status line pick the definition for context 120 before F2 arrives. Column
    // 3 of the bottom row lies within "F2 Save", so the click gives cmSave again.
    h.wait(0).key(kbF2).key(kbF4).click(3, 24).key(kbEsc);
    TProgram::deskTop->execView(r);
    TObject::destroy(r);
    EXPECT_EQ((std::vector<ushort>{cmSave, cmKeep, cmSave}), seen);
}

TEST_F(MenuTest, DisabledCommandsAreGreyAndDoNothing)
{
    TView::disableCommand(cmOpen);
    std::string boxAttr;
    // The wait lets idle processing tell the menu of the changed command set before F3. Column 7
    // of row 2 is the p of Open. If the step never ran, boxAttr would stay empty and fail the
    // check.
    h.wait(0).key(kbF3).key(kbAltF).action([&] {
        // "Open" in the disabled colour, highlighted as the current item.
        boxAttr = std::to_string(h.attrAt(7, 2));
    });
    h.key(kbEsc);
    runApp();
    // The command set is shared by the whole process; without this, later tests would find cmOpen
    // disabled.
    TView::enableCommand(cmOpen);
    EXPECT_TRUE(app->commands.empty());
    EXPECT_EQ(std::to_string(0x28), boxAttr);
}

TEST_F(MenuTest, MouseOpensMenusAndChoosesItems)
{
    // Press on "File", release on "Save".
    h.press(7, 0).move(7, 4, mbLeftButton).release(7, 4);
    runApp();
    // Row 1 is the box's frame, 2 Open, 3 the separator and 4 Save, so the release at (7, 4) lands
    // on Save.
    EXPECT_EQ((std::vector<ushort>{cmSave}), app->commands);
}

}  // namespace

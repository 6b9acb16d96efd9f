// The editors as the application opens them (validView, setData for the
// features, shadow off, help context, execView, getData on OK): their data
// records, Tab walks, Enter as Tab, the base-channel rule, paging with
// storing, Clear, Copy and Go To, Cancel; the number prompts; the
// dialling-string line.

#define Uses_TKeys
#define Uses_TProgram
#define Uses_TDeskTop
#define Uses_opstream
#define Uses_ipstream
#define Uses_TStreamableClass
#include <tvision/tv.h>

#include "dialogs/prg_cmds.h"
#include "dialogs/prg_dlgs.h"
#include "fields/tinptdec.h"
#include "tests/support/fields_fixture.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs one editor at a time under a script. A test first queues its keys and checks on h, then
// calls openFeatures, openSystems or openCalls, which returns only when the dialog has closed.
// Checks queued with h.action therefore see the dialog while it is open, and the records are
// compared after the call.
class Editors : public FieldsTest {
  protected:
    // The features editor, opened and read back as the application does.
    ushort openFeatures()
    {
        TFeatureDialog *d =
            static_cast<TFeatureDialog *>(TProgram::application->validView(new TFeatureDialog));
        // A dialog that validView refuses gives 0, which is neither cmOK nor cmCancel, so a test
        // that compares the result fails.
        if (!d)
            return 0;
        // This editor works on a copy of the record: setData fills it before the run, and getData
        // brings it back only when the dialog ends with OK.
        d->setData(&features);
        return runEditor(d, hcEFDialog, [&] { d->getData(&features); });
    }

    ushort openSystems()
    {
        // The dialog is given the array itself and stores pages into it while it runs. That is why
        // there is nothing to read back on OK, and why Cancel does not undo pages already stored.
        TSystemDialog *d = static_cast<TSystemDialog *>(
            TProgram::application->validView(new TSystemDialog(systems)));
        if (!d)
            return 0;
        systemDialog = d;
        return runEditor(d, hcESDialog, [] {});
    }

    ushort openCalls()
    {
        TCallDialog *d =
            static_cast<TCallDialog *>(TProgram::application->validView(new TCallDialog(calls)));
        if (!d)
            return 0;
        callDialog = d;
        return runEditor(d, hcECDialog, [] {});
    }

    // The dialog being run.
    TDialog *open() const { return dialog; }
    std::string title() const { return dialog->title ? dialog->title : ""; }
    // A group answers with the context of its current view, so this tells which field has the
    // focus. For a cluster the value also depends on the selected item.
    ushort focusContext() const { return dialog->getHelpCtx(); }
    // What the dialog shows w cells wide at (x, y) of its own.
    std::string at(int x, int y, int w) const
    {
        // The script's device knows only screen positions, so the dialog's own coordinates are
        // converted first. Checks stay right wherever the desktop places the dialog.
        TPoint p = dialog->makeGlobal(TPoint{x, y});
        return h.textAt(p.x, p.y, w);
    }
    // A script step that checks the page's title.
    void expectTitle(const std::string &t)
    {
        // The title is captured by value because the step runs later, inside the open call, when
        // the argument may be gone.
        h.action([this, t] { EXPECT_EQ(t, title()); });
    }
    // Tests that loop over a table call this at the start of each case. Pages stored by one case
    // would otherwise still be in the arrays when the next one opens its editor.
    void resetRecords()
    {
        features.init();
        for (systemData &s : systems)
            s.init();
        for (callData &c : calls)
            c.init();
    }

    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];
    // These two are for script steps only: runEditor destroys the dialog before the open call
    // returns, so they must not be used after it.
    TSystemDialog *systemDialog = nullptr;
    TCallDialog *callDialog = nullptr;

  private:
    // Shared by the three editors. The shadow and help context are set before the modal run, and
    // onOk is called before the dialog is destroyed because it may still read from it. The two
    // checks at the end catch a script and a dialog that did not finish together, which would
    // otherwise pass unnoticed or disturb the next case.
    ushort runEditor(TDialog *d, ushort context, const std::function<void()> &onOk)
    {
        d->setState(sfShadow, False);
        d->helpCtx = context;
        dialog = d;
        ushort r = TProgram::deskTop->execView(d);
        if (r == cmOK)
            onOk();
        TObject::destroy(d);
        dialog = nullptr;
        EXPECT_FALSE(h.ranDry()) << "the script ended before the dialog did";
        EXPECT_EQ(0, h.pending()) << "the dialog ended before the script did";
        return r;
    }

    // Set only while execView runs. title(), focusContext() and at() follow it without a check, so
    // they may be called only from script steps.
    TDialog *dialog = nullptr;
};

// Compares field by field instead of with one equality, so that a failure names the field, and the
// trace names the channel row. EXPECT lets the comparison go on, so one run shows all differences.
void expectSameSystem(const systemData &a, const systemData &b)
{
    EXPECT_EQ(a.area, b.area);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.options, b.options);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.channels[i].fccId, b.channels[i].fccId);
        EXPECT_EQ(a.channels[i].ricFlag, b.channels[i].ricFlag);
    }
    EXPECT_EQ(a.inhibit[0], b.inhibit[0]);
    EXPECT_EQ(a.inhibit[1], b.inhibit[1]);
    EXPECT_EQ(a.ricTOT, b.ricTOT);
    EXPECT_EQ(a.dispatchTOT, b.dispatchTOT);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.preferredScan[i], b.preferredScan[i]);
}

// A system that uses every field, with an options bit that has no box.
systemData sampleSystem()
{
    systemData s;
    s.area = 1;
    s.base = 2;
    s.options = 0x8001;
    for (int i = 0; i < 20; ++i) {
        // Every third row is empty and the odd indexes have the phone flag: index 0 gives 0
        // without it, index 1 gives 701 with it, index 2 gives 702 without it, index 3 gives 0
        // with it. Base 2 points at index 1, which is filled, so the base-channel rule accepts
        // this system.
        s.channels[i].fccId = i % 3 == 0 ? 0 : 700 + i;
        s.channels[i].ricFlag = std::uint16_t(i % 2);
    }
    s.inhibit[0] = 5;
    s.inhibit[1] = 250;
    s.ricTOT = 3;
    s.dispatchTOT = 1;
    s.preferredScan[0] = 1;
    // A zero between filled entries shows that an empty field keeps its place and the later ones
    // do not move up.
    s.preferredScan[1] = 0;
    s.preferredScan[2] = 12;
    s.preferredScan[3] = 50;
    return s;
}

// A base repeater row without a channel number.
systemData undefinedBase()
{
    systemData s;
    // Base rows count from 1, so base 3 means channels[2], which stays 0. Filling channels[0]
    // shows that some other channel is not enough for the rule.
    s.base = 3;
    s.channels[0].fccId = 100;
    return s;
}

// ---- The data records ------------------------------------------------------

TEST_F(Editors, DataRecordsAreTheRecordsBytes)
{
    TFeatureDialog *f = new TFeatureDialog;
    // 80 bytes of comments, 2 of delay, 2 of features and 4 of queue size make 88, the size of the
    // record in the data file.
    EXPECT_EQ(88, f->dataSize());
    TObject::destroy(f);
    TSystemDialog *s = new TSystemDialog(systems);
    EXPECT_EQ(int(systemData::FileSize), s->dataSize());
    TObject::destroy(s);
    TCallDialog *c = new TCallDialog(calls);
    EXPECT_EQ(int(callData::FileSize), c->dataSize());
    TObject::destroy(c);
}

// The program never streams its editors; registered here, they must read
// back as what they are.
TStreamableClass RTestFeatureDialog(TFeatureDialog::name, TFeatureDialog::build,
                                    __DELTA(TFeatureDialog));
// Constructing these globals enters each class in the stream manager's table before the tests run.
// Reading a dialog back looks up its builder there by name.
TStreamableClass RTestSystemDialog(TSystemDialog::name, TSystemDialog::build,
                                   __DELTA(TSystemDialog));
TStreamableClass RTestCallDialog(TCallDialog::name, TCallDialog::build, __DELTA(TCallDialog));

TEST_F(Editors, EditorsStreamUnderTheirNames)
{
    struct Case {
        const char *name;
        const char *title;
        // Each case builds its own dialog, and isSame tests the class of the one read back,
        // because both are handled through a plain TDialog pointer.
        std::function<TDialog *()> make;
        std::function<bool(TStreamable *)> isSame;
    };
    const Case cases[] = {
        {"TFeatureDialog", "Radio Features",
         [] { return static_cast<TDialog *>(new TFeatureDialog); },
         [](TStreamable *s) { return dynamic_cast<TFeatureDialog *>(s) != nullptr; }},
        {"TSystemDialog", "System 1",
         [this] { return static_cast<TDialog *>(new TSystemDialog(systems)); },
         [](TStreamable *s) { return dynamic_cast<TSystemDialog *>(s) != nullptr; }},
        {"TCallDialog", "Call 1", [this] { return static_cast<TDialog *>(new TCallDialog(calls)); },
         [](TStreamable *s) { return dynamic_cast<TCallDialog *>(s) != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDialog *d = c.make();
        std::stringbuf buf;
        opstream os(&buf);
        os << d;
        EXPECT_TRUE(os.good());
        // The first dialog is gone before the second is read, so the result rests on the stream
        // alone.
        TObject::destroy(d);
        // An object begins with its tag byte, an opening bracket, the length of the class name and
        // the name itself. For TCallDialog the length byte is 11.
        EXPECT_EQ(0u, buf.str().find(std::string("\x02[") + char(std::strlen(c.name)) + c.name));

        ipstream is(&buf);
        TDialog *back = nullptr;
        is >> back;
        // ASSERT, because the next lines use the pointer.
        ASSERT_NE(nullptr, back);
        EXPECT_TRUE(c.isSame(back));
        EXPECT_STREQ(c.title, back->title);
        TObject::destroy(back);
    }
}

// ---- Features ----------------------------------------------------------------

TEST_F(Editors, FeaturesComeBackOnOkWithTheBitsWithoutBoxes)
{
    struct Case {
        const char *what;
        std::vector<ushort> keys;
        std::uint16_t features;
        std::uint16_t dropOutDelay;
    };
    // Test Mode is bit 0 and Connect Tone bit 1, so from 0x8006 switching the first on gives
    // 0x8007 and switching the second off gives 0x8004. Bit 0x8000 must survive in each case. One
    // Down in the delay cluster moves the selection from 5 to 6.
    const Case cases[] = {
        {"OK at once", {kbAltK}, 0x8006, 5},
        {"Test Mode switched on", {kbTab, kbTab, ' ', kbAltK}, 0x8007, 5},
        {"Connect Tone switched off", {kbTab, kbTab, kbDown, ' ', kbAltK}, 0x8004, 5},
        {"another delay", {kbTab, kbDown, kbAltK}, 0x8006, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        std::strcpy(features.comments, "Fleet 7");
        features.dropOutDelay = 5;
        features.features = 0x8006;
        features.asqs = 9;
        // Four bytes, to take the closing NUL along. The field has to come through setData and
        // getData unchanged.
        std::memcpy(features.OperatorLockInfo, "abc", 4);
        h.action([this] {
            EXPECT_EQ("Radio Features", title());
            EXPECT_EQ(hcComments, focusContext());
            // An input line leaves one blank cell before its text, so the expected strings here
            // and below start with a space.
            EXPECT_EQ(" Fleet 7 ", at(13, 2, 9));
            EXPECT_EQ(" 9     ", at(56, 11, 7));
        });
        for (ushort k : c.keys)
            h.key(k);
        EXPECT_EQ(cmOK, openFeatures());
        EXPECT_STREQ("Fleet 7", features.comments);
        EXPECT_EQ(c.dropOutDelay, features.dropOutDelay);
        EXPECT_EQ(c.features, features.features);
        EXPECT_EQ(9, features.asqs);
        EXPECT_STREQ("abc", features.OperatorLockInfo);
    }
}

TEST_F(Editors, FeatureDefaultsShowFourSecondsAndTheQueueSize)
{
    struct Case {
        std::int32_t asqs;
        const char *shown;
    };
    // A queue size of 0 is shown as an empty field, and on OK that empty field must give 0 again,
    // not the default of 4.
    for (const Case &c : {Case{4, " 4     "}, Case{0, "       "}}) {
        SCOPED_TRACE(c.asqs);
        resetRecords();
        features.asqs = c.asqs;
        // The delay cluster reports its context plus the selected item.
        h.key(kbTab).action([this] { EXPECT_EQ(hcDOD_4, focusContext()); });
        h.action([this, c] { EXPECT_EQ(c.shown, at(56, 11, 7)); });
        h.key(kbAltK);
        EXPECT_EQ(cmOK, openFeatures());
        // Everything but the queue size must still be at its default, so opening the editor and
        // pressing OK changes nothing by itself.
        featureData expected;
        expected.asqs = c.asqs;
        EXPECT_TRUE(features == expected) << "asqs " << features.asqs;
    }
}

TEST_F(Editors, FeatureEnterMovesLikeTabExceptOnTheButtons)
{
    struct Case {
        const char *what;
        std::vector<ushort> keys;
        std::vector<ushort> contexts;
        ushort result;
    };
    const Case cases[] = {
        {"Enter walks to OK and presses it",
         {kbEnter, kbEnter, kbEnter, kbEnter, kbEnter},
         {hcDOD_4, hcSFTest_Mode, hcAdaptiveScanQueueSize, hcFeaturesOK},
         cmOK},
        {"Tab walks to Cancel, Enter presses it",
         {kbTab, kbTab, kbTab, kbTab, kbTab, kbEnter},
         {hcDOD_4, hcSFTest_Mode, hcAdaptiveScanQueueSize, hcFeaturesOK, hcFeaturesCancel},
         cmCancel},
        {"Tab wraps to the comments",
         {kbTab, kbTab, kbTab, kbTab, kbTab, kbTab, kbEsc},
         {hcDOD_4, hcSFTest_Mode, hcAdaptiveScanQueueSize, hcFeaturesOK, hcFeaturesCancel,
          hcComments},
         cmCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            h.key(c.keys[i]);
            // The last key closes the dialog, so it has no context to check: contexts is one
            // shorter than keys. The step may hold c by reference because the script runs within
            // this pass of the loop, but i has to be copied.
            if (i < c.contexts.size())
                h.action(
                    [this, &c, i] { EXPECT_EQ(c.contexts[i], focusContext()) << "step " << i; });
        }
        EXPECT_EQ(c.result, openFeatures());
    }
}

TEST_F(Editors, FeatureQueueSizeOutOfRangeKeepsTheFocus)
{
    resetRecords();
    // Three Tabs pass the delay and the boxes and reach the queue size, where 16 is one above the
    // limit. The fourth Tab is the one refused.
    h.key(kbTab).key(kbTab).key(kbTab).text("16").key(kbTab);
    h.action([this] { EXPECT_TRUE(onScreen("Number must be from 0 to 15.")); });
    h.key(kbEnter).action([this] { EXPECT_EQ(hcAdaptiveScanQueueSize, focusContext()); });
    // Shift+Tab is not checked; OK is.
    h.key(kbShiftTab).action([this] {
        EXPECT_EQ(hcSFTest_Mode, focusContext());
        EXPECT_FALSE(onScreen("Number must be"));
    });
    // The focus has already moved to the boxes, yet OK checks all fields, shows the message and
    // takes the focus back to the one at fault.
    h.key(kbAltK).action([this] { EXPECT_TRUE(onScreen("Number must be from 0 to 15.")); });
    h.key(kbEnter).action([this] { EXPECT_EQ(hcAdaptiveScanQueueSize, focusContext()); });
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openFeatures());
    EXPECT_EQ(4, features.asqs);
}

TEST_F(Editors, FeatureClearShowsTheDefaultsUntilOk)
{
    for (ushort end : {kbAltK, kbEsc}) {
        SCOPED_TRACE(end);
        resetRecords();
        std::strcpy(features.comments, "Old");
        features.asqs = 12;
        features.features = 0x0003;
        // putEvent only leaves the command for the program's next turn, so the cleared fields are
        // checked in a step of their own after this one.
        h.action([] {
            TEvent ev;
            ev.what = evCommand;
            ev.message.command = cmClear;
            ev.message.infoPtr = nullptr;
            TProgram::application->putEvent(ev);
        });
        h.action([this] {
            EXPECT_EQ("           ", at(13, 2, 11));
            EXPECT_EQ(" 4     ", at(56, 11, 7));
        });
        h.key(end);
        openFeatures();
        // Clear changes just what the dialog shows. OK then stores the defaults, while Esc leaves
        // the record as it was before.
        if (end == kbAltK)
            EXPECT_TRUE(features == featureData());
        else {
            EXPECT_STREQ("Old", features.comments);
            EXPECT_EQ(12, features.asqs);
            EXPECT_EQ(0x0003, features.features);
        }
    }
}

// ---- System pages ------------------------------------------------------------

TEST_F(Editors, SystemPageShowsAndStoresEveryField)
{
    resetRecords();
    systems[0] = sampleSystem();
    // Copied before the run, because the dialog stores into systems itself and the record would
    // otherwise be compared with itself.
    systemData expected = systems[0];
    h.action([this] {
        EXPECT_EQ("System 1", title());
        EXPECT_EQ(hcArea, focusContext());
        EXPECT_EQ("Rptr Channel Phone  Rptr Channel Phone", at(2, 3, 38));
        // Channel n stands in row 3 + n for 1 to 10, and channels 11 to 20 repeat those rows in
        // the right-hand column.
        EXPECT_EQ(" 1", at(3, 4, 2));
        EXPECT_EQ(" 9", at(3, 12, 2));
        EXPECT_EQ("10", at(3, 13, 2));
        EXPECT_EQ("11", at(23, 4, 2));
        EXPECT_EQ("20", at(23, 13, 2));
        // Channel 1 is 0 (empty), channel 2 is 701 with the phone flag.
        EXPECT_EQ("      ", at(8, 4, 6));
        EXPECT_EQ(" 701  ", at(8, 5, 6));
        EXPECT_EQ(" Y", at(16, 5, 2));
        EXPECT_EQ(" N", at(16, 4, 2));
        EXPECT_EQ(" 5    ", at(43, 4, 6));
        EXPECT_EQ(" 250  ", at(52, 4, 6));
        EXPECT_EQ(" 1    ", at(2, 16, 6));
        EXPECT_EQ("      ", at(10, 16, 6));
        EXPECT_EQ(" 12   ", at(18, 16, 6));
        EXPECT_EQ(" 50   ", at(26, 16, 6));
    });
    h.key(kbAltK);
    EXPECT_EQ(cmOK, openSystems());
    expectSameSystem(expected, systems[0]);
}

TEST_F(Editors, SystemZerosShowEmptyButAreaShowsZero)
{
    resetRecords();
    h.action([this] {
        // Area 0 is a value to be shown, while the base, the inhibits and the scan list leave 0
        // blank. Both forms must be stored as 0 again.
        EXPECT_EQ(" 0  ", at(8, 1, 4));
        EXPECT_EQ("     ", at(20, 1, 5));
        EXPECT_EQ("      ", at(43, 4, 6));
        EXPECT_EQ("      ", at(2, 16, 6));
    });
    h.key(kbAltK);
    EXPECT_EQ(cmOK, openSystems());
    expectSameSystem(systemData(), systems[0]);
}

TEST_F(Editors, TabWalksTheSystemPage)
{
    resetRecords();
    // The page opens on the area, so the first Tab gives the base. The walk is 2 + 20 * 2 + 11 =
    // 53 steps and ends on the area again, which proves the wrap.
    std::vector<ushort> walk = {hcBase, hcSOOffset};
    for (int i = 0; i < 20; ++i) {
        walk.push_back(hcRSNO);
        walk.push_back(hcRIC);
    }
    for (ushort c :
         {hcTxInhibit1, hcTxInhibit2, hcRIC_TOT, hcDispatch_TOT_3, hcPreferredScan, hcPreferredScan,
          hcPreferredScan, hcPreferredScan, hcSystemOK, hcSystemCancel, hcArea})
        walk.push_back(c);
    for (size_t i = 0; i < walk.size(); ++i) {
        h.key(kbTab).action([this, &walk, i] {
            EXPECT_EQ(walk[i], focusContext()) << "step " << i;
            // Channel n's number field comes at step 2 + 2 (n - 1): down the
            // left column, then the right one.
            if (i >= 2 && i < 42 && i % 2 == 0) {
                // All number fields share one help context, so only the view itself tells them
                // apart: step 2 is systemField[0], step 4 is systemField[1] and step 40 is
                // systemField[19].
                EXPECT_EQ(systemDialog->systemField[(i - 2) / 2], open()->current) << "step " << i;
            }
        });
    }
    h.key(kbEsc);
    openSystems();
}

TEST_F(Editors, BaseChannelRuleRefusesPagesSilentlyAndTabWithAMessage)
{
    resetRecords();
    systems[0] = undefinedBase();
    // The same broken rule is met twice: paging just stays on the page, but Tab brings up the
    // message and then moves the focus to the channel the base names, here row 3 at index 2.
    settle().key(kbPgDn).action([this] {
        EXPECT_EQ("System 1", title());
        EXPECT_FALSE(onScreen("Undefined base channel."));
    });
    h.key(kbTab).action([this] { EXPECT_TRUE(onScreen("Undefined base channel.")); });
    h.key(kbEnter).action([this] {
        EXPECT_FALSE(onScreen("Undefined base channel."));
        EXPECT_EQ(systemDialog->systemField[2], open()->current);
    });
    h.text("123").key(kbTab).action([this] {
        EXPECT_FALSE(onScreen("Undefined base channel."));
        EXPECT_EQ(hcRIC, focusContext());
    });
    settle().key(kbPgDn);
    expectTitle("System 2");
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openSystems());
    // Cancel does not take this back: the page was stored when PgDn left it, once the rule was
    // met.
    EXPECT_EQ(123, systems[0].channels[2].fccId);
    EXPECT_EQ(3, systems[0].base);
}

TEST_F(Editors, BaseChannelRuleOnOkShowsOneMessage)
{
    resetRecords();
    systems[0] = undefinedBase();
    h.key(kbAltK).action([this] { EXPECT_TRUE(onScreen("Undefined base channel.")); });
    // Enter closes the message, and no second one may follow even though OK leads to both the
    // field checks and the rule.
    h.key(kbEnter).action([this] {
        EXPECT_FALSE(onScreen("Undefined base channel."));
        EXPECT_EQ(systemDialog->systemField[2], open()->current);
    });
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openSystems());
}

TEST_F(Editors, OkWithAFieldOutOfRangeShowsItsMessageOnce)
{
    resetRecords();
    // The third Tab reaches the first channel number, and 761 is one above its limit. OK is
    // pressed from inside the field, so the check on leaving it and the check on closing could
    // each show the message.
    h.key(kbTab).key(kbTab).key(kbTab).text("761").key(kbAltK);
    h.action([this] { EXPECT_TRUE(onScreen("Number must be from 0 to 760.")); });
    h.key(kbEnter).action([this] {
        EXPECT_FALSE(onScreen("Number must be")) << h.screenText();
        EXPECT_EQ(hcRSNO, focusContext());
    });
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openSystems());
    EXPECT_EQ(0, systems[0].channels[0].fccId);
}

// Base 0 names no row, so a page with all channels empty may be left and accepted.
TEST_F(Editors, BaseZeroNeverTriggersTheRule)
{
    resetRecords();
    h.key(kbTab).key(kbTab).action([this] {
        EXPECT_EQ(hcSOOffset, focusContext());
        EXPECT_FALSE(onScreen("Undefined base channel."));
    });
    h.key(kbAltK);
    EXPECT_EQ(cmOK, openSystems());
}

TEST_F(Editors, SystemPagesWrapAndStoreThePageLeft)
{
    struct Case {
        const char *what;
        std::vector<ushort> keys;
        const char *title;
        bool stored;
    };
    const Case cases[] = {
        {"PgUp on system 1 shows 50", {kbPgUp}, "System 50", true},
        {"PgDn shows 2", {kbPgDn}, "System 2", true},
        {"PgDn on system 50 shows 1", {kbPgUp, kbPgDn}, "System 1", true},
        {"two back", {kbPgUp, kbPgUp}, "System 49", true},
        {"Ctrl+C counts as PgDn", {kbCtrlC}, "System 2", true},
        {"Ctrl+R counts as PgUp", {kbCtrlR}, "System 50", true},
        {"keypad plus pages from the check box", {kbTab, kbTab, kbGrayPlus}, "System 2", true},
        {"keypad minus pages from the check box", {kbTab, kbTab, kbGrayMinus}, "System 50", true},
        {"keypad plus goes into a numeric field", {kbGrayPlus}, "System 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        // The 1 goes into the area, the first field, and serves as a mark: systems[0].area is 1
        // afterwards only if the page was stored when it was left. The keypad plus typed into the
        // numeric field turns no page, so there Cancel leaves 0.
        h.text("1");
        for (ushort k : c.keys)
            settle().key(k);
        expectTitle(c.title);
        h.key(kbEsc);
        EXPECT_EQ(cmCancel, openSystems());
        EXPECT_EQ(c.stored ? 1 : 0, systems[0].area);
    }
}

TEST_F(Editors, SystemClearResetsTheRecordAtOnce)
{
    resetRecords();
    systems[0] = sampleSystem();
    systems[0].base = 2;
    // Unlike Clear in the features editor, this resets the stored record as well as the page, so
    // the Esc that follows cannot bring the old values back.
    settle().key(kbF3).action([this] {
        expectSameSystem(systemData(), systems[0]);
        EXPECT_EQ(" 0  ", at(8, 1, 4));
        EXPECT_EQ("      ", at(8, 5, 6));
        EXPECT_EQ("System 1", title());
    });
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openSystems());
    expectSameSystem(systemData(), systems[0]);
}

TEST_F(Editors, SystemCopyFillsThePageFromAnotherSystem)
{
    struct Case {
        const char *what;
        std::vector<ushort> prompt;
        bool copied;
    };
    // Alt+S moves to the number and the 7 replaces the 1 offered there, so systems[6] is copied.
    // Enter at once takes the offered 1, the open page itself, and changes nothing.
    const Case cases[] = {
        {"another system", {kbAltS, '7', kbEnter}, true},
        {"its own number", {kbEnter}, false},
        {"cancelled", {kbEsc}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        systems[6] = sampleSystem();
        settle().key(kbF4).action([this] { EXPECT_TRUE(onScreen("Copy System")); });
        for (ushort k : c.prompt)
            h.key(k);
        h.action([this, &c] {
            EXPECT_EQ("System 1", title());
            EXPECT_EQ(0, systemDialog->index);
            EXPECT_EQ(c.copied ? " 1  " : " 0  ", at(8, 1, 4));
            // Nothing is stored before the page is.
            expectSameSystem(systemData(), systems[0]);
        });
        h.key(kbAltK);
        EXPECT_EQ(cmOK, openSystems());
        // Copy fills just the fields of the page, so the record changes first on OK. The system
        // copied from must stay as it was.
        expectSameSystem(c.copied ? sampleSystem() : systemData(), systems[0]);
        expectSameSystem(sampleSystem(), systems[6]);
    }
}

TEST_F(Editors, SystemGoToStoresThePageFirst)
{
    struct Case {
        const char *what;
        systemData first;
        std::vector<ushort> prompt;
        bool promptOpens;
        const char *title;
        std::int32_t area;
    };
    // F7 stores the page before it asks, so the 1 typed into the area is kept even when the prompt
    // is cancelled. If the base-channel rule refuses the page, nothing is stored, no prompt opens
    // and the area stays 0.
    const Case cases[] = {
        {"cancelled", systemData(), {kbEsc}, true, "System 1", 1},
        {"system 50", systemData(), {kbAltS, '5', '0', kbEnter}, true, "System 50", 1},
        {"its own number reloads the stored page", systemData(), {kbEnter}, true, "System 1", 1},
        {"an invalid page opens no prompt", undefinedBase(), {}, false, "System 1", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        systems[0] = c.first;
        h.text("1");
        settle().key(kbF7).action(
            [this, &c] { EXPECT_EQ(c.promptOpens, onScreen("Go To System")); });
        for (ushort k : c.prompt)
            h.key(k);
        expectTitle(c.title);
        h.key(kbEsc);
        EXPECT_EQ(cmCancel, openSystems());
        EXPECT_EQ(c.area, systems[0].area);
    }
}

TEST_F(Editors, SystemCancelKeepsThePagesStoredBefore)
{
    resetRecords();
    h.text("1");
    // PgDn stores the first 1 in system 1. The second is typed on the page of system 2 and is lost
    // with Esc, since that page was never left.
    settle().key(kbPgDn);
    h.text("1");
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openSystems());
    EXPECT_EQ(1, systems[0].area);
    EXPECT_EQ(0, systems[1].area);
}

// ---- Call pages ----------------------------------------------------------------

callData sampleCall()
{
    callData c;
    std::strcpy(c.cellLine1, "ABCDEFGH");
    std::strcpy(c.cellLine2, "Unit 7");
    c.systemType = 1;
    c.systemNumber = 50;
    c.txId = 250;
    c.rxId = 1;
    // This gives 0xFFFD: of the low three bits the first and third are set, and all the bits above
    // them are set too, to show that the editor keeps them.
    c.options = 0xFFF8 | 5;
    return c;
}

TEST_F(Editors, CallPageShowsAndStoresEveryField)
{
    resetRecords();
    calls[0] = sampleCall();
    h.action([this] {
        EXPECT_EQ("Call 1", title());
        EXPECT_EQ(" ABCDEFGH  ", at(16, 1, 11));
        EXPECT_EQ(" 50  ", at(33, 7, 5));
        EXPECT_EQ(" 250   ", at(31, 8, 7));
    });
    h.key(kbAltK);
    EXPECT_EQ(cmOK, openCalls());
    EXPECT_TRUE(calls[0] == sampleCall());
    EXPECT_EQ(0xFFFD, calls[0].options);
}

TEST_F(Editors, TabAndEnterWalkTheCallPage)
{
    struct Case {
        const char *what;
        ushort key;
        std::vector<ushort> contexts;
        ushort last;
        ushort result;
    };
    const std::vector<ushort> walk = {
        hcCellName, hcSystemTypeDispatch, hcSystemNumber, hcTxId,
        hcRxId,     hcCellTone,           hcCellOK,       hcCellCancel};
    const Case cases[] = {
        {"Tab to Cancel, Enter cancels", kbTab, walk, kbEnter, cmCancel},
        {"Tab wraps to the first name line",
         kbTab,
         {hcCellName, hcSystemTypeDispatch, hcSystemNumber, hcTxId, hcRxId, hcCellTone, hcCellOK,
          hcCellCancel, hcCellName},
         kbEsc,
         cmCancel},
        {"Enter walks to OK and presses it",
         kbEnter,
         {hcCellName, hcSystemTypeDispatch, hcSystemNumber, hcTxId, hcRxId, hcCellTone, hcCellOK},
         kbEnter,
         cmOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        TView *firstLine = nullptr;
        // Both name lines have the same help context, so the first step would look right even if
        // the focus had not moved. Remembering the first line's view lets that step tell the two
        // apart.
        h.action([this, &firstLine] { firstLine = open()->current; });
        for (size_t i = 0; i < c.contexts.size(); ++i) {
            h.key(c.key).action([this, &c, &firstLine, i] {
                EXPECT_EQ(c.contexts[i], focusContext()) << "step " << i;
                if (i == 0) {
                    EXPECT_NE(firstLine, open()->current) << "on to the second name line";
                }
            });
        }
        h.key(c.last);
        EXPECT_EQ(c.result, openCalls());
    }
}

TEST_F(Editors, CallSystemNumberOutOfRangeBlocksPaging)
{
    resetRecords();
    // The third Tab reaches the system number, and 51 is one above the limit.
    h.key(kbTab).key(kbTab).key(kbTab).text("51").key(kbTab);
    h.action([this] { EXPECT_TRUE(onScreen("Number must be from 0 to 50.")); });
    h.key(kbEnter).action([this] { EXPECT_EQ(hcSystemNumber, focusContext()); });
    // Paging shows the message for a number out of range, whereas a broken base-channel rule on a
    // system page refuses it silently.
    settle().key(kbPgDn).action([this] { EXPECT_TRUE(onScreen("Number must be from 0 to 50.")); });
    h.key(kbEnter);
    expectTitle("Call 1");
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openCalls());
    EXPECT_EQ(0, calls[0].systemNumber);
}

TEST_F(Editors, CallPagesWrapClearCopyAndGoTo)
{
    struct Case {
        const char *what;
        std::vector<ushort> keys;
        const char *title;
    };
    const Case cases[] = {
        {"PgUp on call 1 shows 50", {kbPgUp}, "Call 50"},
        {"PgDn on call 50 shows 1", {kbPgUp, kbPgDn}, "Call 1"},
        {"Go To 50", {kbF7, kbAltC, '5', '0', kbEnter}, "Call 50"},
        {"Go To cancelled", {kbF7, kbEsc}, "Call 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        // The text goes into the first name line and must be found in calls[0] in each case. That
        // includes the cancelled Go To, which stores the page before it asks.
        h.text("First");
        for (ushort k : c.keys)
            settle().key(k);
        expectTitle(c.title);
        h.key(kbEsc);
        EXPECT_EQ(cmCancel, openCalls());
        EXPECT_STREQ("First", calls[0].cellLine1);
    }
}

TEST_F(Editors, CallClearThenCancelLeavesTheDefaults)
{
    resetRecords();
    calls[0] = sampleCall();
    settle().key(kbF3).action([this] { EXPECT_EQ("           ", at(16, 1, 11)); });
    h.key(kbEsc);
    EXPECT_EQ(cmCancel, openCalls());
    // Clear has already reset the record itself, so Cancel leaves the defaults and not the sample
    // call.
    EXPECT_TRUE(calls[0] == callData());
}

TEST_F(Editors, CallCopyShowsAnotherCallUntilStored)
{
    resetRecords();
    calls[6] = sampleCall();
    settle().key(kbF4).action([this] { EXPECT_TRUE(onScreen("Copy Call")); });
    // Call 7 is calls[6]. The page shows its texts under the title of call 1, while calls[0] stays
    // empty until OK.
    h.key(kbAltC).key('7').key(kbEnter).action([this] {
        EXPECT_EQ("Call 1", title());
        EXPECT_EQ(" ABCDEFGH  ", at(16, 1, 11));
        EXPECT_TRUE(calls[0] == callData());
    });
    h.key(kbAltK);
    EXPECT_EQ(cmOK, openCalls());
    EXPECT_TRUE(calls[0] == sampleCall());
}

// ---- The prompts -----------------------------------------------------------------

TEST_F(Editors, PromptsReturnTheNumberChosen)
{
    struct Case {
        const char *what;
        std::int32_t (*prompt)();
        const char *title;
        const char *label;
        std::vector<ushort> keys;
        std::int32_t result;
    };
    // The focus starts on OK with 1 already in the number field. Tab goes from OK to Cancel and
    // then to the number. Both Esc and Cancel give 0, which cannot be confused with a choice from
    // 1 to 50.
    const Case cases[] = {
        {"Enter at once takes 1", copySystem, "Copy System", "System", {kbEnter}, 1},
        {"Esc gives 0", gotoSystem, "Go To System", "System", {kbEsc}, 0},
        {"the label's hot key reaches the number",
         copyCall,
         "Copy Call",
         "Call",
         {kbAltC, '5', '0', kbEnter},
         50},
        {"Tab leads to Cancel", gotoCell, "Go To Call", "Call", {kbTab, kbEnter}, 0},
        {"Tab, Tab leads to the number",
         gotoCell,
         "Go To Call",
         "Call",
         {kbTab, kbTab, '9', kbEnter},
         9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        h.action([this, &c] {
            EXPECT_TRUE(onScreen(c.title));
            EXPECT_TRUE(onScreen(c.label));
            EXPECT_EQ(hcOK, TProgram::application->TopView()->getHelpCtx());
        });
        for (ushort k : c.keys)
            h.key(k);
        EXPECT_EQ(c.result, c.prompt());
        // The prompts run their own dialog without runEditor, so its two checks on the script are
        // repeated here.
        EXPECT_FALSE(h.ranDry());
        EXPECT_EQ(0, h.pending());
    }
}

TEST_F(Editors, PromptRefusesAnEmptyNumber)
{
    // Ctrl+Y empties the number field. An empty field is refused instead of being taken as 0,
    // which would look like Cancel, and the prompt stays open for another try.
    h.key(kbAltS).key(kbCtrlY).key(kbEnter).action(
        [this] { EXPECT_TRUE(onScreen("Number must be from 1 to 50.")); });
    h.key(kbEnter).action([this] { EXPECT_TRUE(onScreen("Go To System")); });
    h.text("50").key(kbEnter);
    EXPECT_EQ(50, gotoSystem());
    EXPECT_FALSE(h.ranDry());
    EXPECT_EQ(0, h.pending());
}

// ---- The dialling-string line ----------------------------------------------------

TEST_F(Editors, DialLineTakesOnlyDiallingCharacters)
{
    TInputDial *line = new TInputDial(TRect(2, 2, 30, 3), 30);
    TDialog *d = new TDialog(TRect(0, 0, 40, 8), "Dial");
    d->insert(line);
    // Digits, star, hash, comma, blank and minus are taken. The plus, the letters and the
    // exclamation mark are dropped without ending the input, so the 9 after them still arrives.
    h.text("12*#, -3+aB!9").action([line] { EXPECT_STREQ("12*#, -39", line->data); });
    // Backspace must pass the filter, since it is an editing key and not a character to be judged.
    h.key(kbBack).action([line] { EXPECT_STREQ("12*#, -3", line->data); });
    h.key(kbEsc);
    run(d);
}

}  // namespace

// Dialog behaviour: Enter, Esc and the default button, button presses by
// key and mouse, label and cluster hot keys, cluster layout, keys and help
// contexts, input line editing, static text layout.

#include "tv_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks dialogs and their controls by queuing keys, mouse events and callbacks on the fixture's h
// and then calling run, which plays them in order in the dialog's modal loop. Results come from
// the command run returns and from locals the callbacks fill while the dialog is still open. A
// script has to end with a key or press that closes the dialog. Tests that need screen positions
// beforehand insert the dialog into the desktop first; the pure drawing tests skip the loop and
// read the screen right after insertion.
const ushort cmOther = 100;

// Name line, OK (default), Cancel and a third button, in that order.
struct Form {
    // Owns the other views once they are inserted, so the pointers below are valid no longer than
    // the dialog.
    TDialog *d;
    TInputLine *name;
    TButton *ok, *cancel, *other;
};

// Insertion order is the Tab order: name, OK, Cancel, More. The label takes no focus and is
// skipped.
Form makeForm()
{
    Form f;
    f.d = new TDialog(TRect(0, 0, 50, 12), "Form");
    f.name = new TInputLine(TRect(10, 2, 30, 3), 20);
    f.d->insert(f.name);
    f.d->insert(new TLabel(TRect(2, 2, 9, 3), "~N~ame", f.name));
    f.ok = new TButton(TRect(2, 8, 12, 10), "O~K~", cmOK, bfDefault);
    f.cancel = new TButton(TRect(14, 8, 24, 10), "Cancel", cmCancel, bfNormal);
    f.other = new TButton(TRect(26, 8, 36, 10), "~M~ore", cmOther, bfNormal);
    f.d->insert(f.ok);
    f.d->insert(f.cancel);
    f.d->insert(f.other);
    // Inserting leaves the last selectable view, More, current. One step on wraps round to the
    // first one, so every script starts in the input line.
    f.d->selectNext(False);
    return f;
}

// Runs a form until the other button ends it through cmOther.
class TFormDialog : public TDialog {
  public:
    // TWindowInit is a virtual base, so the most derived class has to initialise it; the call
    // inside TDialog's constructor is ignored here.
    TFormDialog() : TWindowInit(&TFormDialog::initFrame), TDialog(TRect(0, 0, 50, 12), "Form") {}
    void handleEvent(TEvent &event) override
    {
        // The base goes first so that the buttons see keys and clicks. A pressed button posts its
        // command as a new event, which comes through here on a later call.
        TDialog::handleEvent(event);
        // TDialog ends the modal loop by itself for cmOK, cmCancel, cmYes and cmNo, but not for
        // cmOther. Without this branch a press of More would leave the dialog open.
        if (event.what == evCommand && event.message.command == cmOther) {
            endModal(cmOther);
            clearEvent(event);
        }
    }
};

TEST_F(TvTest, EnterAndEscEndTheDialogByTheFocus)
{
    struct Case {
        const char *what;
        std::vector<ushort> keys;
        ushort result;
    };
    // Each Tab moves one control on from the input line: after two, Cancel has the focus and Enter
    // gives cmCancel; after three, More has it and Space gives cmOther. Two Shift+Tabs after two
    // Tabs return to the input line, where Enter falls to OK again.
    const Case cases[] = {
        {"Enter in the input line presses the default button", {kbEnter}, cmOK},
        {"Enter on a focused normal button presses it", {kbTab, kbTab, kbEnter}, cmCancel},
        {"focus back on the input line gives the default back",
         {kbTab, kbTab, kbShiftTab, kbShiftTab, kbEnter},
         cmOK},
        {"Space presses the focused button", {kbTab, kbTab, kbTab, ' '}, cmOther},
        {"Esc cancels", {kbEsc}, cmCancel},
        {"Alt+hot key presses from the input line", {kbAltM}, cmOther},
        {"a plain hot key letter goes into the input line", {'m', kbEnter}, cmOK},
        {"a plain hot key letter presses from a button", {kbTab, 'm'}, cmOther},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built by hand instead of with makeForm, whose plain TDialog would not end on cmOther.
        TFormDialog *d = new TFormDialog;
        TInputLine *name = new TInputLine(TRect(10, 2, 30, 3), 20);
        d->insert(name);
        d->insert(new TButton(TRect(2, 8, 12, 10), "O~K~", cmOK, bfDefault));
        d->insert(new TButton(TRect(14, 8, 24, 10), "Cancel", cmCancel, bfNormal));
        d->insert(new TButton(TRect(26, 8, 36, 10), "~M~ore", cmOther, bfNormal));
        d->selectNext(False);
        for (ushort k : c.keys)
            h.key(k);
        EXPECT_EQ(c.result, run(d));
    }
}

TEST_F(TvTest, DefaultButtonLookFollowsTheFocus)
{
    Form f = makeForm();
    struct Look {
        ushort ok, cancel;
    };
    // One entry for each time the look callback runs: input line focused, then OK, then Cancel.
    std::vector<Look> seen;
    // Button face colours at column 1, row 0 of each button.
    auto look = [&] {
        // Converted inside the callback because the form has no place on the screen until run has
        // put it there. Column 1 is the first face column; column 0 belongs to the shadow.
        TPoint okAt = f.ok->makeGlobal(TPoint{1, 0});
        TPoint cancelAt = f.cancel->makeGlobal(TPoint{1, 0});
        seen.push_back({h.attrAt(okAt.x, okAt.y), h.attrAt(cancelAt.x, cancelAt.y)});
    };
    h.action(look).key(kbTab).action(look).key(kbTab).action(look).key(kbEsc);
    EXPECT_EQ(cmCancel, run(f.d));
    // Fatal on a mismatch, since the checks below index three entries.
    ASSERT_EQ(3u, seen.size());
    // Input line focused: OK is the default.
    EXPECT_EQ(0x2B, seen[0].ok);
    EXPECT_EQ(0x20, seen[0].cancel);
    // OK focused.
    EXPECT_EQ(0x2F, seen[1].ok);
    // Cancel focused: it took the default, OK looks normal.
    EXPECT_EQ(0x20, seen[2].ok);
    EXPECT_EQ(0x2F, seen[2].cancel);
}

TEST_F(TvTest, ButtonPressedByMouseOnlyOnItsFace)
{
    struct Case {
        const char *what;
        int dx, dy;  // press and release at this cell of the Cancel button
        bool pressed;
    };
    // The button is 10 cells wide and 2 high, but its face is just columns 1 to 8 of row 0. The
    // cases probe both sides of that border.
    const Case cases[] = {
        {"face", 3, 0, true},           {"first face column", 1, 0, true},
        {"shadow column", 0, 0, false}, {"last column", 9, 0, false},
        {"shadow row", 4, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Form f = makeForm();
        // makeGlobal adds up the origins of the owners, so the dialog must be in the desktop
        // before the click position is worked out.
        TProgram::deskTop->insert(f.d);
        TPoint at = f.cancel->makeGlobal(TPoint{c.dx, c.dy});
        // A press ends the dialog before Alt+K comes.
        h.click(at.x, at.y).key(kbAltK);
        // Alt+K is OK's hot key. A result of cmOK therefore means that the click did nothing and
        // the dialog was still open for the key.
        EXPECT_EQ(c.pressed ? cmCancel : cmOK, run(f.d));
        // After a press that counted, Alt+K is the one step left unplayed; otherwise it was used
        // up.
        EXPECT_EQ(c.pressed ? 1 : 0, h.pending());
        // Drops a leftover Alt+K, which would otherwise be played into the next case's dialog.
        h.clear();
    }
}

TEST_F(TvTest, ReleasingOffTheButtonDoesNotPressIt)
{
    Form f = makeForm();
    TProgram::deskTop->insert(f.d);
    TPoint at = f.cancel->makeGlobal(TPoint{3, 0});
    // The drag goes from form column 17 to 37. That is past More, which covers columns 26 to 35,
    // so the release lands on no button at all.
    h.press(at.x, at.y).move(at.x + 20, at.y, mbLeftButton).release(at.x + 20, at.y);
    h.key(kbAltK);
    EXPECT_EQ(cmOK, run(f.d));
    EXPECT_EQ(0, h.pending());
}

TEST_F(TvTest, LabelHotKeysFocusTheLinkedControl)
{
    struct Case {
        const char *what;
        std::vector<ushort> keys;
        bool secondFocused;
        const char *firstText;
    };
    // An empty firstText with Alt keys also shows that a hot key is not typed into the line that
    // had the focus.
    const Case cases[] = {
        {"Alt+letter from the other line", {kbAltS}, true, ""},
        {"plain letter is typed into the focused line", {'s'}, false, "s"},
        {"Alt+letter back", {kbAltS, kbAltF}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDialog *d = new TDialog(TRect(0, 0, 40, 10), "Labels");
        TInputLine *first = new TInputLine(TRect(10, 2, 30, 3), 10);
        TInputLine *second = new TInputLine(TRect(10, 4, 30, 5), 10);
        d->insert(first);
        d->insert(new TLabel(TRect(2, 2, 9, 3), "~F~irst", first));
        d->insert(second);
        TLabel *secondLabel = new TLabel(TRect(2, 4, 9, 5), "~S~econd", second);
        d->insert(secondLabel);
        d->selectNext(False);
        for (ushort k : c.keys)
            h.key(k);
        bool secondFocused = false, lit = false;
        // Focus and colour have to be read while the dialog is open, hence a callback ahead of
        // Esc.
        h.action([&] {
            secondFocused = (second->state & sfFocused) != 0;
            // The text after the hot key letter.
            TPoint at = secondLabel->makeGlobal(TPoint{2, 0});
            lit = h.attrAt(at.x, at.y) == 0x7F;
        });
        // getData copies the whole fixed-size record, so the buffer matches the limit of 10 given
        // to the line, terminator included.
        char text[10];
        h.action([&] { first->getData(text); }).key(kbEsc);
        run(d);
        EXPECT_EQ(c.secondFocused, secondFocused);
        // The label is lit exactly when its linked line has the focus, so one expected flag serves
        // both checks.
        EXPECT_EQ(c.secondFocused, lit);
        EXPECT_STREQ(c.firstText, text);
    }
}

TEST_F(TvTest, LabelClickFocusesTheLink)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 10), "Labels");
    TInputLine *first = new TInputLine(TRect(10, 2, 30, 3), 10);
    TInputLine *second = new TInputLine(TRect(10, 4, 30, 5), 10);
    d->insert(first);
    d->insert(second);
    TLabel *label = new TLabel(TRect(2, 4, 9, 5), "~S~econd", second);
    d->insert(label);
    // Insertion left the second line current. Moving to the first one matters: otherwise the check
    // would hold even if the click did nothing.
    d->selectNext(False);
    TProgram::deskTop->insert(d);
    TPoint at = label->makeGlobal(TPoint{3, 0});
    TView *focused = nullptr;
    h.click(at.x, at.y).action([&] { focused = d->current; }).key(kbEsc);
    run(d);
    EXPECT_EQ(second, focused);
}

TEST_F(TvTest, ClusterReportsItsHelpContextPlusTheFocusedItem)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 12), "Ports");
    TRadioButtons *r = new TRadioButtons(
        TRect(2, 2, 20, 6),
        new TSItem("COM~1~",
                   new TSItem("COM~2~", new TSItem("COM~3~", new TSItem("COM~4~", nullptr)))));
    // Context of item 0; item n reports 514 + n, so the four ports use 514 to 517.
    r->helpCtx = 514;
    TCheckBoxes *plain =
        new TCheckBoxes(TRect(22, 2, 38, 4), new TSItem("~A~", new TSItem("~B~", nullptr)));
    d->insert(r);
    d->insert(plain);
    d->helpCtx = 20;
    d->selectNext(False);
    std::vector<ushort> ctx;
    auto record = [&] { ctx.push_back(d->getHelpCtx()); };
    // Recorded at items 0, 1 and 3, which gives 514, 515 and 517. The next Down wraps to item 0
    // and 514 again, and Tab then moves to the check boxes, which have no context of their own.
    h.action(record).key(kbDown).action(record).key(kbDown).key(kbDown).action(record);
    h.key(kbDown).action(record).key(kbTab).action(record).key(kbEsc);
    run(d);
    // A cluster without a context leaves the dialog's own.
    std::vector<ushort> expected = {514, 515, 517, 514, 20};
    EXPECT_EQ(expected, ctx);
}

TEST_F(TvTest, ClusterKeysMoveThroughColumns)
{
    // Five items in a cluster two rows high: columns {0,1}, {2,3}, {4}.
    struct Case {
        int from;
        ushort key;
        int to;
    };
    // The top row holds items 0, 2, 4 and the bottom row 1, 3. Right past the end of a row goes to
    // the start of the other: 3 to 0, 4 to 1. Left from 1 goes to 4, the end of the row above, and
    // Left from 0 goes to the last item, also 4.
    const Case cases[] = {
        {0, kbDown, 1},  {1, kbDown, 2},  {4, kbDown, 0},  {0, kbUp, 4},
        {0, kbRight, 2}, {2, kbRight, 4}, {3, kbRight, 0}, {4, kbRight, 1},
        {4, kbLeft, 2},  {2, kbLeft, 0},  {1, kbLeft, 4},  {0, kbLeft, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << std::hex << c.key);
        TDialog *d = new TDialog(TRect(0, 0, 60, 8), "Cluster");
        TRadioButtons *r = new TRadioButtons(
            TRect(2, 2, 58, 4),
            new TSItem(
                "~A~",
                new TSItem("~B~",
                           new TSItem("~C~", new TSItem("~D~", new TSItem("~E~", nullptr))))));
        d->insert(r);
        ushort v = ushort(c.from);
        // Sets the cursor as well as the value, so the key starts from item c.from. The cluster is
        // the sole selectable view and already has the focus.
        r->setData(&v);
        h.key(c.key);
        // No item has this value, so a callback that never ran shows up as a failure.
        ushort got = 0xFFFF;
        // Radio buttons choose the item the cursor moves to, so the value read back is the cursor
        // position.
        h.action([&] { r->getData(&got); }).key(kbEsc);
        run(d);
        EXPECT_EQ(c.to, got);
    }
}

TEST_F(TvTest, RadioValueBeyondTheItemsMarksNoneAndKeepsTheCursorOnAnItem)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 8), "Ports");
    TRadioButtons *r = new TRadioButtons(
        TRect(2, 2, 30, 4),
        new TSItem("COM~1~",
                   new TSItem("COM~2~", new TSItem("COM~3~", new TSItem("COM~4~", nullptr)))));
    r->helpCtx = 514;
    d->insert(r);
    ushort v = 6;
    // The items are 0 to 3, so 6 matches none. The value stays 6 while the cursor is held at item
    // 3, which is why the context is 514 + 3 and Up leads to item 2.
    r->setData(&v);
    ushort ctx = 0, untouched = 0, moved = 0;
    h.action([&] {
         ctx = d->getHelpCtx();
         r->getData(&untouched);
     })
        .key(kbUp)
        .action([&] { r->getData(&moved); })
        .key(kbEsc);
    run(d);
    EXPECT_EQ(517, ctx);      // the last item's context, not one past the items
    EXPECT_EQ(6, untouched);  // no item chosen until the user moves
    EXPECT_EQ(2, moved);      // Up from the last item chooses the third
}

TEST_F(TvTest, ClusterItemsChosenBySpaceHotKeysAndMouse)
{
    TDialog *d = new TDialog(TRect(0, 0, 60, 10), "Cluster");
    TCheckBoxes *boxes =
        new TCheckBoxes(TRect(2, 2, 40, 4),
                        new TSItem("~R~ed", new TSItem("~G~reen", new TSItem("~B~lue", nullptr))));
    TInputLine *line = new TInputLine(TRect(2, 6, 20, 7), 10);
    d->insert(boxes);
    d->insert(line);
    d->selectNext(False);
    TProgram::deskTop->insert(d);
    // Items own bits 0, 1 and 2 of the value, for Red, Green and Blue.
    ushort start = 0x8000;  // a bit no item owns survives every press
    boxes->setData(&start);
    std::vector<ushort> values;
    auto record = [&] {
        ushort v;
        boxes->getData(&v);
        values.push_back(v);
    };
    // Blue is the first item of the second column: its box is at column
    // 6 + longest text of the first column ("Green": 5) + 2.
    TPoint blue = boxes->makeGlobal(TPoint{5 + 6 + 2, 0});
    // Space sets Red (0x8001) and a plain g sets Green (0x8003). From the input line Alt+G still
    // reaches the boxes and clears Green, back to 0x8001.
    h.key(' ').action(record).key('g').action(record).key(kbTab).key(kbAltG).action(record);
    // The click sets Blue, giving 0x8005. After Tab the letter b is typed into the input line, so
    // the value stays the same.
    h.click(blue.x, blue.y).action(record).key(kbTab).key('b').action(record).key(kbEsc);
    run(d);
    std::vector<ushort> expected = {0x8001, 0x8003, 0x8001, 0x8005, 0x8005};
    EXPECT_EQ(expected, values);
}

TEST_F(TvTest, ClusterDrawsItemsInColumns)
{
    TDialog *d = new TDialog(TRect(0, 0, 60, 8), "Cluster");
    TRadioButtons *r = new TRadioButtons(
        TRect(2, 2, 40, 4), new TSItem("~O~ne", new TSItem("~T~hree", new TSItem("~X~", nullptr))));
    d->insert(r);
    // Insertion draws the dialog, so the screen can be read without a modal loop.
    TProgram::deskTop->insert(d);
    TPoint at = r->makeGlobal(TPoint{0, 0});
    // The second column starts after the longest text of the first + 6.
    EXPECT_EQ(" (•) One    ( ) X    ", h.textAt(at.x, at.y, 21));
    EXPECT_EQ(" ( ) Three           ", h.textAt(at.x, at.y + 1, 21));
    // The focused item is lit, the others and their hot keys are not.
    EXPECT_EQ(0x3E, h.attrAt(at.x + 5, at.y));
    EXPECT_EQ(0x3F, h.attrAt(at.x + 6, at.y));
    EXPECT_EQ(0x30, h.attrAt(at.x + 12, at.y));
    // Column 5 holds the hot key letter, which is 0x3E in the focused item and in this one. The
    // letter after it tells them apart: 0x3F when focused, 0x30 when not.
    EXPECT_EQ(0x3E, h.attrAt(at.x + 5, at.y + 1));
    EXPECT_EQ(0x30, h.attrAt(at.x + 6, at.y + 1));
}

// Typing into an input line: the text and the cursor after the keys.
TEST_F(TvTest, InputLineEditing)
{
    struct Case {
        const char *what;
        const char *start;
        std::vector<ushort> keys;
        const char *text;
        int curPos;
    };
    // A line starts with all its text selected, so a first letter replaces it and a first Del
    // empties it; Home drops the selection. In the WordStar case Ctrl+A goes to 0, Ctrl+D to 1 and
    // Ctrl+G deletes the b there, leaving "ac" with the cursor at 1.
    const Case cases[] = {
        {"typing replaces the selected text", "old", {'n', 'e', 'w'}, "new", 3},
        {"limit of 5 characters", "", {'1', '2', '3', '4', '5', '6'}, "12345", 5},
        {"Home then insert", "bc", {kbHome, 'a'}, "abc", 1},
        {"Back deletes before the cursor", "abc", {kbEnd, kbBack}, "ab", 2},
        {"Del deletes the selection", "abc", {kbDel}, "", 0},
        {"Del under the cursor", "abc", {kbHome, kbDel}, "bc", 0},
        {"overwrite mode", "abc", {kbHome, kbIns, 'x', 'y'}, "xyc", 2},
        {"Ctrl+Y empties", "abc", {kbLeft, kbCtrlY}, "", 0},
        {"WordStar keys", "abc", {kbCtrlA, kbCtrlD, kbCtrlG}, "ac", 1},
        {"Left and Right stop at the ends", "ab", {kbRight, kbRight, kbHome, kbLeft}, "ab", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDialog *d = new TDialog(TRect(0, 0, 40, 8), "Input");
        // The limit counts the terminator: 6 leaves room for 5 characters, so the sixth digit of
        // the limit case is refused.
        TInputLine *in = new TInputLine(TRect(2, 2, 30, 3), 6);
        d->insert(in);
        // Same size as the line's record, and zeroed because setData takes the full record, not
        // just the text up to its terminator.
        char buf[6] = {0};
        strcpy(buf, c.start);
        in->setData(buf);
        for (ushort k : c.keys)
            h.key(k);
        std::string text;
        int pos = -1;
        h.action([&] {
            text = in->data;
            pos = in->curPos;
        });
        h.key(kbEsc);
        run(d);
        EXPECT_EQ(c.text, text);
        EXPECT_EQ(c.curPos, pos);
    }
}

TEST_F(TvTest, InputLineScrollsAndShowsArrows)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 8), "Input");
    TInputLine *in = new TInputLine(TRect(2, 2, 10, 3), 30);
    d->insert(in);
    TProgram::deskTop->insert(d);
    // The added zeros and the literal's own terminator bring the 26 letters to the 30 bytes that
    // setData reads for this limit.
    in->setData(const_cast<char *>("abcdefghijklmnopqrstuvwxyz\0\0\0"));
    TPoint at = in->makeGlobal(TPoint{0, 0});
    // Selected all with the cursor at the end: the text is scrolled so that
    // the cursor shows two cells from the right, with the left arrow.
    EXPECT_EQ("◄vwxyz  ", h.textAt(at.x, at.y, 8));
    // Text is drawn from column 1. The first letter shown, v, has index 21 and the cursor stands
    // at index 26, so it appears in column 26 - 21 + 1 = 6.
    EXPECT_EQ(at.x + 6, h.cursorX());
    EXPECT_EQ(0x1A, h.attrAt(at.x, at.y));
    // Selected text is 0x2F; after Home has dropped the selection, the same cell is 0x1F.
    EXPECT_EQ(0x2F, h.attrAt(at.x + 1, at.y));
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = kbHome;
    // Handed straight to the line, as no modal loop is running to fetch events. It redraws before
    // returning.
    in->handleEvent(e);
    EXPECT_EQ(" abcdef►", h.textAt(at.x, at.y, 8));
    EXPECT_EQ(0x1F, h.attrAt(at.x + 1, at.y));
}

TEST_F(TvTest, InputLineMouseSelection)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 8), "Input");
    TInputLine *in = new TInputLine(TRect(2, 2, 30, 3), 20);
    d->insert(in);
    TProgram::deskTop->insert(d);
    // Padded to 20 bytes, the record size for this limit.
    in->setData(const_cast<char *>("hello world\0\0\0\0\0\0\0\0"));
    TPoint at = in->makeGlobal(TPoint{0, 0});
    int selStart = -1, selEnd = -1;
    auto record = [&] {
        selStart = in->selStart;
        selEnd = in->selEnd;
    };
    // Column 0 is the margin, so column 3 is character 2 and column 8 is character 7. The
    // selection runs from 2 up to but not including 7: "llo w".
    h.press(at.x + 3, at.y).move(at.x + 8, at.y, mbLeftButton).release(at.x + 8, at.y);
    h.action(record);
    std::vector<int> dragged;
    // Saves the drag's result, because the later record overwrites selStart and selEnd.
    h.action([&] { dragged = {selStart, selEnd}; });
    // The long wait keeps the first click from pairing with the drag's press; the short one makes
    // the second click a double click.
    h.wait(20).click(at.x + 2, at.y).wait(1).click(at.x + 2, at.y).action(record).key(kbEsc);
    run(d);
    EXPECT_EQ((std::vector<int>{2, 7}), dragged);
    // A double click selects all.
    EXPECT_EQ(0, selStart);
    // The length of "hello world".
    EXPECT_EQ(11, selEnd);
}

TEST_F(TvTest, StaticTextWrapsAndCentres)
{
    struct Case {
        const char *what;
        const char *text;
        int width;
        std::vector<std::string> rows;
    };
    // Rows are padded with blanks to the full width. Centring puts half the spare cells in front:
    // "ab" in 6 gets (6 - 2) / 2 = 2. It holds over wrapped lines but ends at a newline, so "cd"
    // starts at the left. The mark is a separate literal from "ab" because a hex escape would take
    // in the a and b as further digits.
    const Case cases[] = {
        {"wraps at blanks", "one two three", 8, {"one two ", "three   ", "        "}},
        {"cuts a long word", "abcdefghij", 4, {"abcd", "efgh", "ij  "}},
        {"newline breaks", "a\nb", 4, {"a   ", "b   ", "    "}},
        {"two newlines are one break", "a\n\nb", 4, {"a   ", "b   ", "    "}},
        {"three newlines leave one empty row", "a\n\n\nb", 4, {"a   ", "    ", "b   "}},
        {"centring mark",
         "\x03"
         "ab\ncd",
         6,
         {"  ab  ", "cd    ", "      "}},
        {"centring lasts over wrapped lines",
         "\x03"
         "one two",
         5,
         {" one ", " two ", "     "}},
        {"centring mark later is a glyph", "a\x03", 4, {"a♥  ", "    ", "    "}},
        {"leading blanks kept", "  x", 4, {"  x ", "    ", "    "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDialog *d = new TDialog(TRect(0, 0, 30, 8), "Text");
        TStaticText *t = new TStaticText(TRect(2, 2, 2 + c.width, 5), c.text);
        d->insert(t);
        TProgram::deskTop->insert(d);
        TPoint at = t->makeGlobal(TPoint{0, 0});
        for (int y = 0; y < 3; y++)
            EXPECT_EQ(c.rows[y], h.textAt(at.x, at.y + y, c.width)) << "row " << y;
        // This dialog never goes through run, so it is destroyed here, which also takes it off the
        // desktop before the next case.
        TObject::destroy(d);
    }
}

}  // namespace

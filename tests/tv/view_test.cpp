// Views and groups: colours through the owners' palettes, data records in
// insertion order, Tab order, validation on closing, drawing behind other
// views and under shadows, and the cursor.

#include "tv_fixture.h"

#include <cstring>

namespace {

// A small dialog on the desktop with one control of each kind.
struct Controls {
    // These pointers are borrowed: the desktop owns the dialog, and the dialog owns its controls.
    TDialog *d;
    TInputLine *input;
    TLabel *label;
    TButton *button;
    TRadioButtons *radio;
    TStaticText *text;
};

// The input line has to exist before the label, which is linked to it. The dialog must be inserted
// as well, because colours are looked up through the chain of owners up to the application.
Controls makeControls()
{
    Controls c;
    c.d = new TDialog(TRect(0, 0, 40, 12), "Colours");
    c.input = new TInputLine(TRect(3, 2, 20, 3), 10);
    c.label = new TLabel(TRect(2, 1, 10, 2), "~N~ame", c.input);
    c.button = new TButton(TRect(3, 8, 13, 10), "O~K~", cmOK, bfDefault);
    c.radio = new TRadioButtons(TRect(3, 4, 20, 6), new TSItem("~A~", new TSItem("~B~", nullptr)));
    c.text = new TStaticText(TRect(22, 2, 38, 3), "Text");
    c.d->insert(c.input);
    c.d->insert(c.label);
    c.d->insert(c.button);
    c.d->insert(c.radio);
    c.d->insert(c.text);
    TProgram::deskTop->insert(c.d);
    return c;
}

// getColor() takes an index into the view's own palette; the entry found there is an index into
// the owner's palette, and so on until the application's palette gives the attribute. The index
// alone picks the colour, so the focused and disabled entries can be checked without putting a
// control in that state.
TEST_F(TvTest, ColoursResolveThroughTheOwnersPalettes)
{
    Controls c = makeControls();
    struct Case {
        const char *what;
        TView *view;
        ushort index;
        ushort attr;
    };
    // In an attribute the high digit is the background and the low one the foreground, so 0x1F is
    // white on blue. The last three cases have no colour to find and must all give the error
    // attribute 0xCF. The first yields a null view, caught below, if the dialog is not in front.
    const Case cases[] = {
        {"desktop background",
         TProgram::deskTop->first() == c.d ? TProgram::deskTop->last : nullptr, 1, 0x71},
        {"static text", c.text, 1, 0x70},
        {"label normal", c.label, 1, 0x70},
        {"label lit", c.label, 2, 0x7F},
        {"label shortcut", c.label, 3, 0x7E},
        {"button normal", c.button, 1, 0x20},
        {"button default", c.button, 2, 0x2B},
        {"button focused", c.button, 3, 0x2F},
        {"button disabled", c.button, 4, 0x78},
        {"button shortcut", c.button, 5, 0x2E},
        {"button shadow", c.button, 8, 0x70},
        {"cluster normal", c.radio, 1, 0x30},
        {"cluster focused", c.radio, 2, 0x3F},
        {"cluster shortcut", c.radio, 3, 0x3E},
        {"input line", c.input, 1, 0x1F},
        {"input selection", c.input, 3, 0x2F},
        {"input arrows", c.input, 4, 0x1A},
        {"dialog frame passive", c.d->frame, 1, 0x70},
        {"dialog frame active", c.d->frame, 3, 0x7F},
        {"dialog close icon", c.d->frame, 5, 0x7A},
        {"past the view's palette", c.text, 2, 0xCF},
        {"reserved entry of the dialog", c.d, 31, 0xCF},
        {"index 0", c.button, 0, 0xCF},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(nullptr, k.view);
        EXPECT_EQ(k.attr, k.view->getColor(k.index));
    }
    // Both bytes of a pair are mapped.
    EXPECT_EQ(0x2E20, c.button->getColor(0x0501));
}

TEST_F(TvTest, OtherApplicationPalettes)
{
    Controls c = makeControls();
    struct Case {
        short palette;
        ushort button, input, background;
    };
    const Case cases[] = {
        {apColor, 0x20, 0x1F, 0x71},
        {apBlackWhite, 0x07, 0x0F, 0x70},
        {apMonochrome, 0x07, 0x07, 0x70},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.palette);
        // The palette is chosen at each lookup, so the views already built change colour without
        // being made again.
        TProgram::appPalette = k.palette;
        EXPECT_EQ(k.button, c.button->getColor(1));
        EXPECT_EQ(k.input, c.input->getColor(1));
        EXPECT_EQ(k.background, TProgram::deskTop->last->getColor(1));
    }
    // appPalette is static and would outlive this test's application, so it is put back.
    TProgram::appPalette = apColor;
}

// A dialog whose data record mixes every kind of control.
struct Record {
    // The fields lie at offsets 0, 6, 8 and 10 without padding, 14 bytes in all, which is what
    // lets the test compare the struct with a raw byte array.
    char name[6];
    ushort boxes;
    ushort choice;
    char code[4];
};

// The label, static text and button stand between the data controls on purpose: they must add
// nothing to the record. The dialog is not inserted anywhere, so the caller has to destroy it, and
// the pointers handed out die with it.
TDialog *recordDialog(TInputLine *&name, TCheckBoxes *&boxes, TRadioButtons *&choice,
                      TInputLine *&code)
{
    TDialog *d = new TDialog(TRect(0, 0, 50, 14), "Record");
    name = new TInputLine(TRect(10, 2, 30, 3), 6);
    d->insert(name);
    d->insert(new TLabel(TRect(2, 2, 9, 3), "~N~ame", name));
    boxes =
        new TCheckBoxes(TRect(3, 4, 20, 6), new TSItem("~F~irst", new TSItem("~S~econd", nullptr)));
    d->insert(boxes);
    d->insert(new TStaticText(TRect(22, 4, 40, 5), "no data here"));
    choice =
        new TRadioButtons(TRect(3, 7, 20, 9), new TSItem("~L~ow", new TSItem("~H~igh", nullptr)));
    d->insert(choice);
    d->insert(new TButton(TRect(30, 10, 40, 12), "O~K~", cmOK, bfDefault));
    code = new TInputLine(TRect(22, 7, 30, 8), 4);
    d->insert(code);
    return d;
}

TEST_F(TvTest, DataRecordIsTheControlsDataInInsertionOrder)
{
    TInputLine *name, *code;
    TCheckBoxes *boxes;
    TRadioButtons *choice;
    TDialog *d = recordDialog(name, boxes, choice, code);
    EXPECT_EQ(6 + 2 + 2 + 4, d->dataSize());

    // The numbers are stored low byte first: 0x03 checks both boxes, and 0x01 chooses the second
    // radio button, counted from 0.
    unsigned char rec[14] = {'A', 'b', 'c', 0, 0, 0, 0x03, 0x00, 0x01, 0x00, 'x', 'y', 0, 0};
    d->setData(rec);
    EXPECT_STREQ("Abc", name->data);
    EXPECT_STREQ("xy", code->data);
    Record back;
    d->getData(&back);
    EXPECT_EQ(0, memcmp(rec, &back, sizeof(rec)));

    // Each control answers for its own bytes only.
    unsigned char out[14];
    // The filler shows up in the comparison wherever no control writes its bytes. The zeros after
    // 'Z' would likewise reveal a leftover "bc" from the first record.
    memset(out, 0xEE, sizeof(out));
    unsigned char other[14] = {'Z', 0, 0, 0, 0, 0, 0x02, 0x00, 0x00, 0x00, '9', 0, 0, 0};
    d->setData(other);
    d->getData(out);
    EXPECT_EQ(0, memcmp(other, out, sizeof(out)));
    TObject::destroy(d);
}

TEST_F(TvTest, TabOrderIsInsertionOrder)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 12), "Tab");
    TInputLine *a = new TInputLine(TRect(2, 2, 12, 3), 5);
    TInputLine *b = new TInputLine(TRect(2, 4, 12, 5), 5);
    TInputLine *off = new TInputLine(TRect(2, 6, 12, 7), 5);
    TInputLine *c = new TInputLine(TRect(2, 8, 12, 9), 5);
    d->insert(a);
    d->insert(new TLabel(TRect(14, 2, 20, 3), "~A~", a));
    d->insert(b);
    d->insert(off);
    // A disabled control must be passed over, so Tab goes from b straight to c.
    off->setState(sfDisabled, True);
    d->insert(c);
    // Construction leaves the last inserted control current; selectNext
    // moves to the first.
    EXPECT_EQ(c, d->current);
    d->selectNext(False);
    EXPECT_EQ(a, d->current);

    std::vector<TView *> seen;
    auto record = [&] { seen.push_back(d->current); };
    // The keys and actions are only queued here and are played once run() starts the dialog. From
    // a, Tab reaches b, then c, then wraps round to a; Shift-Tab goes back to c and b. Esc ends
    // the dialog.
    h.key(kbTab).action(record).key(kbTab).action(record).key(kbTab).action(record);
    h.key(kbShiftTab).action(record).key(kbShiftTab).action(record).key(kbEsc);
    EXPECT_EQ(cmCancel, run(d));
    std::vector<TView *> expected = {b, c, a, c, b};
    EXPECT_EQ(expected, seen);
}

// An input line that refuses to be left empty, and counts the questions.
class TRequired : public TInputLine {
  public:
    TRequired(const TRect &r) : TInputLine(r, 10) {}
    Boolean valid(ushort command) override
    {
        // Counted before the command is looked at, so that any question at all shows up,
        // cancelling included.
        asked++;
        // cmValid asks whether the view was constructed properly, not whether it is filled in, so
        // an empty line passes it. On refusal the line selects itself first, which puts the user
        // where the input is missing.
        if (command != cmCancel && command != cmValid && !*data) {
            select();
            return False;
        }
        return True;
    }
    int asked = 0;
};

TEST_F(TvTest, FailingValidKeepsTheDialogOpenWithTheControlFocused)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 12), "Valid");
    TRequired *req = new TRequired(TRect(2, 2, 20, 3));
    TInputLine *other = new TInputLine(TRect(2, 4, 20, 5), 10);
    d->insert(req);
    d->insert(other);
    d->insert(new TButton(TRect(2, 8, 12, 10), "O~K~", cmOK, bfDefault));
    // The button, inserted last, is current at first; one step leads to req and the second to
    // other. The focus thus starts away from the control that will refuse.
    d->selectNext(False);
    d->selectNext(False);
    EXPECT_EQ(other, d->current);
    bool stillOpen = false;
    // Enter presses the default button although other has the focus. The empty req then refuses
    // cmOK and takes the focus, and sfModal still set means that the dialog is still running.
    h.key(kbEnter).action([&] {
        stillOpen = (d->state & sfModal) != 0;
        EXPECT_EQ(req, d->current);
        EXPECT_TRUE(req->state & sfFocused);
    });
    // The letter reaches req only because the refusal moved the focus there; typed into other, it
    // would leave req empty and the second Enter would fail too.
    h.text("x").key(kbEnter);
    EXPECT_EQ(cmOK, run(d));
    EXPECT_TRUE(stillOpen);
}

TEST_F(TvTest, CancelClosesWithoutAskingTheControls)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 12), "Valid");
    TRequired *req = new TRequired(TRect(2, 2, 20, 3));
    d->insert(req);
    int asked = -1;
    h.key(kbEsc);
    // Not done through run(), which destroys the dialog before the counter could be read.
    ushort r = TProgram::deskTop->execView(d);
    asked = req->asked;
    TObject::destroy(d);
    EXPECT_EQ(cmCancel, r);
    EXPECT_EQ(0, asked);
}

TEST_F(TvTest, ViewsBehindAndUnderShadowsDrawOnlyWhereTheyShow)
{
    TDialog *d = new TDialog(TRect(10, 5, 30, 10), "Top");
    TProgram::deskTop->insert(d);
    // Screen rows are desktop rows + 1.
    const int top = 6, left = 10, right = 30, bottom = 11;
    TView *background = TProgram::deskTop->last;
    // Redrawing the background while the dialog covers part of it must leave the dialog's cells
    // and the shadowed ones as they are.
    background->drawView();
    EXPECT_EQ("╔", h.textAt(left, top, 1));
    EXPECT_EQ(0x7F, h.attrAt(left, top));
    // Right shadow: two columns from the second row; bottom shadow from the
    // third column.
    EXPECT_EQ(0x71, h.attrAt(right, top));
    EXPECT_EQ(0x08, h.attrAt(right, top + 1));
    EXPECT_EQ(0x08, h.attrAt(right + 1, bottom - 1));
    EXPECT_EQ(0x71, h.attrAt(right + 2, top + 1));
    EXPECT_EQ(0x71, h.attrAt(left + 1, bottom));
    EXPECT_EQ(0x08, h.attrAt(left + 2, bottom));
    EXPECT_EQ(0x08, h.attrAt(right + 1, bottom));
    // A shadow changes only the attribute; the desktop's character stays.
    EXPECT_EQ("░", h.textAt(right, top + 1, 1));

    // Without its shadow, the cells show the desktop again.
    d->setState(sfShadow, False);
    EXPECT_EQ(0x71, h.attrAt(right, top + 1));
    EXPECT_EQ(0x71, h.attrAt(left + 2, bottom));
    // Hidden, the dialog leaves the desktop pattern.
    d->hide();
    EXPECT_EQ("░", h.textAt(left, top, 1));
}

TEST_F(TvTest, CursorFollowsTheFocusedInputLineAndHidesWhenCovered)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 8), "Cursor");
    TInputLine *in = new TInputLine(TRect(2, 2, 20, 3), 10);
    d->insert(in);
    TProgram::deskTop->insert(d);
    char text[10] = "abc";
    in->setData(text);
    // No event loop runs in this test, so the cursor has to be updated by hand.
    app->resetCursor();
    // Desktop row 0 is screen row 1; the cursor stands after the text.
    EXPECT_EQ(2 + 1 + 3, h.cursorX());
    EXPECT_EQ(1 + 2, h.cursorY());
    EXPECT_EQ(1, h.cursorShape());
    in->setState(sfCursorIns, True);
    EXPECT_EQ(2, h.cursorShape());

    // The window spans desktop columns 4 to 29 and rows 1 to 4, which takes in the cursor at
    // column 6, row 2, so the shape must become 0, hidden.
    TWindow *cover = new TWindow(TRect(4, 1, 30, 5), "Cover", 1);
    TProgram::deskTop->insertBefore(cover, d);
    app->resetCursor();
    EXPECT_EQ(0, h.cursorShape());
}

}  // namespace

namespace {

TEST_F(TvTest, WindowsMoveZoomAndCloseByTheirFrame)
{
    TWindow *w = new TWindow(TRect(10, 5, 40, 15), "Win", 1);
    TProgram::deskTop->insert(w);
    // Screen rows are desktop rows + 1.
    std::vector<TRect> bounds;
    auto record = [&] { bounds.push_back(w->getBounds()); };
    // Drag the title bar two columns right and one row down.
    h.press(20, 6).move(22, 7, mbLeftButton).release(22, 7).action(record);
    // The zoom icon fills the desktop; again restores.
    h.click(12 + 30 - 5 + 1, 7).action(record).click(75, 1).action(record);
    bool closed = false;
    h.action([&] {
        // The close icon of a window that is not modal destroys it.
        TView *before = TProgram::deskTop->first();
        closed = before == w;
    });
    // Once closed, w points to a destroyed window, so only its address is compared. Both halves
    // are needed: w was in front before the click and is not afterwards.
    h.click(12 + 3, 7).action([&] { closed = closed && TProgram::deskTop->first() != w; });
    h.terminate();
    // Plays the whole script queued above; the terminate at its end is what makes run() return.
    app->run();
    ASSERT_EQ(3u, bounds.size());
    EXPECT_EQ(TRect(12, 6, 42, 16), bounds[0]);
    EXPECT_EQ(TRect(0, 0, 80, 23), bounds[1]);
    EXPECT_EQ(TRect(12, 6, 42, 16), bounds[2]);
    EXPECT_TRUE(closed);
}

}  // namespace

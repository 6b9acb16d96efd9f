// TInputField: editing keys in insert and overwrite mode, selection by
// focus and mouse, drawing without scrolling, the data record, and
// streaming of the typed fields.

#define Uses_TKeys
#define Uses_opstream
#define Uses_ipstream
#include <tvision/tv.h>

#include "fields/tinptdec.h"
#include "fields/tinptfld.h"
#include "tests/support/fields_fixture.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The text goes through a zeroed 64-byte buffer because setData takes a record of the field's
// length and does not stop at a terminator. The buffer must therefore be at least as long as the
// field; the fields here take up to 10 bytes. setData also selects the whole text and puts the
// cursor behind it.
void setText(TInputField *f, const char *text)
{
    char buf[64] = {};
    std::strncpy(buf, text, sizeof buf - 1);
    f->setData(buf);
}

using FieldEdit = FieldsTest;

// Each case gets a new field and dialog, so neither overwrite mode nor a selection carries over.
// The keys are only queued at first; run() plays them.
TEST_F(FieldEdit, KeysEditTheText)
{
    // aMaxLen counts the terminating null, so a field of 4 holds three characters. cursor is the
    // expected position after the last key.
    struct Case {
        const char *what;
        int aMaxLen;
        const char *initial;
        std::vector<ushort> keys;
        const char *text;
        int cursor;
    };
    // With the text set, a case starts with everything selected and the cursor at the end. For
    // Ctrl+S, Ctrl+S, Ctrl+D, x on "abc" the cursor goes 3, 2, 1, 2, and x goes in there: "abxc",
    // cursor 3. Ctrl+H on the same start removes only the "c", whereas Del removes the whole
    // selection.
    const Case cases[] = {
        {"typing replaces the selection the focus made", 10, "abc", {'x'}, "x", 1},
        {"a full field drops further characters", 4, "", {'1', '2', '3', '4'}, "123", 3},
        {"insert mode inserts at the cursor", 10, "abc", {kbHome, kbRight, 'x'}, "axbc", 2},
        {"overwrite replaces the character under the cursor",
         10,
         "abc",
         {kbHome, kbIns, 'X'},
         "Xbc",
         1},
        {"overwrite at the end appends", 10, "ab", {kbIns, 'c'}, "abc", 3},
        {"overwrite keeps the selection's text", 10, "abc", {kbIns, 'd'}, "abcd", 4},
        {"overwrite in a full field replaces", 4, "abc", {kbHome, kbIns, 'z'}, "zbc", 1},
        {"Backspace removes the character before the cursor", 10, "abc", {kbLeft, kbBack}, "ac", 1},
        {"Backspace at the start changes nothing", 10, "abc", {kbHome, kbBack}, "abc", 0},
        {"Del removes the selection", 10, "abc", {kbDel}, "", 0},
        {"Del removes the character under the cursor", 10, "abc", {kbHome, kbDel}, "bc", 0},
        {"Del at the end changes nothing", 10, "abc", {kbEnd, kbDel}, "abc", 3},
        {"Ctrl+Y empties the field", 10, "abc", {kbHome, kbRight, kbCtrlY}, "", 0},
        {"Ctrl+S and Ctrl+D move like the arrows",
         10,
         "abc",
         {kbCtrlS, kbCtrlS, kbCtrlD, 'x'},
         "abxc",
         3},
        {"Ctrl+H is Backspace", 10, "abc", {kbCtrlH}, "ab", 2},
        {"Right stops at the end", 10, "ab", {kbRight, kbRight}, "ab", 2},
        {"Left stops at the start", 10, "ab", {kbHome, kbLeft}, "ab", 0},
        {"End after Home", 10, "abc", {kbHome, kbEnd}, "abc", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TInputField *f = new TInputField(TRect(2, 2, 14, 3), c.aMaxLen);
        setText(f, c.initial);
        for (ushort k : c.keys)
            h.key(k);
        // Queued between the keys and the Esc, so the check reads the field while its dialog is
        // still open. Both selection ends must be 0, not merely equal: editing and cursor keys
        // reset them instead of leaving an empty selection at the cursor.
        h.action([&] {
            EXPECT_STREQ(c.text, f->data);
            EXPECT_EQ(c.cursor, f->curPos);
            EXPECT_EQ(0, f->selStart);
            EXPECT_EQ(0, f->selEnd);
        });
        h.key(kbEsc);
        run(host(f));
    }
}

// A field starts in insert mode; sfCursorIns set means overwrite, so the first Ins sets it and the
// second clears it.
TEST_F(FieldEdit, InsTogglesOverwriteMode)
{
    TInputField *f = new TInputField(TRect(2, 2, 14, 3), 10);
    h.key(kbIns).action([&] { EXPECT_TRUE(f->state & sfCursorIns); });
    h.key(kbIns).action([&] { EXPECT_FALSE(f->state & sfCursorIns); });
    h.key(kbEsc);
    run(host(f));
}

// The events are handed straight to the field, since through the queue the dialog would act on
// them too: Esc would close it and Tab would move on. A view that uses an event clears it, so what
// still being evKeyDown shows that the field passed the key on.
TEST_F(FieldEdit, LeavesDialogKeysToTheDialog)
{
    TInputField *f = new TInputField(TRect(2, 2, 14, 3), 10);
    setText(f, "abc");
    h.action([&] {
        for (ushort k : {kbTab, kbShiftTab, kbEnter, kbEsc, kbUp, kbDown, kbF1, kbAltX}) {
            SCOPED_TRACE(k);
            TEvent ev = keyEvent(k);
            f->handleEvent(ev);
            EXPECT_EQ(evKeyDown, ev.what);
            EXPECT_STREQ("abc", f->data);
        }
    });
    h.key(kbEsc);
    run(host(f));
}

TEST_F(FieldEdit, FocusSelectsAllAndLeavingClearsTheSelection)
{
    TInputField *first = new TInputField(TRect(2, 2, 14, 3), 10);
    TInputField *second = new TInputField(TRect(2, 3, 14, 4), 10);
    setText(first, "abc");
    setText(second, "de");
    TDialog *d = new TDialog(TRect(0, 0, 40, 10), "Host");
    d->insert(first);
    d->insert(second);
    // Puts the focus on the first field, which the check before any key relies on.
    d->selectNext(False);
    h.action([&] {
        EXPECT_EQ(0, first->selStart);
        EXPECT_EQ(3, first->selEnd);
        EXPECT_EQ(3, first->curPos);
    });
    // Leaving takes the cursor back to 0 as well as dropping the selection; the field entered is
    // selected to its end, 2 for "de".
    h.key(kbTab).action([&] {
        EXPECT_EQ(0, first->selEnd);
        EXPECT_EQ(0, first->curPos);
        EXPECT_EQ(2, second->selEnd);
        EXPECT_EQ(2, second->curPos);
    });
    h.key(kbEsc);
    run(d);
}

TEST_F(FieldEdit, ShowsTheTextFromColumnOneWithoutScrolling)
{
    // 4 columns wide: column 0 blank, then three characters, whatever the
    // cursor does.
    TInputField *f = new TInputField(TRect(2, 2, 6, 3), 10);
    // The cursor position counts characters of the text, not columns, so it reaches 7 although
    // only three characters show.
    h.text("abcdefg").action([&] {
        EXPECT_EQ(" abc", shown(f));
        EXPECT_EQ(7, f->curPos);
    });
    // Position 0 is drawn at column 1, behind the blank.
    h.key(kbHome).action([&] {
        EXPECT_EQ(" abc", shown(f));
        TPoint o = f->makeGlobal(TPoint{0, 0});
        EXPECT_EQ(o.x + 1, h.cursorX());
        EXPECT_EQ(o.y, h.cursorY());
    });
    h.key(kbEsc);
    run(host(f));
}

TEST_F(FieldEdit, ColoursTheSelection)
{
    TInputField *f = new TInputField(TRect(2, 2, 10, 3), 10);
    setText(f, "ab");
    h.action([&] {
        TPoint o = f->makeGlobal(TPoint{0, 0});
        ushort normal = f->getColor(2), selected = f->getColor(3);
        // If both colours were equal, the checks below could not tell selected cells from others.
        ASSERT_NE(normal, selected);
        EXPECT_EQ(normal, h.attrAt(o.x, o.y));
        EXPECT_EQ(selected, h.attrAt(o.x + 1, o.y));
        EXPECT_EQ(selected, h.attrAt(o.x + 2, o.y));
        EXPECT_EQ(normal, h.attrAt(o.x + 3, o.y));
    });
    // End drops the selection, so the "a" in column 1 returns to the normal colour.
    h.key(kbEnd).action([&] {
        TPoint o = f->makeGlobal(TPoint{0, 0});
        EXPECT_EQ(f->getColor(2), h.attrAt(o.x + 1, o.y));
    });
    h.key(kbEsc);
    run(host(f));
}

// A column maps to the position one less, kept between 0 and the text length: column 3 gives 2,
// column 9 gives 8 and is cut to 4. Dragging from 5 to 2 goes from position 4 to 1; the selection
// is stored in ascending order, 1 to 4, while the cursor stays at the dragged end, 1.
TEST_F(FieldEdit, MousePutsTheCursorAndSelects)
{
    struct Case {
        const char *what;
        int fromColumn, toColumn;
        int cursor, selStart, selEnd;
    };
    const Case cases[] = {
        {"column 0 is before the first character", 0, 0, 0, 0, 0},
        {"column 1 is before the first character", 1, 1, 0, 0, 0},
        {"column 3 is before the third character", 3, 3, 2, 2, 2},
        {"beyond the text is its end", 9, 9, 4, 4, 4},
        {"dragging selects", 1, 4, 3, 0, 3},
        {"dragging backwards selects", 5, 2, 1, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TInputField *f = new TInputField(TRect(2, 2, 14, 3), 10);
        setText(f, "abcd");
        TDialog *d = host(f);
        // The mouse needs screen positions, so the events are queued from inside an action, when
        // the dialog is up. The inner action runs after this one has returned and must not use the
        // local o.
        h.action([&] {
            TPoint o = f->makeGlobal(TPoint{0, 0});
            h.press(o.x + c.fromColumn, o.y).move(o.x + c.toColumn, o.y, mbLeftButton);
            h.release(o.x + c.toColumn, o.y).action([&] {
                EXPECT_EQ(c.cursor, f->curPos);
                EXPECT_EQ(c.selStart, f->selStart);
                EXPECT_EQ(c.selEnd, f->selEnd);
            });
            h.key(kbEsc);
        });
        run(d);
    }
}

TEST_F(FieldEdit, DoubleClickSelectsAll)
{
    TInputField *f = new TInputField(TRect(2, 2, 14, 3), 10);
    setText(f, "abcd");
    TDialog *d = host(f);
    // Home first drops the selection made by the focus; otherwise the checks would pass even if
    // the clicks did nothing.
    h.key(kbHome).action([&] {
        TPoint o = f->makeGlobal(TPoint{0, 0});
        h.click(o.x + 2, o.y).click(o.x + 2, o.y).action([&] {
            EXPECT_EQ(0, f->selStart);
            EXPECT_EQ(4, f->selEnd);
            EXPECT_EQ(4, f->curPos);
        });
        h.key(kbEsc);
    });
    run(d);
}

// The record is as long as the field with its terminator: 4 bytes for three characters.
TEST(FieldData, ExchangesTheWholeBufferAndCutsWhatDoesNotFit)
{
    TInputField f(TRect(0, 0, 10, 1), 4);
    EXPECT_EQ(4, f.dataSize());

    // Ten characters without a terminator: only three fit.
    char in[10];
    std::memset(in, 'x', sizeof in);
    f.setData(in);
    EXPECT_STREQ("xxx", f.data);
    EXPECT_EQ(0, f.selStart);
    EXPECT_EQ(3, f.selEnd);
    EXPECT_EQ(3, f.curPos);

    // Two bytes longer than the record and filled with a marker, so a write past the fourth byte
    // shows in out[4]. The comparison over 4 bytes includes the terminator.
    unsigned char out[6];
    std::memset(out, 0xEE, sizeof out);
    f.getData(out);
    EXPECT_EQ(0, std::memcmp(out, "xxx", 4));
    EXPECT_EQ(0xEE, out[4]);
}

// Writes field to an object stream and reads it back as a new object.
template <class Field> Field *roundTrip(Field *field)
{
    // One buffer serves both streams; reading starts at its beginning, apart from the write
    // position. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value. The caller must test the result for null and destroy it.
    std::stringbuf buf;
    opstream os(&buf);
    os << field;
    EXPECT_TRUE(os.good());
    ipstream is(&buf);
    Field *back = nullptr;
    is >> back;
    EXPECT_TRUE(is.good());
    return back;
}

void expectSameField(TInputField &a, TInputField &b)
{
    EXPECT_STREQ(a.data, b.data);
    EXPECT_EQ(a.maxLen, b.maxLen);
    EXPECT_EQ(a.curPos, b.curPos);
    EXPECT_EQ(a.selStart, b.selStart);
    EXPECT_EQ(a.selEnd, b.selEnd);
    EXPECT_EQ(a.options, b.options);
    EXPECT_EQ(a.helpCtx, b.helpCtx);
    EXPECT_EQ(a.origin, b.origin);
    EXPECT_EQ(a.size, b.size);
    // Checked on the copy alone: a field read back must show its cursor.
    EXPECT_TRUE(b.state & sfCursorVis);
}

TEST(FieldStream, TypedFieldsReadBackAsWritten)
{
    TInputNum num(TRect(3, 4, 9, 5), 5, -20, 760);
    num.options &= ~ofZeroAsBlank;
    num.helpCtx = 155;
    // The positions differ from each other and lie within the three characters, so a swapped or
    // lost value shows and none is cut to the text length.
    std::strcpy(num.data, "123");
    num.curPos = 2;
    num.selStart = 1;
    num.selEnd = 3;
    TInputNum *numBack = roundTrip(&num);
    ASSERT_NE(nullptr, numBack);
    expectSameField(num, *numBack);
    EXPECT_EQ(-20, numBack->min);
    EXPECT_EQ(760, numBack->max);
    EXPECT_FALSE(numBack->options & ofZeroAsBlank);
    TObject::destroy(numBack);

    TInputYN yn(TRect(1, 1, 5, 2));
    std::strcpy(yn.data, "Y");
    TInputYN *ynBack = roundTrip(&yn);
    ASSERT_NE(nullptr, ynBack);
    expectSameField(yn, *ynBack);
    TObject::destroy(ynBack);

    TInputFixed fixed(TRect(0, 0, 8, 1), 7, 0, 9998, 2);
    std::strcpy(fixed.data, "12.34");
    TInputFixed *fixedBack = roundTrip(&fixed);
    ASSERT_NE(nullptr, fixedBack);
    expectSameField(fixed, *fixedBack);
    EXPECT_EQ(0, fixedBack->min);
    EXPECT_EQ(9998, fixedBack->max);
    EXPECT_EQ(2, fixedBack->dec);
    TObject::destroy(fixedBack);
}

// After the round trip the cursor 40 and selection end 30 become 2, the length of "12", and the
// start -3 becomes 0. The original keeps its bad values, so expectSameField would not fit here.
TEST(FieldStream, PositionsBeyondTheTextAreKeptWithinIt)
{
    TInputNum num(TRect(0, 0, 6, 1), 5, 0, 9999);
    std::strcpy(num.data, "12");
    num.curPos = 40;
    num.selStart = -3;
    num.selEnd = 30;
    TInputNum *back = roundTrip(&num);
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("12", back->data);
    EXPECT_EQ(2, back->curPos);
    EXPECT_EQ(0, back->selStart);
    EXPECT_EQ(2, back->selEnd);
    TObject::destroy(back);
}

}  // namespace

// The typed fields: how TInputNum, TInputYN and TInputFixed read and show
// their values, zero-as-blank, letters left to the dialog, and the range
// message when the user leaves a field or closes the dialog.

#define Uses_TKeys
#include <tvision/tv.h>

#include "fields/tinptdec.h"
#include "tests/support/fields_fixture.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Reads a field through getData into a 32-bit integer. The start value matches no expected result,
// so a getData that stores nothing fails the comparison instead of passing by luck.
std::int32_t value(TView &field)
{
    std::int32_t v = -12345;
    field.getData(&v);
    return v;
}

using TypedField = FieldsTest;

TEST(NumberField, ReadsItsTextAsAWholeNumber)
{
    struct Case {
        const char *text;
        std::int32_t value;
    };
    // Reading skips leading blanks, takes one sign and stops at the first character that is no
    // digit: 12-3 gives 12. A text without digits counts as 0, and a number beyond 32 bits is held
    // at the nearest limit instead of wrapping round.
    const Case cases[] = {
        {"", 0},
        {"12", 12},
        {"  7", 7},
        {"12-3", 12},
        {"-5", -5},
        {"+4", 4},
        {"-", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The range 0 to 100 has no influence on reading: -5 and INT32_MAX come back as they are.
        // The range is checked when the field is left or the dialog is closed.
        TInputNum f(TRect(0, 0, 14, 1), 14, 0, 100);
        std::strcpy(f.data, c.text);
        EXPECT_EQ(4, f.dataSize());
        EXPECT_EQ(c.value, value(f));
    }
}

TEST(NumberField, SetsItsTextFromTheValue)
{
    struct Case {
        const char *what;
        bool zeroAsBlank;
        int aMaxLen;
        std::int32_t value;
        const char *text;
    };
    // aMaxLen counts the terminating zero, so 3 leaves room for two characters. The text is cut on
    // the right, not refused: 12345 becomes 12, which is then a different number.
    const Case cases[] = {
        {"zero as blank", true, 5, 0, ""},
        {"zero shown", false, 5, 0, "0"},
        {"a number", true, 5, 42, "42"},
        {"a negative number", true, 5, -7, "-7"},
        {"too long for the field: cut", true, 3, 12345, "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TInputNum f(TRect(0, 0, 8, 1), c.aMaxLen, -100, 100000);
        // A new number field shows zero as blank; the option has to be cleared to get a visible 0.
        EXPECT_TRUE(f.options & ofZeroAsBlank);
        if (!c.zeroAsBlank)
            f.options &= ~ofZeroAsBlank;
        std::int32_t v = c.value;
        f.setData(&v);
        EXPECT_STREQ(c.text, f.data);
        EXPECT_EQ(int(std::strlen(c.text)), f.selEnd);
    }
}

TEST_F(TypedField, ZeroAsBlankShowsZeroAsAnEmptyField)
{
    TInputNum *blank = new TInputNum(TRect(2, 2, 8, 3), 4, 0, 760);
    TInputNum *zero = new TInputNum(TRect(2, 3, 8, 4), 4, 0, 760);
    zero->options &= ~ofZeroAsBlank;
    TDialog *d = host(blank);
    d->insert(zero);
    std::int32_t v = 0;
    blank->setData(&v);
    zero->setData(&v);
    // The action is only queued here and runs while the dialog is open. Both fields are 6 columns
    // wide: one column of margin, then the text, then blanks.
    h.action([&] {
        EXPECT_EQ("      ", shown(blank));
        EXPECT_EQ(" 0    ", shown(zero));
    });
    h.key(kbEsc);
    run(d);
}

TEST_F(TypedField, TextWorthZeroVanishesAtTheNextRedraw)
{
    struct Case {
        bool zeroAsBlank;
        const char *typed;
        const char *text;
    };
    // The field is redrawn between two keys, and with ofZeroAsBlank a text worth 0 is dropped
    // then. So 05 loses its 0 before the 5 arrives, and -3 loses its sign and ends as 3. 10 and 5-
    // stay, as they are worth 10 and 5.
    const Case cases[] = {
        {true, "0", ""},    {true, "00", ""},  {true, "-", ""},
        {true, "05", "5"},  {true, "-3", "3"}, {true, "10", "10"},
        {true, "5-", "5-"}, {false, "0", "0"}, {false, "-3", "-3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TInputNum *f = new TInputNum(TRect(2, 2, 10, 3), 6, -999, 9999);
        if (!c.zeroAsBlank)
            f->options &= ~ofZeroAsBlank;
        h.text(c.typed).action([&] {
            EXPECT_STREQ(c.text, f->data);
            EXPECT_EQ(int(std::strlen(c.text)), f->curPos);
        });
        h.key(kbEsc);
        run(host(f));
    }
}

TEST_F(TypedField, LettersAreLeftToTheDialog)
{
    const std::vector<std::function<TInputField *()>> fields = {
        [] { return new TInputNum(TRect(2, 2, 10, 3), 6, 0, 9999); },
        [] { return new TInputFixed(TRect(2, 2, 10, 3), 6, 0, 9999, 2); },
    };
    for (const auto &make : fields) {
        TInputField *f = make();
        h.text("12").action([&] {
            for (ushort k : {ushort('a'), ushort('Z')}) {
                TEvent ev = keyEvent(k);
                f->handleEvent(ev);
                // A field that used the key would have called clearEvent, which sets what to
                // evNothing. The unchanged evKeyDown lets the event travel on to the other views.
                EXPECT_EQ(evKeyDown, ev.what);
            }
            EXPECT_STREQ("12", f->data);
        });
        // The OK button takes its hot key letter when the field does not.
        h.key('k');
        EXPECT_EQ(cmOK, run(host(f)));
    }
}

TEST_F(TypedField, LeavingOutOfRangeShowsTheRangeAndKeepsTheFocus)
{
    struct Case {
        const char *what;
        std::function<TInputField *()> make;
        const char *typed;
        ushort key;
        const char *message;  // 0: the field may be left
        const char *textAfter;
    };
    // Gives a maker for a number field. The inner lambda copies lo, hi and zeroAsBlank, because it
    // is called after num has returned.
    auto num = [](long lo, long hi, bool zeroAsBlank) {
        return [=] {
            TInputNum *f = new TInputNum(TRect(2, 2, 10, 3), 5, lo, hi);
            if (!zeroAsBlank)
                f->options &= ~ofZeroAsBlank;
            return static_cast<TInputField *>(f);
        };
    };
    // The check goes by what the text is worth, not by its look: 12-3 counts as 12 and may stay,
    // an empty field counts as 0 and fails where the minimum is 1. The limits of the fixed field
    // are scaled units: 100 is worth 10000, above 9998, and the message shows the limits with
    // their decimals.
    const Case cases[] = {
        {"empty counts as 0", num(1, 50, true), "", kbTab, "Number must be from 1 to 50.", ""},
        {"above the maximum", num(0, 760, true), "761", kbTab, "Number must be from 0 to 760.",
         "761"},
        {"the maximum passes", num(0, 760, true), "760", kbTab, nullptr, "760"},
        {"digits up to the first other character", num(0, 760, true), "12-3", kbTab, nullptr,
         "12-3"},
        {"below the minimum, by Enter", num(-5, 5, false), "-6", kbEnter,
         "Number must be from -5 to 5.", "-6"},
        {"empty becomes 0 where 0 is shown", num(1, 50, false), "", kbTab,
         "Number must be from 1 to 50.", "0"},
        {"fixed point in its own units",
         [] {
             return static_cast<TInputField *>(new TInputFixed(TRect(2, 2, 10, 3), 7, 0, 9998, 2));
         },
         "100", kbTab, "Number must be from 0.00 to 99.98.", "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TInputField *f = c.make();
        TDialog *d = host(f);
        h.key(kbCtrlY).text(c.typed).key(c.key);
        if (c.message) {
            h.action([&] {
                EXPECT_TRUE(onScreen(c.message)) << h.screenText();
                EXPECT_TRUE(onScreen("Error"));
            });
            // Enter closes the message. The field still has the focus and its whole text is
            // selected, so a new number can be typed over the wrong one.
            h.key(kbEnter).action([&] {
                EXPECT_FALSE(onScreen(c.message));
                EXPECT_EQ(f, d->current);
                EXPECT_STREQ(c.textAfter, f->data);
                EXPECT_EQ(0, f->selStart);
                EXPECT_EQ(int(std::strlen(c.textAfter)), f->selEnd);
            });
        } else {
            h.action([&] {
                EXPECT_FALSE(onScreen("Number must be")) << h.screenText();
                EXPECT_NE(f, d->current);
                EXPECT_STREQ(c.textAfter, f->data);
            });
        }
        // Esc works even with the field still out of range: cancelling is not held up by the range
        // check.
        h.key(kbEsc);
        EXPECT_EQ(cmCancel, run(d));
    }
}

TEST_F(TypedField, OkIsRefusedWhileAFieldIsOutOfRange)
{
    TInputNum *f = new TInputNum(TRect(2, 2, 10, 3), 5, 0, 760);
    TDialog *d = host(f);
    h.text("761").key(kbAltK).action(
        [&] { EXPECT_TRUE(onScreen("Number must be from 0 to 760.")); });
    h.key(kbEnter).action([&] { EXPECT_EQ(f, d->current); });
    // The 76 replaces the selected 761. If it were added at the end, the value would stay above
    // 760 and OK would be refused again.
    h.text("76").key(kbAltK);
    EXPECT_EQ(cmOK, run(d));
}

TEST_F(TypedField, YesNoFieldTakesLettersAndSpace)
{
    struct Case {
        Boolean initial;
        ushort key;
        const char *text;
        Boolean value;
    };
    // Y and T set yes, N and F set no, in capitals or small letters, and the space bar turns the
    // value over. Del and Ctrl-Y give N, not an empty field. Backspace and x change nothing.
    const Case cases[] = {
        {False, 'y', "Y", True},     {False, 'Y', "Y", True},   {False, 't', "Y", True},
        {False, 'T', "Y", True},     {True, 'n', "N", False},   {True, 'N', "N", False},
        {True, 'f', "N", False},     {True, 'F', "N", False},   {False, ' ', "Y", True},
        {True, ' ', "N", False},     {True, 'x', "Y", True},    {True, kbDel, "N", False},
        {True, kbCtrlY, "N", False}, {True, kbBack, "Y", True},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.initial << " key " << c.key);
        TInputYN *f = new TInputYN(TRect(2, 2, 6, 3));
        EXPECT_EQ(2, f->dataSize());
        Boolean v = c.initial;
        f->setData(&v);
        h.key(c.key).action([&] {
            std::string shownText = std::string(" ") + c.text + "  ";
            EXPECT_EQ(shownText, shown(f));
            EXPECT_STREQ(c.text, f->data);
            Boolean read = 7;
            f->getData(&read);
            EXPECT_EQ(c.value, read);
            EXPECT_EQ(0, f->curPos);
            EXPECT_EQ(f->selStart, f->selEnd);
        });
        h.key(kbEsc);
        run(host(f));
    }
}

// Reading looks for a capital Y. A typed y still works because the key handler stores the capital;
// text put into data by other means has to have the capital already.
TEST(YesNoField, OnlyATextStartingWithYReadsAsYes)
{
    struct Case {
        const char *text;
        Boolean value;
    };
    for (const Case &c :
         {Case{"Y", True}, Case{"N", False}, Case{"y", False}, Case{"", False}, Case{"x", False}}) {
        SCOPED_TRACE(c.text);
        TInputYN f(TRect(0, 0, 4, 1));
        std::strcpy(f.data, c.text);
        Boolean v = 7;
        f.getData(&v);
        EXPECT_EQ(c.value, v);
    }
}

TEST(FixedField, ReadsTextInScaledUnits)
{
    struct Case {
        int dec;
        const char *text;
        std::int32_t value;
    };
    // The text is scaled by 10 to the power of dec and cut, not rounded: 12.345 with 2 decimals
    // gives 1234. A second point ends the number, so 1.2.3 gives 120. The result can be one unit
    // nearer to zero than the text, as with 12.35 and -0.25.
    const Case cases[] = {
        {2, "12.3", 1230},  {2, "12.345", 1234}, {2, ".5", 50},    {2, "7", 700},
        {2, "12.35", 1234}, {2, "", 0},          {2, " 3.1", 310}, {1, "2.5", 25},
        {0, "7.9", 7},      {2, "1.2.3", 120},   {1, "-2.5", -25}, {2, "-0.25", -24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " with " << c.dec << " decimals");
        TInputFixed f(TRect(0, 0, 12, 1), 12, -100000, 100000, c.dec);
        std::strcpy(f.data, c.text);
        EXPECT_EQ(4, f.dataSize());
        EXPECT_EQ(c.value, value(f));
    }
}

TEST(FixedField, WritesScaledValuesAsText)
{
    struct Case {
        long value;
        int dec;
        const char *text;
    };
    // Zeros are put in front until a digit stands before the point: 5 with 2 decimals is 0.05.
    // With 0 decimals the point stays, and 40 decimals are treated as 9, so the text cannot grow
    // with dec without limit.
    const Case cases[] = {
        {5, 2, "0.05"},         {1234, 2, "12.34"},
        {7, 0, "7."},           {0, 2, "0.00"},
        {123, 1, "12.3"},       {-5, 2, "-0.05"},
        {-1234, 2, "-12.34"},   {INT32_MAX, 9, "2.147483647"},
        {5, 40, "0.000000005"},
    };
    TInputFixed f(TRect(0, 0, 12, 1), 12, 0, 0, 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        char buf[TInputFixed::ldtoaSize];
        EXPECT_STREQ(c.text, f.ldtoa(buf, c.value, c.dec));
    }
}

TEST(FixedField, SetDataShowsTheValueAndReadsItBack)
{
    struct Case {
        int aMaxLen;
        std::int32_t value;
        const char *text;
        std::int32_t readBack;
    };
    // A value need not survive the round trip: 3 is shown as 0.03 and read as 2. 123456 would be
    // 1234.56, but four characters leave 1234 without point and decimals, which reads as 123400.
    const Case cases[] = {
        {8, 3, "0.03", 2},
        {8, 1234, "12.34", 1234},
        {8, -1234, "-12.34", -1234},
        {5, 123456, "1234", 123400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TInputFixed f(TRect(0, 0, 10, 1), c.aMaxLen, -100000, 1000000, 2);
        std::int32_t v = c.value;
        f.setData(&v);
        EXPECT_STREQ(c.text, f.data);
        EXPECT_EQ(c.readBack, value(f));
    }
}

}  // namespace

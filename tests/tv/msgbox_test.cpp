// Message boxes: titles, the text's place, the buttons' places and the
// commands they return, Esc and the close icon.

#include "tv_fixture.h"

#include <string>
#include <vector>

namespace {

struct Box {
    ushort options;
    const char *title;
    std::string buttonRow;  // screen row 13 from column 20, 40 cells
};

TEST_F(TvTest, MessageBoxTitlesAndButtons)
{
    const Box boxes[] = {
        // One button at column 15, two at 9 and 21, three at 3, 15 and 27.
        {mfWarning | mfOKButton, "Warning", "║                  OK   ▄              ║"},
        {mfError | mfOKButton, "Error", "║                  OK   ▄              ║"},
        {mfInformation | mfOKButton | mfCancelButton, "Information",
         "║            OK   ▄    Cancel ▄        ║"},
        {mfConfirmation | mfYesButton | mfNoButton | mfCancelButton, "Confirm",
         "║     Yes   ▄      No   ▄    Cancel ▄  ║"},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.title);
        std::string top, row;
        h.action([&] {
            top = h.textAt(20, 7, 40);
            row = h.textAt(20, 13, 40);
        });
        h.key(kbEsc);
        EXPECT_EQ(cmCancel, messageBox("Text", b.options));
        // 40 x 9, placed by the desktop's size but on the screen: column 20,
        // row 7.
        std::string title = std::string(" ") + b.title + " ";
        EXPECT_NE(std::string::npos, top.find(title)) << top;
        EXPECT_EQ("╔", top.substr(0, 3));
        EXPECT_EQ(b.buttonRow, row);
    }
}

TEST_F(TvTest, MessageBoxReturnsTheCommandOfTheButtonPressed)
{
    struct Case {
        const char *what;
        ushort options;
        std::vector<ushort> keys;
        ushort result;
    };
    const ushort yesNo = mfConfirmation | mfYesButton | mfNoButton;
    const Case cases[] = {
        {"Enter presses the first button", yesNo, {kbEnter}, cmYes},
        {"Tab then Enter presses the second", yesNo, {kbTab, kbEnter}, cmNo},
        {"hot key N", yesNo, {'n'}, cmNo},
        {"hot key Y after Tab", yesNo, {kbTab, 'y'}, cmYes},
        {"Esc without a Cancel button", yesNo, {kbEsc}, cmCancel},
        {"OK by Space", mfError | mfOKButton, {' '}, cmOK},
        {"Cancel has no hot key", mfOKCancel, {'c', kbEnter}, cmOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (ushort k : c.keys)
            h.key(k);
        EXPECT_EQ(c.result, messageBox("Question?", c.options));
        EXPECT_EQ(0, h.pending());
    }
}

TEST_F(TvTest, MessageBoxTextIsWrappedAndCentredInsideTheBox)
{
    std::vector<std::string> rows;
    h.action([&] {
        for (int y = 9; y < 13; y++)
            rows.push_back(h.textAt(23, y, 35));
    });
    h.key(kbEnter);
    messageBox("\x03"
               "Centred line\nThis text is long enough to be wrapped here.",
               mfInformation | mfOKButton);
    std::vector<std::string> expected = {
        "           Centred line            ",
        "This text is long enough to be     ",
        "wrapped here.                      ",
        "                                   ",
    };
    EXPECT_EQ(expected, rows);
}

TEST_F(TvTest, MessageBoxFormatsItsText)
{
    std::string row;
    h.action([&] { row = h.textAt(23, 9, 20); }).key(kbEnter);
    messageBox(mfError | mfOKButton, "Help Context = %d", 17);
    EXPECT_EQ("Help Context = 17   ", row);
}

TEST_F(TvTest, MessageBoxClosedByItsCloseIcon)
{
    // The close icon is at columns 2 to 4 of the frame's top row.
    h.click(23, 7);
    EXPECT_EQ(cmCancel, messageBox("Text", mfConfirmation | mfYesButton | mfNoButton));
    EXPECT_EQ(0, h.pending());
}

TEST_F(TvTest, InputBoxReturnsTheTextOnOK)
{
    char s[10] = "old";
    // The 60 x 8 box at (10, 7): the line starts at column 4 + the length
    // of the label as written ("~N~ame", 6), its text one column further.
    h.action([this] {
        EXPECT_EQ(" old", h.textAt(20, 9, 4));
        EXPECT_EQ(0x1F, h.attrAt(20, 9));
        EXPECT_EQ(0x7E, h.attrAt(13, 9));
    });
    h.text("new").key(kbEnter);
    EXPECT_EQ(cmOK, inputBox("Name", "~N~ame", s, sizeof(s)));
    EXPECT_STREQ("new", s);
    h.text("other").key(kbEsc);
    EXPECT_EQ(cmCancel, inputBox("Name", "~N~ame", s, sizeof(s)));
    EXPECT_STREQ("new", s);
}

}  // namespace

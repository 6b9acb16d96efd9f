// The look of a dialog on the desktop, cell for cell: a golden screen of
// characters and the resolved colours of a few cells of each kind.

#include "tv_fixture.h"

#include <memory>
#include <string>

namespace {

// A dialog with one control of each kind, centred on the desktop, focus on
// its input line.
TDialog *setupDialog()
{
    // Every control's rectangle is relative to the dialog. Centred on the 80 x 23 desktop that
    // starts at screen row 1, the 44 x 14 box lands at column (80 - 44) / 2 = 18 and row 1 + (23 -
    // 14) / 2 = 5, so dialog cell (x, y) is screen cell (18 + x, 5 + y).
    TDialog *d = new TDialog(TRect(0, 0, 44, 14), "Radio setup");
    d->options |= ofCentered;
    TInputLine *name = new TInputLine(TRect(13, 2, 30, 3), 20);
    d->insert(name);
    d->insert(new TLabel(TRect(2, 2, 12, 3), "~C~omment", name));
    // The cluster is two rows high, so its four items fill two columns: COM1 and COM2, then COM3
    // and COM4.
    TRadioButtons *port = new TRadioButtons(
        TRect(3, 5, 22, 7),
        new TSItem("COM~1~",
                   new TSItem("COM~2~", new TSItem("COM~3~", new TSItem("COM~4~", nullptr)))));
    d->insert(port);
    d->insert(new TLabel(TRect(2, 4, 8, 5), "~P~ort", port));
    d->insert(new TCheckBoxes(TRect(24, 5, 41, 7),
                              new TSItem("~T~est mode", new TSItem("~B~eep", nullptr))));
    d->insert(new TStaticText(TRect(3, 8, 41, 9), "\x03"
                                                  "Changes apply at once."));
    d->insert(new TButton(TRect(9, 10, 19, 12), "O~K~", cmOK, bfDefault));
    d->insert(new TButton(TRect(23, 10, 33, 12), "Cancel", cmCancel, bfNormal));
    // Inserting leaves the last selectable view, the Cancel button, current. One step on wraps
    // round to the input line, which lights its label and selects its text.
    d->selectNext(False);
    // The record follows the order of insertion: 20 bytes for the input line, then two bytes each
    // for the radio buttons and the check boxes. Labels, static text and buttons take none.
    // Reordering the inserts moves these offsets.
    unsigned char rec[24] = {'K', 'V', '4', '7', '2', '0'};
    // Radio buttons hold the index of the chosen item, counted from 0.
    rec[20] = 1;  // COM2
    // Check boxes hold a bit mask, one bit an item: 2 is bit 1, the second box.
    rec[22] = 2;  // Beep
    d->setData(rec);
    return d;
}

// The string holds 25 rows of 80 cells, each ended by a newline, the last one too, and trailing
// blanks count. The dialog's shadow changes only colours, so it can't be seen here; the colour
// test below checks it.
const char *const golden =
    R"(                                                                                
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░╔═[■]══════════ Radio setup ═══════════════╗░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║                                          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║  Comment    KV4720                       ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║                                          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║  Port                                    ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║   ( ) COM1  ( ) COM3   [ ] Test mode     ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║   (•) COM2  ( ) COM4   [X] Beep          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║                                          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║          Changes apply at once.          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║                                          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║            OK   ▄      Cancel ▄          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║          ▀▀▀▀▀▀▀▀      ▀▀▀▀▀▀▀▀          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░║                                          ║░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░╚══════════════════════════════════════════╝░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
 Alt-X Exit                                                                     
)";

TEST_F(TvTest, DialogOnTheDesktopMatchesTheGoldenScreen)
{
    // The desktop owns the dialog from here on, so the test doesn't destroy it.
    TProgram::deskTop->insert(setupDialog());
    EXPECT_EQ(golden, h.screenText());
}

TEST_F(TvTest, DialogCellsHaveTheStandardColours)
{
    TProgram::deskTop->insert(setupDialog());
    struct Cell {
        const char *what;
        int x, y;
        uchar attr;
    };
    // Screen coordinates, with the background in the attribute's high digit and the foreground in
    // the low one. The input line starts at column 18 + 13 = 31 with a blank, so its selected text
    // covers 32 to 37. The box ends at column 61 and row 18; its shadow lies two columns right and
    // one row down, so (62, 6) and (20, 19) are its first cells on either side.
    const Cell cells[] = {
        {"desktop", 0, 1, 0x71},
        {"active frame", 18, 5, 0x7F},
        {"frame title", 34, 5, 0x7F},
        {"close icon", 21, 5, 0x7A},
        {"close icon bracket", 20, 5, 0x7F},
        {"lit label", 22, 7, 0x7F},
        {"lit label shortcut", 21, 7, 0x7E},
        {"label", 22, 9, 0x70},
        {"label shortcut", 21, 9, 0x7E},
        {"input line blank", 31, 7, 0x1F},
        {"input line selection", 32, 7, 0x2F},
        {"input line after the text", 40, 7, 0x1F},
        {"radio item", 22, 10, 0x30},
        {"radio shortcut", 29, 10, 0x3E},
        {"static text", 30, 13, 0x70},
        {"default button face", 28, 15, 0x2B},
        {"default button shortcut", 32, 15, 0x2E},
        {"button shadow", 36, 15, 0x70},
        {"normal button face", 43, 15, 0x20},
        {"dialog shadow right", 62, 6, 0x08},
        {"dialog shadow below", 20, 19, 0x08},
        {"status line", 2, 24, 0x74},
        {"status line text", 7, 24, 0x70},
    };
    for (const Cell &c : cells)
        EXPECT_EQ(c.attr, h.attrAt(c.x, c.y)) << c.what;
}

TEST_F(TvTest, MonochromeShowsMarkersAndNoShadows)
{
    // The fixture's application goes first, so that the new one starts on the monochrome screen.
    app.reset();
    THeadless *mono = new THeadless(80, 25, 2);
    app = std::make_unique<TApplication>();
    TProgram::deskTop->insert(setupDialog());
    // The focused control's label is marked, buttons are bracketed.
    EXPECT_EQ("»Comment", mono->textAt(20, 7, 8));
    // The ten cells are the button's whole width. The arrows mark the default button and take the
    // place of its colour.
    EXPECT_EQ("→[  OK  ]←", mono->textAt(27, 15, 10));
    // The glyph would be the same under a shadow; it is the attribute, 0x70 and not 0x08, that
    // shows there is none.
    EXPECT_EQ("░", mono->textAt(62, 6, 1));
    EXPECT_EQ(0x70, mono->attrAt(62, 6));
    // The application must go before the screen it runs on.
    app.reset();
    delete mono;
}

}  // namespace

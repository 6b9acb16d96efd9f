// The printed report: each record's own text, to the space.

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "records/prg_data.h"

namespace {

std::string printed(const featureData &f)
{
    std::ostringstream os;
    f.print(os);
    return os.str();
}

// The record does not hold its own number, so the caller passes the one to print, counted from 1.
std::string printed(const systemData &s, int number)
{
    std::ostringstream os;
    s.print(os, number);
    return os.str();
}

std::string printed(const callData &c, int index)
{
    std::ostringstream os;
    c.print(os, index);
    return os.str();
}

// The default features value is 4, which sets only bit 2. That bit has no printed name, so the
// last line ends after its label.
const char *const DefaultFeatures = "Radio Features\n"
                                    "\n"
                                    "Comments:  \n"
                                    "Drop Out Delay:  4 seconds\n"
                                    "Adaptive Scan Queue Size:  4\n"
                                    "Features: \n";

// Numbers run down the columns: five rows of four cells, so row 1 holds 1, 6, 11 and 16. An unused
// cell keeps its full 14 characters, which holds the columns in place.
const char *const EmptyGrid = " 1.            6.           11.           16.           \n"
                              " 2.            7.           12.           17.           \n"
                              " 3.            8.           13.           18.           \n"
                              " 4.            9.           14.           19.           \n"
                              " 5.           10.           15.           20.           \n";

TEST(PrintedReport, DefaultDataSetPrintsOnlyTheFeatures)
{
    std::ostringstream os;
    featureData().print(os);
    // A default system has base 0 and a default call systemNumber 0, which marks both as not in
    // use. Neither may add even a blank line to the report.
    for (int i = 0; i < SystemCount; ++i)
        systemData().print(os, i + 1);
    for (int i = 0; i < CallCount; ++i)
        callData().print(os, i + 1);
    EXPECT_EQ(os.str(), DefaultFeatures);
}

TEST(PrintedReport, FeaturesWithEverySwitch)
{
    featureData f;
    std::strcpy(f.comments, "North fleet");
    // 7 is the last code of the delay table and prints as 30 seconds.
    f.dropOutDelay = 7;
    f.asqs = 15;
    f.features = 0xFFFF;  // bits other than 0 and 1 print nothing
    EXPECT_EQ(printed(f), "Radio Features\n"
                          "\n"
                          "Comments:  North fleet\n"
                          "Drop Out Delay:  30 seconds\n"
                          "Adaptive Scan Queue Size:  15\n"
                          "Features: Test Mode Connect Tone \n");
}

TEST(PrintedReport, SystemExample)
{
    systemData s;
    s.area = 1;
    s.base = 2;
    s.ricTOT = 0;
    s.dispatchTOT = 3;
    s.options = 1;
    s.inhibit[0] = 10;
    s.inhibit[1] = 20;
    // Entries 1 and 3 stay zero. The list leaves them out and closes the gap, so the line reads "5
    // 7".
    s.preferredScan[0] = 5;
    s.preferredScan[2] = 7;
    s.channels[0] = {300, 1};
    s.channels[1] = {301, 0};
    // Each grid line is four cells of 14 characters, written one a line.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma)
    const std::string grid[] = {
        " 1. 300 RIC   "
        " 6.           "
        "11.           "
        "16.           ",
        " 2. 301       "
        " 7.           "
        "12.           "
        "17.           ",
        " 3.           "
        " 8.           "
        "13.           "
        "18.           ",
        " 4.           "
        " 9.           "
        "14.           "
        "19.           ",
        " 5.           "
        "10.           "
        "15.           "
        "20.           ",
    };
    // NOLINTEND(bugprone-suspicious-missing-comma)
    std::string expected = "\n\n"
                           "System 3  Area:  1   Base:  2\n"
                           "RIC Timeout Time:  15 minutes   Dispatch Timeout Time:  3 minutes\n"
                           "Options:  -12.5 kHz Offset\n"
                           "Transmit Inhibit:  10 - 20   \n"
                           "Preferred Scan List:  5  7\n";
    for (const std::string &line : grid) {
        // Guards the expected text itself: four cells of 14 characters make 56, so a miscounted
        // space in the table above shows up here and not as a puzzling mismatch below.
        ASSERT_EQ(line.size(), 56u);
        expected += line + "\n";
    }
    EXPECT_EQ(printed(s, 3), expected);
}

TEST(PrintedReport, SystemWithOnlyABase)
{
    systemData s;
    // A base alone puts the system in use. The lines for options, inhibit and scan list are left
    // out when they have nothing to show, while both time-outs print even for code 0.
    s.base = 20;
    s.dispatchTOT = 0;
    EXPECT_EQ(printed(s, 50),
              std::string("\n\n"
                          "System 50  Area:  0   Base:  20\n"
                          "RIC Timeout Time:  15 minutes   Dispatch Timeout Time:  30 seconds\n") +
                  EmptyGrid);
}

TEST(PrintedReport, CallExample)
{
    callData c;
    // Names are padded to eight characters between the brackets. The second line is indented by
    // nine spaces, the width of "Call  1: ", so that the brackets line up.
    std::strcpy(c.cellLine1, "FIRE");
    std::strcpy(c.cellLine2, "DISPATCH");
    c.systemNumber = 3;
    c.txId = 12;
    c.rxId = 13;
    c.systemType = 1;
    c.options = 2;
    EXPECT_EQ(printed(c, 1), "\n\n"
                             "Call  1: [FIRE    ]  System #: 3  Tx ID: 12  Rx ID: 13\n"
                             "         [DISPATCH]  \n"
                             "System Type:  RIC\n"
                             "Options: Queing \n");
}

// One line of a record's text that a change of the record must produce.
template <class Record> struct lineCase {
    // Shown only when a check fails, together with the whole printed text.
    const char *what;
    std::function<void(Record &)> change;
    std::string line;    // expected somewhere in the text
    const char *absent;  // must not be in the text (nullptr: no check)
};

template <class Record, std::size_t N, class Print>
void expectLines(const lineCase<Record> (&cases)[N], Record base, Print print)
{
    for (const auto &c : cases) {
        // The change comes after the copy on purpose of order: copying a record cuts an
        // unterminated name, so a base prepared with nine characters would lose the last one
        // before it was printed.
        Record r = base;
        c.change(r);
        std::string text = print(r);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << "\n" << text;
        if (c.absent != nullptr) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.what << "\n" << text;
        }
    }
}

TEST(PrintedReport, FeatureLines)
{
    // Delay codes run from 0 to 7, so 8 and 0xFFFF must print an empty text instead of reading
    // past the table. The unterminated comment has to stop after 80 characters, which the
    // following "\nDrop" proves.
    const lineCase<featureData> cases[] = {
        {"first delay", [](featureData &f) { f.dropOutDelay = 0; }, "Delay:  1 second\n", nullptr},
        {"delay past the table", [](featureData &f) { f.dropOutDelay = 8; }, "Delay:  \n", nullptr},
        {"largest delay code", [](featureData &f) { f.dropOutDelay = 0xFFFF; }, "Delay:  \n",
         nullptr},
        {"negative queue size", [](featureData &f) { f.asqs = -3; }, "Size:  -3\n", nullptr},
        {"test mode only", [](featureData &f) { f.features = 1; }, "Features: Test Mode \n",
         nullptr},
        {"80 characters without terminator",
         [](featureData &f) { std::memset(f.comments, 'x', 80); },
         "Comments:  " + std::string(80, 'x') + "\nDrop", nullptr},
    };
    expectLines(cases, featureData(), [](const featureData &f) { return printed(f); });
}

TEST(PrintedReport, SystemLines)
{
    systemData inUse;
    // Without a base the system would print nothing, and the cases below would have no text to
    // search.
    inUse.base = 1;
    // The options line depends on the whole value, its text on bit 0, so 2 prints a bare label.
    // The inhibit line depends on the lower bound alone. A flag on a channel with fccId 0 prints
    // nothing; the absent "RIC   " has three spaces so that it does not match "RIC Timeout".
    const lineCase<systemData> cases[] = {
        {"RIC time-out none", [](systemData &s) { s.ricTOT = 3; }, "Time:  None   Dispatch",
         nullptr},
        {"RIC time-out past the table", [](systemData &s) { s.ricTOT = 4; },
         "RIC Timeout Time:     Dispatch", nullptr},
        {"dispatch time-out past the table", [](systemData &s) { s.dispatchTOT = 0xFFFF; },
         "Dispatch Timeout Time:  \n", nullptr},
        {"second option bit only", [](systemData &s) { s.options = 2; }, "\nOptions:  \n",
         "Offset"},
        {"both option bits", [](systemData &s) { s.options = 3; },
         "\nOptions:  -12.5 kHz Offset  \n", nullptr},
        {"inhibit upper bound only", [](systemData &s) { s.inhibit[1] = 20; }, "\n 1. ", "Inhibit"},
        {"inhibit lower bound only", [](systemData &s) { s.inhibit[0] = 10; },
         "\nTransmit Inhibit:  10 - 0   \n", nullptr},
        {"last scan entry", [](systemData &s) { s.preferredScan[3] = 50; },
         "\nPreferred Scan List:  50\n", nullptr},
        {"phone flag on an unused repeater", [](systemData &s) { s.channels[19].ricFlag = 1; },
         " 5.           10.           15.           20.           \n", "RIC   "},
        {"four-digit channel",
         [](systemData &s) {
             // 1000 is printed in full although the cell is laid out for three digits: the cell
             // grows from 14 to 15 characters and pushes the rest of its row one place to the
             // right.
             s.channels[4] = {1000, 0};
         },
         " 5. 1000       10.", nullptr},
    };
    expectLines(cases, inUse, [](const systemData &s) { return printed(s, 1); });
}

TEST(PrintedReport, CallLines)
{
    callData inUse;
    // A call counts as in use through its system number, so this alone makes it print, with both
    // IDs shown as 0.
    inUse.systemNumber = 50;
    // Eight is the least width of a name, not a limit: an empty one prints as eight spaces, and
    // nine characters without a terminator all appear but nothing beyond them. Type 2 lies past
    // the table and leaves the label bare.
    const lineCase<callData> cases[] = {
        {"no IDs", [](callData &) {}, "System #: 50  Tx ID: 0  Rx ID: 0\n", nullptr},
        {"empty names", [](callData &) {}, ": [        ]  System", nullptr},
        {"name of eight", [](callData &c) { std::strcpy(c.cellLine2, "ABCDEFGH"); },
         "\n         [ABCDEFGH]  \n", nullptr},
        {"name of nine without terminator", [](callData &c) { std::memset(c.cellLine1, 'N', 9); },
         ": [NNNNNNNNN]  System", nullptr},
        {"dispatch", [](callData &) {}, "System Type:  Dispatch\n", nullptr},
        {"type past the table", [](callData &c) { c.systemType = 2; }, "System Type:  \n", nullptr},
        {"every option", [](callData &c) { c.options = 0xFF; },
         "Options: Emergency Tone Queing Compander \n", nullptr},
    };
    expectLines(cases, inUse, [](const callData &c) { return printed(c, 7); });
}

TEST(PrintedReport, CallIndexIsTwoWide)
{
    callData c;
    c.systemNumber = 1;
    // Ten characters cover the two line breaks and "Call  9:". One-digit numbers get a leading
    // space, so the colon stands in the same column from 1 to 99.
    EXPECT_EQ(printed(c, 9).substr(0, 10), "\n\nCall  9:");
    EXPECT_EQ(printed(c, 10).substr(0, 10), "\n\nCall 10:");
    EXPECT_EQ(printed(c, 50).substr(0, 10), "\n\nCall 50:");
}

TEST(PrintedReport, RecordsNotInUsePrintNothing)
{
    systemData s;
    // A channel without a base, or an ID without a system number, does not put a record in use.
    s.channels[0].fccId = 300;
    callData c;
    c.rxId = 5;
    EXPECT_EQ(printed(s, 1), "");
    EXPECT_EQ(printed(c, 1), "");
}

TEST(PrintedReport, StreamFormatDoesNotLeakIn)
{
    systemData s;
    s.base = 12;
    s.channels[0] = {300, 0};
    std::ostringstream os;
    // With these settings taken over, 11 and 12 would print as B and C, 300 as 12C, and the
    // padding of the grid as zeros. The record must print decimal numbers and spaces whatever the
    // caller's stream is set to.
    os << std::hex << std::uppercase;
    os.fill('0');
    s.print(os, 11);
    EXPECT_NE(os.str().find("System 11  Area:  0   Base:  12\n"), std::string::npos) << os.str();
    EXPECT_NE(os.str().find(" 1. 300        6."), std::string::npos) << os.str();
}

}  // namespace

// The CSV tables: their header and rows, tables as spreadsheets save them
// (byte-order mark, semicolons, CR LF), replacing only the records named,
// exact round trips, and refusals with their lines.

#include "tests/text/sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Imports into the caller's set, so a test can fill it beforehand and see which records the table
// leaves alone.
std::vector<textError> imported(const std::string &table, csvTable which, dataSet &set,
                                bool force = false)
{
    importOptions options;
    options.force = force;
    return importCsv(table, which, set, options);
}

TEST(CsvTables, OneRowARecordUnderAHeaderOfFieldNames)
{
    const dataSet set = sampleSet();
    const std::string calls = exportCsv(set, csvTable::calls);
    // Cutting at the line end before row 3 leaves the header and calls 1 and 2, without the last
    // CR LF.
    EXPECT_EQ(calls.substr(0, calls.find("\r\n3,")),
              "number,cellLine1,cellLine2,systemType,systemNumber,txId,rxId,options\r\n"
              "1,\"FIRE\",\"ENGINE 7\",0,3,12,250,5\r\n"
              "2,\"POLICE\",\"\",1,3,0,0,0");
    // Call 50 is untouched in the sample, yet it has a row: by default the table lists unchanged
    // records too.
    EXPECT_NE(calls.find("\r\n50,\"\",\"\",0,0,0,0,0\r\n"), std::string::npos);

    // With true only changed records are written. The sample fills system 3 alone, so one row
    // follows the header.
    const std::string systems = exportCsv(set, csvTable::systems, true);
    std::string header = "number,area,base,options";
    for (int i = 1; i <= 20; ++i)
        header += ",channels[" + std::to_string(i) + "].fccId,channels[" + std::to_string(i) +
                  "].ricFlag";
    header += ",inhibit[1],inhibit[2],ricTOT,dispatchTOT,preferredScan[1],preferredScan[2],"
              "preferredScan[3],preferredScan[4]\r\n";
    // Channels 3 to 20 are unused, each a pair of zeros for fccId and ricFlag.
    std::string unused;
    for (int i = 3; i <= 20; ++i)
        unused += ",0,0";
    EXPECT_EQ(systems, header + "3,1,2,1,300,0,301,1" + unused + ",10,20,1,2,3,4,0,0\r\n");
}

// A table as a spreadsheet in another country saves it: a byte-order
// mark, semicolons, CR LF, quotes only where needed, columns in another
// order and some left out.
TEST(CsvTables, SpreadsheetTablesReplaceOnlyTheRecordsTheyName)
{
    // The blank line and the row of bare semicolons name no record and must be passed over without
    // an error. C3 A9 is one character in UTF-8 and is stored as the single byte E9.
    const std::string table = "\xEF\xBB\xBFrxId;number;cellLine1;cellLine2;systemNumber\r\n"
                              "20;4;AMBULANC;\"A; B\";3\r\n"
                              "\r\n"
                              "7;2;\"Caf\xC3\xA9\";;\r\n"
                              ";;;;\r\n";
    dataSet set = sampleSet();
    const dataSet before = set;
    ASSERT_EQ(described(imported(table, csvTable::calls, set)), "");
    std::vector<std::string> changes = differences(before, set);
    // A named record is replaced whole. Call 2 loses its systemType of 1, which has no column
    // here, and its systemNumber of 3, whose cell is empty. Call 1 is not in the table and so
    // shows no difference.
    EXPECT_EQ(changes, (std::vector<std::string>{
                           "call 2 cellLine1: \"POLICE\" -> \"Caf\\u00E9\"",
                           "call 2 systemType: 1 -> 0",
                           "call 2 systemNumber: 3 -> 0",
                           "call 2 rxId: 0 -> 7",
                           "call 4 cellLine1: \"\" -> \"AMBULANC\"",
                           "call 4 cellLine2: \"\" -> \"A; B\"",
                           "call 4 systemNumber: 0 -> 3",
                           "call 4 rxId: 0 -> 20",
                       }));
}

TEST(CsvTables, SemicolonsLfAndQuotedLineEnds)
{
    for (const char *end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end == std::string("\n") ? "LF" : "CR LF");
        // Covers a separator inside quotes, a doubled quote that stands for one, and a number with
        // spaces around it. The numbers 4 and 5 are the array's entries 3 and 4.
        std::string table = std::string("number;cellLine1;cellLine2;txId") + end +
                            "4;\"A;B\";\"x\"\"y\";17" + end + "5;PLAIN;;  250 " + end;
        dataSet set;
        ASSERT_EQ(described(imported(table, csvTable::calls, set)), "");
        EXPECT_STREQ(set.calls[3].cellLine1, "A;B");
        EXPECT_STREQ(set.calls[3].cellLine2, "x\"y");
        EXPECT_EQ(set.calls[3].txId, 17);
        EXPECT_STREQ(set.calls[4].cellLine1, "PLAIN");
        EXPECT_EQ(set.calls[4].txId, 250);
        // What the editors would have saved for these names.
        dataSet typed;
        typeText(typed.calls[3].cellLine1, "A;B");
        typeText(typed.calls[3].cellLine2, "x\"y");
        typeText(typed.calls[4].cellLine1, "PLAIN");
        // All 9 bytes are compared, because EXPECT_STREQ stops at the first NUL and would miss
        // what lies behind it. The second line of call 5 was never typed, so an empty cell has to
        // leave the default bytes.
        EXPECT_EQ(std::string(set.calls[3].cellLine1, 9), std::string(typed.calls[3].cellLine1, 9));
        EXPECT_EQ(std::string(set.calls[4].cellLine2, 9), std::string(typed.calls[4].cellLine2, 9));
    }
}

// Each table gives back its records' bytes: valid sets unforced, wild
// ones (every byte random) forced.
TEST(CsvTables, ExportedTablesComeBackByteForByte)
{
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        dataSet wild = wildSet(seed);
        // Random bytes seldom hold a NUL; this one ends the text after at most three characters
        // and leaves five bytes behind it, which need the cellLine2Tail column looked for below.
        wild.calls[seed].cellLine2[3] = '\0';
        const dataSet valid = randomSet(seed);
        // The cast gives both pointers one type, without which the braced list has no common
        // element type.
        for (const dataSet *set : {&valid, static_cast<const dataSet *>(&wild)}) {
            dataSet back;
            bool force = set == &wild;
            // Both tables go into the same set, so the import of the calls must also leave the
            // systems just read alone.
            ASSERT_EQ(described(imported(exportCsv(*set, csvTable::systems), csvTable::systems,
                                         back, force)),
                      "");
            ASSERT_EQ(
                described(imported(exportCsv(*set, csvTable::calls), csvTable::calls, back, force)),
                "");
            // The first 88 bytes hold the features, which neither table carries: they stay at
            // their defaults while all the rest must match.
            EXPECT_EQ(back.fileBytes().substr(88), set->fileBytes().substr(88));
            EXPECT_EQ(back.fileBytes().substr(0, 88), dataSet().fileBytes().substr(0, 88));
        }
        EXPECT_NE(exportCsv(wild, csvTable::calls).find(",cellLine2Tail,"), std::string::npos);
        EXPECT_EQ(exportCsv(valid, csvTable::calls).find("Tail"), std::string::npos);
    }
}

TEST(CsvTables, RefusalsNameTheLineAndChangeNothing)
{
    struct Case {
        const char *what;
        std::string table;
        int line;
        std::string message;
        bool outOfRange;
    };
    const Case cases[] = {
        {"unknown column", "number,cellLine1,phone\n1,A,2\n", 1, "unknown column \"phone\"", false},
        {"no number column", "cellLine1\nA\n", 1, "the header has no column \"number\"", false},
        {"a column twice", "number,txId,txId\n1,2,3\n", 1, "column \"txId\" is given twice", false},
        {"out of range", "number,txId\n1,2\n2,251\n", 3,
         "call 2 txId: 251 is outside the editors' range 0 to 250", true},
        {"not a number", "number,txId\n1,twelve\n", 2, "call 1 txId must be a whole number", false},
        {"a call numbered 51", "number,txId\n51,2\n", 2, "call number must be 1 to 50", false},
        {"duplicate number", "number;txId\n1;2\n1;3\n", 3,
         "call 1 is given twice (first on line 2)", false},
        {"a row without its number", "txId,rxId,number\n1,2\n", 2, "call number must be 1 to 50",
         false},
        {"too many cells", "number,txId\n1,2,3\n", 2, "more cells than the header", false},
        {"a name too long", "number,cellLine1\n1,ABCDEFGHI\n", 2,
         "call 1 cellLine1: 9 characters, the editors take at most 8", true},
        {"not UTF-8", "number,cellLine1\n1,Caf\xE9\n", 2, "call 1 cellLine1: the text is not UTF-8",
         false},
        {"a quote never closed", "number,cellLine1\n1,\"ABC\n2,D\n", 2, "never closed", false},
        {"empty", "", 1, "the table is empty", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dataSet set = sampleSet();
        const std::string before = set.fileBytes();
        std::vector<textError> errors = imported(c.table, csvTable::calls, set);
        // Exactly one problem is expected, and the assertion has to stop the case here, since
        // front() on an empty vector is undefined.
        ASSERT_EQ(errors.size(), 1u) << described(errors);
        EXPECT_EQ(errors.front().line, c.line) << described(errors);
        EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << described(errors);
        EXPECT_EQ(errors.front().outOfRange, c.outOfRange);
        EXPECT_EQ(set.fileBytes(), before);
    }
    dataSet set;
    // The same table that was refused above for its 251 is taken with force, as the number still
    // fits the field.
    EXPECT_EQ(described(imported("number,txId\n1,2\n2,251\n", csvTable::calls, set, true)), "");
    EXPECT_EQ(set.calls[1].txId, 251);
}

}  // namespace

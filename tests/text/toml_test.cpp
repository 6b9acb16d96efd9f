// The TOML form: its layout, exact round trips of every kind of data file,
// one edit changing one field, and every refusal with its line.

#include "tests/text/sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::size_t occurrences(const std::string &text, const std::string &what)
{
    // Moves on by one character after a match, so overlapping matches would count too.
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The export of a set read back: the problems and the set.
std::vector<textError> reimport(const std::string &text, dataSet &set, bool force = false)
{
    importOptions options;
    options.force = force;
    return importText(text, set, options);
}

// Pins the whole layout on a set of defaults: the features, one full system, the last call, then
// the number and order of the records.
TEST(TomlText, DefaultSetIsEveryRecordInOrderAndReadsBack)
{
    const dataSet defaults;
    const std::string text = exportText(defaults);
    // Everything before the first system is compared, so a line added to the heading or the
    // features fails here. The comments after the values are part of the layout too.
    EXPECT_EQ(text.substr(0, text.find("[[system]]")),
              "# KV4720 data set. \"kv4720 import\" makes the data file of it again.\n"
              "\n"
              "[features]\n"
              "comments = \"\"\n"
              "dropOutDelay = 2  # 4 seconds\n"
              "features = 4  # bit 2\n"
              "asqs = 4\n"
              "\n");
    // Cuts the first system out at the blank line that ends it, keeping that blank line.
    std::string firstSystem = text.substr(text.find("[[system]]"));
    firstSystem = firstSystem.substr(0, firstSystem.find("\n\n") + 2);
    std::string channels = "channels = [\n";
    for (int i = 1; i <= 20; ++i)
        channels += "  { fccId = 0, ricFlag = 0 },  # " + std::to_string(i) + "\n";
    EXPECT_EQ(firstSystem, "[[system]]\n"
                           "number = 1\n"
                           "area = 0\n"
                           "base = 0\n"
                           "options = 0\n" +
                               channels +
                               "]\n"
                               "inhibit = [0, 0]\n"
                               "ricTOT = 0  # 15 minutes\n"
                               "dispatchTOT = 3  # 3 minutes\n"
                               "preferredScan = [0, 0, 0, 0]\n\n");
    // The last call ends the text, with no blank line after it.
    EXPECT_EQ(text.substr(text.rfind("[[call]]")), "[[call]]\n"
                                                   "number = 50\n"
                                                   "cellLine1 = \"\"\n"
                                                   "cellLine2 = \"\"\n"
                                                   "systemType = 0  # Dispatch\n"
                                                   "systemNumber = 0\n"
                                                   "txId = 0\n"
                                                   "rxId = 0\n"
                                                   "options = 0\n");
    EXPECT_EQ(occurrences(text, "[[system]]"), 50u);
    EXPECT_EQ(occurrences(text, "[[call]]"), 50u);
    // The word after the number tells the two kinds of record apart: systems go on with area,
    // calls with cellLine1. So this says that the last system stands before the first call.
    EXPECT_LT(text.find("number = 50\narea"), text.find("[[call]]\nnumber = 1\n"));
    EXPECT_EQ(occurrences(text, "Tail"), 0u);
    EXPECT_EQ(occurrences(text, "OperatorLockInfo"), 0u);

    // Starting from a filled set shows that the import writes the default values too and does not
    // merely leave them in place.
    dataSet back = sampleSet();
    EXPECT_EQ(described(reimport(text, back)), "");
    EXPECT_EQ(back.fileBytes(), defaults.fileBytes());
}

TEST(TomlText, NamesOfBitsAndCodesAreComments)
{
    const std::string text = exportText(sampleSet());
    // 5 is bits 0 and 2. Bit 0 has a name and is listed by it, while bit 2 has none and appears by
    // its number.
    EXPECT_NE(text.find("comments = \"Harbour fleet\"\n"
                        "dropOutDelay = 5  # 16 seconds\n"
                        "features = 5  # Test Mode, bit 2\n"
                        "asqs = 7\n"),
              std::string::npos);
    EXPECT_NE(text.find("number = 3\n"
                        "area = 1\n"
                        "base = 2\n"
                        "options = 1  # -12.5 kHz Offset\n"
                        "channels = [\n"
                        "  { fccId = 300, ricFlag = 0 },  # 1\n"
                        "  { fccId = 301, ricFlag = 1 },  # 2\n"
                        "  { fccId = 0, ricFlag = 0 },  # 3\n"),
              std::string::npos);
    EXPECT_NE(text.find("inhibit = [10, 20]\n"
                        "ricTOT = 1  # 30 minutes\n"
                        "dispatchTOT = 2  # 2 minutes\n"
                        "preferredScan = [3, 4, 0, 0]\n"),
              std::string::npos);
    // Here both bits of 5 have names. The strings of this test start at the number and so do not
    // depend on where the record stands in the text.
    EXPECT_NE(text.find("number = 1\n"
                        "cellLine1 = \"FIRE\"\n"
                        "cellLine2 = \"ENGINE 7\"\n"
                        "systemType = 0  # Dispatch\n"
                        "systemNumber = 3\n"
                        "txId = 12\n"
                        "rxId = 250\n"
                        "options = 5  # Emergency Tone, Compander\n"),
              std::string::npos);
    EXPECT_NE(text.find("systemType = 1  # RIC\n"), std::string::npos);
    // The texts were typed as the editors type them: no bytes to keep.
    EXPECT_EQ(occurrences(text, "Tail"), 0u);
}

// Valid sets come back without force, wild ones (every byte random) with
// it; the text is the same the second time.
TEST(TomlText, EveryDataFileComesBackByteForByte)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const dataSet valid = randomSet(seed);
        const std::string text = exportText(valid);
        dataSet back;
        ASSERT_EQ(described(reimport(text, back)), "");
        EXPECT_EQ(back.fileBytes(), valid.fileBytes());
        // The second export must equal the first, so importing and exporting again never changes a
        // user's text.
        EXPECT_EQ(exportText(back), text);

        dataSet wild = wildSet(seed);
        // Random bytes seldom hold a NUL: end some texts early.
        wild.features.comments[seed * 5] = '\0';
        // The index runs from 0 to 7 in a field of 9 bytes, so at least one byte follows the NUL
        // and a Tail key is needed. Seed 8 puts the NUL first: an empty text with eight bytes
        // after it.
        wild.calls[seed].cellLine1[seed % 8] = '\0';
        const std::string wildText = exportText(wild);
        dataSet wildBack;
        // Random bytes break the editors' ranges, so this import needs force, while the valid set
        // above must pass without it.
        ASSERT_EQ(described(reimport(wildText, wildBack, true)), "");
        EXPECT_EQ(wildBack.fileBytes(), wild.fileBytes());
        EXPECT_EQ(exportText(wildBack), wildText);
        EXPECT_NE(wildText.find("Tail = \""), std::string::npos);

        // Unforced, only the editors' ranges stand in the way.
        std::vector<textError> refused = reimport(wildText, wildBack);
        // Without this check the loop below would pass on an empty list. Each refusal has to be
        // one that force can lift; anything else would mean that the export wrote text its own
        // import cannot read.
        ASSERT_FALSE(refused.empty());
        for (const textError &e : refused)
            EXPECT_TRUE(e.outOfRange) << e.describe();
        // wildBack still holds the set read with force, and the refused import must not have
        // touched it.
        EXPECT_EQ(wildBack.fileBytes(), wild.fileBytes());
    }
}

TEST(TomlText, BytesOtherThanPrintableAsciiAreEscapes)
{
    dataSet set;
    const char name[9] = {'A', '"', '\\', '\x7F', '\xE9', '\x01', 'z', '\0', '\xFF'};
    std::memcpy(set.calls[4].cellLine1, name, 9);
    const std::string text = exportText(set);
    EXPECT_NE(text.find("cellLine1 = \"A\\\"\\\\\\u007F\\u00E9\\u0001z\"\n"
                        "cellLine1Tail = \"FF\"\n"),
              std::string::npos);
    dataSet back;
    EXPECT_EQ(described(reimport(text, back, true)), "");
    EXPECT_EQ(back.fileBytes(), set.fileBytes());
    // A name of nine characters has no terminator and nothing after it.
    std::memcpy(set.calls[4].cellLine1, "NINECHARS", 9);
    // With all 9 bytes taken by the name nothing is left for a Tail key, so cellLine2 must follow
    // directly.
    EXPECT_NE(exportText(set).find("cellLine1 = \"NINECHARS\"\ncellLine2"), std::string::npos);
    // Needs force, as the editors take at most eight characters.
    EXPECT_EQ(described(reimport(exportText(set), back, true)), "");
    EXPECT_EQ(back.fileBytes(), set.fileBytes());
}

TEST(TomlText, ChangedOnlyLeavesOutDefaultRecordsAndImportRefillsThem)
{
    dataSet set = sampleSet();
    // The sample differs from the defaults in the features, one system and two calls, and only
    // these are written.
    const std::string text = exportText(set, true);
    EXPECT_EQ(occurrences(text, "[features]"), 1u);
    EXPECT_EQ(occurrences(text, "[[system]]"), 1u);
    EXPECT_EQ(occurrences(text, "[[call]]"), 2u);
    // Every record is filled with random values first, so those the text leaves out must be put
    // back to their defaults. A CSV import differs in this: it leaves records it does not name as
    // they were.
    dataSet back = randomSet(3);
    EXPECT_EQ(described(reimport(text, back)), "");
    EXPECT_EQ(back.fileBytes(), set.fileBytes());

    // A record at its defaults but for the bytes after a name counts as
    // changed.
    dataSet tail;
    // An empty line that nobody typed ends in a space, so a NUL in its last byte is a change,
    // although the text still reads as empty.
    tail.calls[9].cellLine2[8] = '\0';
    EXPECT_NE(exportText(tail, true).find("number = 10\n"), std::string::npos);
    EXPECT_EQ(exportText(dataSet(), true),
              "# KV4720 data set. \"kv4720 import\" makes the data file of it again.\n");
}

// One value edited in the text: the data file changes in that field's
// bytes only.
TEST(TomlText, EditingOneValueChangesExactlyThatField)
{
    // after picks the record in which from is replaced by to; offset and width give the bytes of
    // the file that may change.
    struct Edit {
        const char *after;
        const char *from;
        const char *to;
        int offset;  // of the field in the data file
        int width;
    };
    // The file holds 88 bytes of features, 50 systems of 158 bytes and then the calls of 34 bytes
    // each. Calls start at 88 + 50 * 158 = 7988, system 3 at 404 and call 5 at 8124.
    const int system3 = 88 + 2 * 158;
    const int call5 = 7988 + 4 * 34;
    // In a system the base lies at byte 4 and the channels start at 10, six bytes each: four for
    // fccId, two for ricFlag. Channel 2 is therefore at 16 and its ricFlag at 20. The second
    // inhibit is at 134, and the last scan entry at 154 fills the record up to 158. A text field
    // counts with its whole width, since the bytes behind a shorter name change as well.
    const Edit edits[] = {
        {"[features]", "dropOutDelay = 5", "dropOutDelay = 7", 80, 2},
        {"[features]", "comments = \"Harbour fleet\"", "comments = \"Harbour\"", 0, 80},
        {"number = 3\narea", "base = 2", "base = 20", system3 + 4, 4},
        {"number = 3\narea", "{ fccId = 301,", "{ fccId = 760,", system3 + 10 + 6, 4},
        {"number = 3\narea", "ricFlag = 1 }", "ricFlag = 0 }", system3 + 10 + 6 + 4, 2},
        {"number = 3\narea", "inhibit = [10, 20]", "inhibit = [10, 250]", system3 + 134, 4},
        {"number = 50\narea", "preferredScan = [0, 0, 0, 0]", "preferredScan = [0, 0, 0, 50]",
         88 + 49 * 158 + 154, 4},
        {"number = 5\ncellLine1", "cellLine1 = \"\"", "cellLine1 = \"FIRE 2\"", call5, 9},
        {"number = 5\ncellLine1", "options = 0", "options = 2", call5 + 32, 2},
    };
    const dataSet set = sampleSet();
    const std::string text = exportText(set);
    const std::string before = set.fileBytes();
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.to);
        std::string edited = replaced(text, e.after, e.from, e.to);
        // replaced() returns the text as it was when it finds nothing, for instance after a change
        // of the layout. Stopping here points to the table and not to the import.
        ASSERT_NE(edited, text);
        dataSet back;
        ASSERT_EQ(described(reimport(edited, back)), "");
        const std::string after = back.fileBytes();
        for (int i = 0; i < DataFileSize; ++i) {
            if (i < e.offset || i >= e.offset + e.width) {
                ASSERT_EQ(after[std::size_t(i)], before[std::size_t(i)]) << "byte " << i;
            }
        }
        // The loop alone would also pass if the edit were ignored, so the field itself has to
        // differ.
        EXPECT_NE(after.substr(std::size_t(e.offset), std::size_t(e.width)),
                  before.substr(std::size_t(e.offset), std::size_t(e.width)));
        // Array elements count as fields of their own, so changing one inhibit value or one
        // channel's flag is still a single difference.
        EXPECT_EQ(differences(set, back).size(), 1u);
    }
}

TEST(TomlText, RefusalsNameTheLineAndWriteNothing)
{
    const std::string text = exportText(sampleSet());
    // Looks lines up in the unedited text. That works for the edited copies as long as the edit
    // adds or removes no line above the place meant.
    auto atLine = [&text](const std::string &after, const std::string &what) {
        return lineOf(text, after, what);
    };
    // The text ends in a line end, so the number of line ends is the number of its lines, and
    // anything appended starts on the next one.
    const int lastLine = int(std::count(text.begin(), text.end(), '\n'));
    // message needs to be only part of the reported one. An empty message matches any, for
    // problems where just the line and outOfRange are checked.
    struct Case {
        const char *what;
        std::string text;
        int line;
        std::string message;
        bool outOfRange;
    };
    // "number = 3\narea" finds system 3, as a call has cellLine1 after its number. A record with
    // its number missing, or cut short, is reported at its [[call]] line, one above the number,
    // hence the - 1. The added Tail line takes the place where cellLine2 stood, so that line is
    // expected. "FIRE" and its NUL use five of nine bytes, which leaves four for the tail, while
    // "00" gives one. "FIRE ONE" with one escape makes nine characters: escapes count as the
    // character they stand for.
    const Case cases[] = {
        {"unknown key", replaced(text, "number = 3\narea", "area = 1", "Area = 1"),
         atLine("number = 3\narea", "area = 1"), "system 3: unknown key \"Area\"", false},
        {"unknown key in a channel", replaced(text, "number = 3\narea", "ricFlag = 1", "phone = 1"),
         atLine("number = 3\narea", "ricFlag = 1"), "system 3 channels[2]: unknown key \"phone\"",
         false},
        {"unknown table", text + "[radio]\nport = 1\n", lastLine + 1, "unknown key \"radio\"",
         false},
        {"value out of range", replaced(text, "number = 3\narea", "base = 2", "base = 21"),
         atLine("number = 3\narea", "base = 2"),
         "system 3 base: 21 is outside the editors' range 0 to 20", true},
        {"channel out of range", replaced(text, "number = 3\narea", "fccId = 301", "fccId = 761"),
         atLine("number = 3\narea", "fccId = 301"),
         "system 3 channels[2] fccId: 761 is outside the editors' range 0 to 760", true},
        {"a name too long", replaced(text, "[[call]]", "\"FIRE\"", "\"FIRE ONE\\u0021\""),
         atLine("[[call]]", "\"FIRE\""),
         "call 1 cellLine1: 9 characters, the editors take at most 8", true},
        {"a value no data file holds",
         replaced(text, "[features]", "features = 5", "features = 65536"),
         atLine("[features]", "features = 5"), "features features: 65536 does not fit the field",
         false},
        {"a number of the wrong kind",
         replaced(text, "number = 3\narea", "area = 1", "area = \"1\""),
         atLine("number = 3\narea", "area = 1"), "system 3 area must be a whole number (0 to 1)",
         false},
        {"an array too short",
         replaced(text, "number = 3\narea", "inhibit = [10, 20]", "inhibit = [10]"),
         atLine("number = 3\narea", "inhibit"), "system 3 inhibit must be an array of 2 numbers",
         false},
        {"duplicate number", replaced(text, "number = 3\narea", "number = 3", "number = 1"),
         atLine("number = 3\narea", "number = 3"),
         "system 1 is given twice (first on line " +
             std::to_string(atLine("[[system]]", "number")) + ")",
         false},
        {"a system numbered 51", replaced(text, "number = 50\narea", "number = 50", "number = 51"),
         atLine("number = 50\narea", "number = 50"), "system number must be 1 to 50", false},
        {"a call without a number", replaced(text, "number = 2\ncellLine1", "number = 2\n", ""),
         atLine("number = 2\ncellLine1", "number") - 1, "call: number is missing", false},
        {"truncated inside a record",
         text.substr(0, text.find("systemType", text.find("number = 30\ncellLine1"))),
         atLine("number = 30\ncellLine1", "number") - 1,
         "call 30 lacks systemType, systemNumber, txId, rxId, options", false},
        {"truncated inside a line", text.substr(0, text.size() - 3), lastLine,
         "the text ends inside a line", false},
        {"truncated inside an array",
         text.substr(0, text.find("# 7", text.find("number = 3\narea"))),
         atLine("number = 3\narea", "# 7"), "", false},
        {"malformed line", replaced(text, "number = 3\narea", "area = 1", "area = = 1"),
         atLine("number = 3\narea", "area = 1"), "", false},
        {"a tail of the wrong length",
         replaced(text, "[[call]]", "cellLine1 = \"FIRE\"\n",
                  "cellLine1 = \"FIRE\"\ncellLine1Tail = \"00\"\n"),
         atLine("[[call]]", "cellLine2"),
         "call 1 cellLine1Tail holds 1 bytes; after a text of 4 characters there are 4", false},
        {"a NUL in a text", replaced(text, "[[call]]", "\"FIRE\"", "\"FI\\u0000RE\""),
         atLine("[[call]]", "\"FIRE\""), "call 1 cellLine1: a text holds no NUL", false},
        {"a character no byte stands for", replaced(text, "[[call]]", "\"FIRE\"", "\"FIR\\u20AC\""),
         atLine("[[call]]", "\"FIRE\""), "call 1 cellLine1: character U+20AC cannot be stored",
         false},
        {"a character other than ASCII", replaced(text, "[[call]]", "\"FIRE\"", "\"F\xC3\x8FRE\""),
         atLine("[[call]]", "\"FIRE\""), "a character other than ASCII", false},
        {"empty", "", 1, "the text is empty", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With random values everywhere, a record written or reset before the problem was found
        // would show in the bytes compared below.
        dataSet set = randomSet(9);
        const std::string before = set.fileBytes();
        std::vector<textError> errors = reimport(c.text, set);
        // One problem has to match in line, message and outOfRange together. Further ones are
        // allowed, since a single edit may lead to more than one message; the CSV test is stricter
        // and wants exactly one.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [&c](const textError &e) {
                                    return e.line == c.line &&
                                           e.message.find(c.message) != std::string::npos &&
                                           e.outOfRange == c.outOfRange;
                                }))
            << "line " << c.line << ": " << c.message << "\n"
            << described(errors);
        EXPECT_EQ(set.fileBytes(), before);
    }
}

// Separates the two kinds of limit: force lifts the editors' ranges, but not what the field itself
// can store.
TEST(TomlText, ForceKeepsWhatADataFileCanHold)
{
    const std::string text = exportText(sampleSet());
    // 2147483647 is the largest value of a signed field of four bytes. The two edits lie in
    // different records and keep their lines, so the line numbers can come from the unedited text.
    const std::string edited = replaced(replaced(text, "number = 3\narea", "base = 2", "base = -7"),
                                        "[[call]]", "txId = 12", "txId = 2147483647");
    dataSet set;
    std::vector<textError> errors = reimport(edited, set);
    // Both problems must be reported in one go, in the order of their lines, and not just the
    // first. described() reads them without a check for their number, so the count is settled
    // before.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(described(errors), "line " +
                                     std::to_string(lineOf(text, "number = 3\narea", "base")) +
                                     ": system 3 base: -7 is outside the editors' range 0 to 20\n"
                                     "line " +
                                     std::to_string(lineOf(text, "[[call]]", "txId")) +
                                     ": call 1 txId: 2147483647 is outside the editors' range 0 "
                                     "to 250\n");
    // The same text is now taken in full, and the set that was refused before receives both
    // values.
    EXPECT_EQ(described(reimport(edited, set, true)), "");
    EXPECT_EQ(set.systems[2].base, -7);
    EXPECT_EQ(set.calls[0].txId, 2147483647);
    // One more than the field can hold is refused even with force, where storing it would
    // otherwise have to change the number.
    EXPECT_FALSE(
        reimport(replaced(text, "[[call]]", "txId = 12", "txId = 2147483648"), set, true).empty());
}

}  // namespace

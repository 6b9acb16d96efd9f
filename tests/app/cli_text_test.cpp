// The text commands in-process: export and import giving back the data
// file byte for byte, refusals that name their lines and write nothing,
// CSV tables into an existing or a new data file, and diff of two files
// and of a file and the radio (a MemoryRadio on the invented clock), with
// their exit codes.

#include "app/cli.h"
#include "cli_fixture.h"
#include "radio/radio.h"
#include "test_files.h"
#include "tests/link/images.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;
using testsupport::MemoryRadio;

namespace {

// Every test starts with the sample data saved as data.dat, and the commands then work on files
// beside it. The tests chain commands: export makes a text, a test may alter it, import turns it
// into a data file, and diff or a byte comparison tells what changed. Diff is therefore both under
// test and the means of checking the imports. Its lines count records and channels from 1, where
// the arrays count from 0.
class TextCommandTest : public CommandLineTest {
  protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ASSERT_TRUE(sampleData().save("data.dat"));
    }
};

TEST_F(TextCommandTest, ExportAndImportGiveBackTheFile)
{
    CommandOutcome shown = run({"export", "data.dat"});
    EXPECT_EQ(ExitDone, shown.code) << shown.err;
    EXPECT_EQ("", shown.err);
    // Position 0, not merely found: nothing may come before the heading.
    EXPECT_EQ(0u, shown.out.find("# KV4720 data set."));
    EXPECT_NE(std::string::npos, shown.out.find("comments = \"Harbour fleet\"\n"));

    CommandOutcome saved = run({"export", "data.dat", "-o", "data.toml"});
    EXPECT_EQ(ExitDone, saved.code) << saved.err;
    EXPECT_EQ("", saved.out);
    // With -o the same bytes go to the file, and standard output stays empty.
    EXPECT_EQ(shown.out, bytesOf("data.toml"));

    CommandOutcome back = run({"import", "data.toml", "back.dat"});
    EXPECT_EQ(ExitDone, back.code) << back.err;
    EXPECT_EQ("", back.out + back.err);
    EXPECT_EQ(bytesOf("data.dat"), bytesOf("back.dat"));

    // Only the records that differ from the defaults, and back again.
    CommandOutcome changed = run({"export", "data.dat", "--changed", "--output", "changed.toml"});
    EXPECT_EQ(ExitDone, changed.code) << changed.err;
    EXPECT_LT(bytesOf("changed.toml").size(), shown.out.size() / 10);
    EXPECT_EQ(ExitDone, run({"import", "changed.toml", "back.dat"}).code);
    EXPECT_EQ(bytesOf("data.dat"), bytesOf("back.dat"));

    EXPECT_EQ(ExitDone, run({"diff", "data.dat", "back.dat"}).code);
}

TEST_F(TextCommandTest, RefusedTextsNameTheirLinesAndWriteNothing)
{
    std::string text = run({"export", "data.dat"}).out;
    // The newlines around the pattern keep it from touching a longer number such as 20. The value
    // becomes 21, one above the range's upper end.
    text = std::regex_replace(text, std::regex("\nbase = 2\n"), "\nbase = 21\n");
    // Including cellLine1 in the pattern picks call 1 and not another record numbered 1. The new
    // key goes in front of it, which also moves later lines down by one, so line numbers must be
    // taken from the altered text.
    text = std::regex_replace(text, std::regex("\nnumber = 1\ncellLine1"),
                              "\nnumber = 1\ncellLine3 = \"\"\ncellLine1");
    writeBytes("bad.toml", text);
    CommandOutcome r = run({"import", "bad.toml", "new.dat"});
    expectFailure(r, ExitUsage, "bad.toml was refused for 2 problems");
    EXPECT_NE(std::string::npos, r.err.find("--force"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m,
                                  std::regex("bad.toml:([0-9]+): system 3 base: 21 is outside the "
                                             "editors' range 0 to 20\n"
                                             "bad.toml:([0-9]+): call 1: unknown key "
                                             "\"cellLine3\"\n")))
        << r.err;
    auto lineOf = [&text](const std::string &what) {
        return std::to_string(1 +
                              std::count(text.begin(), text.begin() + long(text.find(what)), '\n'));
    };
    EXPECT_EQ(lineOf("base = 21"), m[1].str());
    EXPECT_EQ(lineOf("cellLine3"), m[2].str());
    EXPECT_FALSE(fs::exists("new.dat"));

    // An existing data file stays as it was.
    writeBytes("old.dat", defaultDataFile());
    // --force waives the range problem but not the unknown key, so two problems become one. That
    // one still refuses the whole text, and the acceptable records are not written either.
    expectFailure(run({"import", "bad.toml", "old.dat", "--force"}), ExitUsage,
                  "bad.toml was refused for 1 problem");
    EXPECT_EQ(defaultDataFile(), bytesOf("old.dat"));

    expectFailure(run({"import", "missing.toml", "new.dat"}), ExitUsage,
                  "cannot read missing.toml");
    expectFailure(run({"import", "data.toml"}), ExitUsage, "import needs a text and the data file");
    expectFailure(run({"export", "short.dat"}), ExitUsage, "short.dat");
    EXPECT_FALSE(fs::exists("new.dat"));
}

TEST_F(TextCommandTest, ForceKeepsWhatADataFileCanHold)
{
    // The same value that is refused without --force. Here it is the only mistake, so the import
    // goes through and diff must show 21 unclipped, with no other field touched.
    std::string text = run({"export", "data.dat"}).out;
    writeBytes("wide.toml", std::regex_replace(text, std::regex("\nbase = 2\n"), "\nbase = 21\n"));
    CommandOutcome r = run({"import", "wide.toml", "wide.dat", "--force"});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    CommandOutcome d = run({"diff", "data.dat", "wide.dat"});
    EXPECT_EQ(ExitDifference, d.code);
    EXPECT_EQ("system 3 base: 2 -> 21\n", d.out);
    EXPECT_EQ("", d.err);
}

TEST_F(TextCommandTest, TablesGoIntoAnExistingOrANewDataFile)
{
    CommandOutcome table = run({"export", "data.dat", "--csv", "calls"});
    EXPECT_EQ(ExitDone, table.code) << table.err;
    EXPECT_EQ(0u, table.out.find("number,cellLine1,"));
    EXPECT_NE(std::string::npos, table.out.find("\r\n1,\"FIRE\","));
    EXPECT_EQ(ExitDone, run({"export", "data.dat", "--csv", "systems", "-o", "s.csv"}).code);
    // The channel in a column name counts from 1, as it does in diff's lines.
    EXPECT_EQ(0u, bytesOf("s.csv").find("number,area,base,options,channels[1].fccId,"));

    // A table as a spreadsheet may save it: a byte order mark, semicolons and unquoted text,
    // unlike the commas and quotes of the export. It has two columns and one record; whatever it
    // leaves out must keep its value.
    writeBytes("calls.csv", "\xEF\xBB\xBFnumber;cellLine1;txId\r\n4;TAXI;17\r\n");
    // The table import below changes data.dat in place, so a copy is made first, by way of a text,
    // for diff to compare with.
    ASSERT_EQ(ExitDone, run({"export", "data.dat", "-o", "before.toml"}).code);
    ASSERT_EQ(ExitDone, run({"import", "before.toml", "before.dat"}).code);
    // With --csv the data file comes first and the table last, the reverse of a plain import.
    CommandOutcome r = run({"import", "data.dat", "--csv", "calls", "calls.csv"});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    EXPECT_EQ("", r.out + r.err);
    EXPECT_EQ("call 4 cellLine1: \"\" -> \"TAXI\"\ncall 4 txId: 0 -> 17\n",
              run({"diff", "before.dat", "data.dat"}).out);

    // There is no new.dat yet, so the table is laid over the defaults; compared with a default
    // file, just the two imported fields differ.
    EXPECT_EQ(ExitDone, run({"import", "new.dat", "--csv", "calls", "calls.csv"}).code);
    writeBytes("default.dat", defaultDataFile());
    EXPECT_EQ("call 4 cellLine1: \"\" -> \"TAXI\"\ncall 4 txId: 0 -> 17\n",
              run({"diff", "default.dat", "new.dat"}).out);

    writeBytes("bad.csv", "number,txId\n4,251\n");
    expectFailure(run({"import", "data.dat", "--csv", "calls", "bad.csv"}), ExitUsage,
                  "bad.csv was refused");
    EXPECT_NE(
        std::string::npos,
        run({"import", "data.dat", "--csv", "calls", "bad.csv"})
            .err.find("bad.csv:2: call 4 txId: 251 is outside the editors' range 0 to 250\n"));
    expectFailure(run({"import", "default.dat", "--csv", "phones", "calls.csv"}), ExitUsage,
                  "--csv takes systems or calls");
    // A data file that exists but is not one is refused, not replaced as if it were new.
    expectFailure(run({"import", "calls.csv", "--csv", "calls", "calls.csv"}), ExitUsage,
                  "calls.csv");
    // The refused table name left its data file unchanged.
    EXPECT_EQ(defaultDataFile(), bytesOf("default.dat"));
}

TEST_F(TextCommandTest, DiffOfTwoFiles)
{
    DataSet changed = sampleData();
    // Index 2 is system 3 and index 1 is call 2 in the output. The first file's value stands left
    // of the arrow.
    changed.systems[2].area = 0;
    changed.calls[1].txId = 14;
    ASSERT_TRUE(changed.save("changed.dat"));

    CommandOutcome same = run({"diff", "data.dat", "data.dat"});
    EXPECT_EQ(ExitDone, same.code);
    EXPECT_EQ("", same.out + same.err);

    CommandOutcome d = run({"diff", "data.dat", "changed.dat"});
    EXPECT_EQ(ExitDifference, d.code);
    EXPECT_EQ("system 3 area: 1 -> 0\ncall 2 txId: 0 -> 14\n", d.out);
    EXPECT_EQ("", d.err);

    // Bytes after a name's terminator count.
    std::string bytes = bytesOf("data.dat");
    // Index 5 is call 6, so the byte changed is 7988 + 170 + 7 = 8165. The visible name stays the
    // same, and diff reports the byte under a field of its own, cellLine1Tail.
    bytes[7988 + 34 * 5 + 7] = 'X';
    writeBytes("tail.dat", bytes);
    d = run({"diff", "data.dat", "tail.dat"});
    EXPECT_EQ(ExitDifference, d.code);
    EXPECT_EQ(0u, d.out.find("call 6 cellLine1Tail: ")) << d.out;

    expectFailure(run({"diff", "data.dat", "missing.dat"}), ExitUsage, "missing.dat");
    expectFailure(run({"diff", "data.dat"}), ExitUsage, "diff needs two data files");
    // Both files are there and differ, yet the stray option alone makes this a usage error.
    expectFailure(run({"diff", "data.dat", "changed.dat", "--port", "COM2"}), ExitUsage,
                  "--port requires --radio");
}

TEST_F(TextCommandTest, DiffWithTheRadio)
{
    FakeTicks ticks;
    radio_map image;
    DataSet held = sampleData();
    // Must come before buildImage, which fills the image from held as it is at that moment. Index
    // 1 shows up as channels[2].
    held.systems[2].channels[1].fccId = 555;
    radio::buildImage(image, held.features, held.systems, held.calls);
    MemoryRadio radio(ticks, {}, testimages::radioBytes(image));

    CommandOutcome d = run({"diff", "data.dat", "--radio", "--port", radio.devicePath()});
    EXPECT_EQ(ExitDifference, d.code) << d.err;
    // Only what the radio holds counts: not the comment line.
    EXPECT_EQ("system 3 channels[2].fccId: 301 -> 555\n", d.out);

    // Saves the very data the radio was loaded with, so the same radio now gives no difference.
    // With -q standard error must be empty too.
    ASSERT_TRUE(held.save("held.dat"));
    CommandOutcome same = run({"diff", "held.dat", "--radio", "--port", radio.devicePath(), "-q"});
    EXPECT_EQ(ExitDone, same.code) << same.err;
    EXPECT_EQ("", same.out + same.err);

    // A port that cannot be opened has its own exit code, apart from that of a radio that does not
    // answer.
    expectFailure(run({"diff", "data.dat", "--radio", "--port", (dir / "no-such-port").string()}),
                  ExitPort, "no-such-port");
}

}  // namespace

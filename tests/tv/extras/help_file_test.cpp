// The help file: what the help compiler writes for a sample source, how the
// reader lays topics out, the compiler's errors, and damaged files.

#define Uses_fpstream
#include <tvision/tv.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A path that cannot be opened gives an empty string, not an error, so a test that needs content
// must check what it got.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A help file opened for reading; the file owns the stream.
std::unique_ptr<THelpFile> openHelp(const std::string &path)
{
    return std::make_unique<THelpFile>(*new fpstream(path.c_str(), std::ios::in));
}

std::vector<std::string> linesOf(THelpTopic &t, int width)
{
    // Line breaks depend on the width, so it is set before the lines are counted. Lines are
    // numbered from 1.
    t.setWidth(width);
    std::vector<std::string> lines;
    char buf[256];
    for (int i = 1; i <= t.numLines(); ++i)
        lines.emplace_back(t.getLine(i, buf, sizeof buf));
    return lines;
}

class Scratch : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process number and the test's name keep tests that run side by side in separate
        // directories. TearDown runs after a failed assertion too, so nothing stays behind.
        dir = fs::temp_directory_path() /
              ("tv2-help-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char *name) { return (dir / name).string(); }

    fs::path dir;
};

TEST(HelpFileTest, SampleTopicsAsCompiled)
{
    auto help = openHelp(HELP_SAMPLE);
    ASSERT_EQ(hfOK, help->status);

    std::unique_ptr<THelpTopic> alpha(help->getTopic(5));
    ASSERT_EQ(2u, alpha->paragraphs.size());
    EXPECT_TRUE(alpha->paragraphs[0].wrap);
    EXPECT_EQ("Alpha wraps here. See Beta\xFFtopic or hcGamma.\n", alpha->paragraphs[0].text);
    EXPECT_FALSE(alpha->paragraphs[1].wrap);
    EXPECT_EQ("\n Fixed one\n   fixed two\n", alpha->paragraphs[1].text);
    ASSERT_EQ(2, alpha->getNumCrossRefs());
    // Offsets count characters from 1. "Alpha wraps here. See " is 22 characters, so the first
    // reference starts at 23; its 10 characters and the 4 of " or " put hcGamma at 22 + 10 + 4 + 1
    // = 37.
    EXPECT_EQ(0x10, alpha->crossRefs[0].ref);
    EXPECT_EQ(23, alpha->crossRefs[0].offset);
    EXPECT_EQ(10, alpha->crossRefs[0].length);
    EXPECT_EQ(40, alpha->crossRefs[1].ref);
    EXPECT_EQ(37, alpha->crossRefs[1].offset);
    EXPECT_EQ(7, alpha->crossRefs[1].length);

    // Two names share one topic; a number given in the source counts too.
    std::unique_ptr<THelpTopic> beta(help->getTopic(16)), betaToo(help->getTopic(17)),
        gamma(help->getTopic(40));
    EXPECT_EQ("Beta back to alpha, none; {x} stays.\n", beta->paragraphs.at(0).text);
    EXPECT_EQ(beta->paragraphs.at(0).text, betaToo->paragraphs.at(0).text);
    ASSERT_EQ(2, beta->getNumCrossRefs());
    EXPECT_EQ(5, beta->crossRefs[0].ref);
    // Context 30 has no topic in the sample, yet the compiled reference keeps its number; the next
    // test shows what getTopic gives for it.
    EXPECT_EQ(30, beta->crossRefs[1].ref);
    EXPECT_EQ("Gamma.\n", gamma->paragraphs.at(0).text);
}

TEST(HelpFileTest, ContextWithoutTopicGivesTheStandardText)
{
    auto help = openHelp(HELP_SAMPLE);
    for (int context : {0, 30, 41, 60000}) {
        std::unique_ptr<THelpTopic> t(help->getTopic(context));
        EXPECT_EQ((std::vector<std::string>{"", " No help available in this context."}),
                  linesOf(*t, 46))
            << context;
    }
}

TEST(HelpTopicTest, LinesWrapAtTheWidth)
{
    struct Case {
        Boolean wrap;
        const char *text;
        int width;
        std::vector<std::string> lines;
    };
    // A line breaks after its last blank that fits, and the blank stays on the line: at 9, "one
    // two " takes 8 and "three" would make it 13. A word longer than the width is cut: at 5,
    // "abcdefghijkl" gives two full pieces and "kl", which shares its line with "mn" (5
    // characters) but not with "mno" (6).
    const Case cases[] = {
        {True, "one two three\n", 9, {"one two ", "three"}},
        {True, "one two three\n", 13, {"one two three"}},
        {True, "abcdefghijkl mn\n", 5, {"abcde", "fghij", "kl mn"}},
        {True, "abcdefghijkl mno\n", 5, {"abcde", "fghij", "kl ", "mno"}},
        // A word ending at the width keeps its line; the blank after it
        // goes with it.
        {True, "aaaa bbbbb ccc\n", 10, {"aaaa bbbbb ", "ccc"}},
        // A leading blank is no place to break.
        {True, " abcdefgh\n", 5, {" abcd", "efgh"}},
        {True, "\n\nafter blanks\n", 20, {"", "", "after blanks"}},
        {False, " kept as it stands, however wide\n", 5, {" kept as it stands, however wide"}},
        {False, "a\nb\n", 1, {"a", "b"}},
    };
    for (const Case &c : cases) {
        THelpTopic t;
        t.addParagraph(c.wrap, c.text);
        EXPECT_EQ(c.lines, linesOf(t, c.width)) << c.text << " at " << c.width;
    }
}

TEST(HelpTopicTest, CrossReferencesFoundOnTheirLines)
{
    THelpTopic t;
    t.addParagraph(True, "first line has a link\n");
    t.addParagraph(False, "\n second\n");
    // Offsets run on across paragraphs and count newlines. The first paragraph takes 22
    // characters, so offset 25 is the third of the second paragraph, after its newline and blank.
    t.addCrossRef(TCrossRef{7, 18, 4});  // "link"
    t.addCrossRef(TCrossRef{8, 25, 6});  // "second"
    t.setWidth(12);                      // "first line ", "has a link"
    TPoint loc;
    uchar length;
    int ref;
    t.getCrossRef(0, loc, length, ref);
    EXPECT_EQ(2, loc.y);
    EXPECT_EQ(6, loc.x);
    EXPECT_EQ(4, length);
    EXPECT_EQ(7, ref);
    t.getCrossRef(1, loc, length, ref);
    EXPECT_EQ(4, loc.y);
    EXPECT_EQ(1, loc.x);
    EXPECT_EQ(8, ref);
}

// Every shortened copy of a good file, and files with one field spoiled,
// are refused with a status; their topics are the standard text.
TEST_F(Scratch, DamagedFilesAreRefused)
{
    const std::string good = readAll(HELP_SAMPLE);
    // The fields spoiled below lie within the first 26 bytes; replace() would throw for a position
    // past the end of a shorter file.
    ASSERT_GT(good.size(), 40u);
    std::vector<std::pair<std::string, std::string>> bad;
    for (size_t n = 0; n < good.size(); ++n)
        bad.emplace_back("cut to " + std::to_string(n), good.substr(0, n));
    // Overwrites bytes in a fresh copy and keeps its length, so the other fields stay where they
    // are.
    auto spoil = [&](const char *what, size_t at, const std::string &bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        bad.emplace_back(what, b);
    };
    spoil("signature", 0, "XBHF");
    // The length is given because a plain conversion would stop at the first zero byte. Numbers
    // are stored low byte first: this one is 65535, and 04 00 00 00 below is 4.
    spoil("recorded size too large", 4, std::string("\xFF\xFF\x00\x00", 4));
    spoil("index past the end", 8, std::string("\xFF\xFF\x00\x00", 4));
    spoil("index inside the header", 8, std::string("\x04\x00\x00\x00", 4));
    spoil("topic record name", 15, "X");
    spoil("paragraph size past the end", 24, std::string("\xFF\xFF", 2));
    spoil("negative paragraph count", 22, std::string("\xFF\xFF", 2));
    bad.emplace_back("garbage", std::string(300, '\x5A'));

    // Each pass rewrites the same path; help is destroyed at the end of the pass, which closes the
    // file before the next write. A refused file must still answer getTopic, with one paragraph
    // and no references where the good topic 5 has two of each.
    for (const auto &c : bad) {
        writeAll(path("bad.HLP"), c.second);
        auto help = openHelp(path("bad.HLP"));
        EXPECT_EQ(hfBadFormat, help->status) << c.first;
        EXPECT_FALSE(help->good()) << c.first;
        std::unique_ptr<THelpTopic> t(help->getTopic(5));
        EXPECT_EQ(1u, t->paragraphs.size()) << c.first;
        EXPECT_EQ(0, t->getNumCrossRefs()) << c.first;
    }
    // The same checks pass the good file, and opening changes no file.
    auto help = openHelp(HELP_SAMPLE);
    EXPECT_EQ(hfOK, help->status);
    writeAll(path("empty.HLP"), "");
    openHelp(path("empty.HLP"));
    EXPECT_EQ(0u, fs::file_size(path("empty.HLP")));
}

TEST_F(Scratch, ReferenceOutsideItsTopicIsRefused)
{
    std::string bytes = readAll(HELP_SAMPLE);
    // The first reference of topic hcAlpha: its offset pushed past the text.
    const std::string text = "Alpha wraps here.";
    size_t at = bytes.find(text);
    ASSERT_NE(std::string::npos, at);
    // Finds the reference list by its bytes, searching on from the topic's text: 2 references, the
    // first to context 0x10 at offset 0x17 (23).
    size_t refs = bytes.find(std::string("\x02\x00\x10\x00\x17\x00", 6), at);
    ASSERT_NE(std::string::npos, refs);
    // This is the low byte of the offset, so 23 becomes 0x70 = 112, while the topic's two
    // paragraphs hold 45 + 25 = 70 characters.
    bytes[refs + 4] = '\x70';
    writeAll(path("ref.HLP"), bytes);
    EXPECT_EQ(hfBadFormat, openHelp(path("ref.HLP"))->status);
}

TEST_F(Scratch, MissingFileIsReported)
{
    EXPECT_EQ(hfNoFile, openHelp(path("absent.HLP"))->status);
}

class CompilerTest : public Scratch {
  protected:
    // Runs the compiler on source; returns its exit status and keeps what
    // it said on the error output.
    int compile(const std::string &source)
    {
        writeAll(path("src.txt"), source);
        // The quotes keep a path with blanks in one piece for the shell. The error output goes to
        // a file because system() returns only a status.
        std::string cmd = std::string("'") + TVHC_PATH + "' '" + path("src.txt") + "' '" +
                          path("out.HLP") + "' '" + HELP_HEADER + "' 2>'" + path("err.txt") + "'";
        int rc = std::system(cmd.c_str());
        said = readAll(path("err.txt"));
        // The wait status holds an exit code only after a normal exit; -1 matches no code the
        // tests expect.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string said;
};

TEST_F(CompilerTest, ErrorsNameFileAndLineAndWriteNothing)
{
    struct Case {
        const char *source;
        const char *message;
    };
    const Case cases[] = {
        {".topic hcAlpha\nok\n.topic hcUnknown\ntext\n",
         "src.txt:3: error: unknown help context hcUnknown"},
        {".topic cmNotAContext\ntext\n", "src.txt:1: error: unknown help context cmNotAContext"},
        {".topic hcAlpha\nsee {x:hcMissing}\n",
         "src.txt:2: error: cross reference to unknown topic hcMissing"},
        {".topic hcAlpha\nopen {ref\n", "src.txt:2: error: cross reference without its closing }"},
        {".topic hcAlpha\na\n.topic hcAlpha\nb\n", "src.txt:3: error: a topic for context 5"},
        {".topic hcAlpha=6\na\n", "src.txt:1: error: hcAlpha is 5 in the headers, not 6"},
        {"text first\n.topic hcAlpha\n", "src.txt:1: error: text before the first .topic"},
        {".topic\nx\n", "src.txt:1: error: topic without a context"},
        {"", "error: no topics"},
    };
    for (const Case &c : cases) {
        // An older output is put in place first, so the check below shows that a failed run
        // removes it, not merely that it creates none.
        writeAll(path("out.HLP"), "old");
        EXPECT_EQ(1, compile(c.source)) << c.source;
        EXPECT_NE(std::string::npos, said.find(c.message)) << c.source << "\nsaid: " << said;
        EXPECT_FALSE(fs::exists(path("out.HLP"))) << c.source;
    }
}

TEST_F(CompilerTest, ReferenceToContextWithoutTopicOnlyWarns)
{
    // Unlike hcMissing in the test above, hcNoTopic is a name the compiler can resolve, so the run
    // succeeds and the file opens.
    EXPECT_EQ(0, compile(".topic hcAlpha\nsee {x:hcNoTopic}\n"));
    EXPECT_NE(std::string::npos, said.find("src.txt:2: warning: no topic for hcNoTopic")) << said;
    EXPECT_EQ(hfOK, openHelp(path("out.HLP"))->status);
}

}  // namespace

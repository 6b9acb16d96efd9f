// File dialogs on the headless device, in a scratch folder: the listing
// and its wildcard, moving between directories, choosing a file by Enter,
// by double click and by typing its name, and Cancel.

#define Uses_TFileDialog
#include <tvision/tv.h>

#include "tv2_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The dialog is 49 x 19, centred on the desktop (rows 1 to 23): its file
// list's first column starts at (19, 9) and is 8 rows high.
const int listX = 19, listY = 9;

class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Short, so that the information pane shows it whole.
        static int count = 0;
        dir = fs::temp_directory_path() /
              ("tv2f-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(dir / "sub");
        fs::create_directories(dir / "Data");
        for (const char *name :
             {"kv4720.dat", "OLD.DAT", "notes.txt", ".hidden.dat", "sub/inner.Dat", "mixed.dAt"})
            std::ofstream(dir / name) << "x";
        oldDir = fs::current_path();
        fs::current_path(dir);
        here = fs::current_path().native() + "/";
    }
    void TearDown() override
    {
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }

    TFileDialog *openDialog()
    {
        dialog = new TFileDialog("*.DAT", "Open a File", "~N~ame", fdOpenButton, 100);
        return dialog;
    }

    // Runs the dialog; returns its result and the chosen name.
    ushort run(std::string *name = nullptr)
    {
        if (!dialog)
            openDialog();
        ushort result = TProgram::deskTop->execView(dialog);
        char buf[MAXPATH];
        dialog->getFileName(buf);
        if (name)
            *name = buf;
        TObject::destroy(dialog);
        dialog = nullptr;
        return result;
    }

    std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        char buf[256];
        for (short i = 0; i < dialog->fileList->range; ++i) {
            dialog->fileList->getText(buf, i, 255);
            names.emplace_back(buf);
        }
        return names;
    }

    THeadless &expectListed(const std::vector<std::string> &names)
    {
        return device.action([this, names] { EXPECT_EQ(names, listed()); });
    }

    fs::path dir, oldDir;
    std::string here;
    THeadless device;
    TestApp app;
    TFileDialog *dialog = nullptr;
};

TEST_F(FileDialogTest, WildcardMatchesWithoutRegardToCase)
{
    openDialog();
    EXPECT_EQ(
        (std::vector<std::string>{"kv4720.dat", "mixed.dAt", "OLD.DAT", "Data/", "sub/", "../"}),
        listed());
    device.action([this] {
        EXPECT_EQ("kv4720.dat", device.textAt(listX, listY, 10));
        EXPECT_EQ("OLD.DAT", device.textAt(listX, listY + 2, 7));
        EXPECT_NE(std::string::npos, device.screenText().find(here + "*.DAT"));
    });
    // A new wildcard typed into the name line relists.
    device.text("*.txt").key(kbEnter);
    expectListed({"notes.txt", "Data/", "sub/", "../"});
    device.key(kbEsc);
    EXPECT_EQ(cmCancel, run());
    EXPECT_FALSE(device.ranDry());
}

TEST(WildcardTest, Matches)
{
    struct Case {
        const char *wild, *name;
        bool match;
    };
    const Case cases[] = {
        {"*.DAT", "kv4720.dat", true},
        {"*.DAT", "OLD.DAT", true},
        {"*.DAT", "x.data", false},
        {"*.DAT", "dat", false},
        {"?.d*", "A.D", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc.", false},
        {"*.*", "README", true},
        {"*", "", true},
        {"k?4720.dat", "kv4720.DAT", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.match, bool(wildcardMatch(c.wild, c.name))) << c.wild << " " << c.name;
}

TEST_F(FileDialogTest, EntersDirectoriesAndGoesUp)
{
    // Tab to the list, down to its fifth entry "sub/", Enter.
    device.key(kbTab).key(kbDown).key(kbDown).key(kbDown).key(kbDown);
    device.action([this] { EXPECT_EQ("sub/*.DAT", std::string(dialog->fileName->data)); });
    device.key(kbEnter);
    expectListed({"inner.Dat", "../"});
    device.action([this] { EXPECT_EQ(here + "sub/", dialog->directory); });
    device.key(kbDown).key(kbEnter);
    expectListed({"kv4720.dat", "mixed.dAt", "OLD.DAT", "Data/", "sub/", "../"});
    device.action([this] { EXPECT_EQ(here, dialog->directory); });
    // Typing a directory's name enters it too.
    device.key(kbShiftTab).text("Data").key(kbEnter);
    device.action([this] { EXPECT_EQ(here + "Data/", dialog->directory); });
    expectListed({"../"});
    device.key(kbEsc);
    EXPECT_EQ(cmCancel, run());
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, EnterInTheListChoosesTheFocusedFile)
{
    std::string name;
    device.key(kbTab).key(kbDown).key(kbDown).key(kbEnter);
    EXPECT_EQ(cmFileOpen, run(&name));
    EXPECT_EQ(here + "OLD.DAT", name);
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, TypingInTheListFindsAnEntry)
{
    // "o" would press Open if the list let it pass; it finds OLD.DAT.
    std::string name;
    device.key(kbTab).text("o");
    device.action([this] { EXPECT_EQ("OLD.DAT", std::string(dialog->fileName->data)); });
    device.text("x");  // no entry starts with "ox": the focus stays
    device.action([this] { EXPECT_EQ("OLD.DAT", std::string(dialog->fileName->data)); });
    device.key(kbBack).key(kbBack).text("MI");
    device.action([this] { EXPECT_EQ("mixed.dAt", std::string(dialog->fileName->data)); });
    device.key(kbEnter);
    EXPECT_EQ(cmFileOpen, run(&name));
    EXPECT_EQ(here + "mixed.dAt", name);
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, DoubleClickChoosesAFile)
{
    std::string name;
    device.click(listX + 2, listY + 1).click(listX + 2, listY + 1);
    EXPECT_NE(cmCancel, run(&name));
    EXPECT_EQ(here + "mixed.dAt", name);
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, DoubleClickOnADirectoryEntersIt)
{
    device.click(listX + 1, listY + 4).click(listX + 1, listY + 4);
    device.action([this] { EXPECT_EQ(here + "sub/", dialog->directory); });
    device.key(kbEsc);
    EXPECT_EQ(cmCancel, run());
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, TypedNamesAreCompletedButNotRequiredToExist)
{
    struct Case {
        const char *typed;
        std::string expected;
    };
    const Case cases[] = {
        {"new", here + "new.DAT"},
        {"  report.bin  ", here + "report.bin"},
        {"sub/../sub/x", here + "sub/x.DAT"},
        {"/tmp/elsewhere.dat", "/tmp/elsewhere.dat"},
    };
    for (const Case &c : cases) {
        std::string name;
        device.text(c.typed).key(kbEnter);
        EXPECT_EQ(cmFileOpen, run(&name)) << c.typed;
        EXPECT_EQ(c.expected, name) << c.typed;
        EXPECT_FALSE(device.ranDry()) << c.typed;
    }
}

TEST_F(FileDialogTest, NamesInMissingDirectoriesOrTooLongAreRefused)
{
    auto refused = [this] {
        EXPECT_NE(std::string::npos, device.screenText().find("Invalid file name."))
            << device.screenText();
    };
    device.text("nowhere/x.dat").key(kbEnter).action(refused);
    // Enter closes the message box; the dialog stays, and Ctrl+Y empties
    // the name line for the next try.
    device.key(kbEnter).key(kbCtrlY);
    // A full path that would not fit MAXPATH bytes is refused, not cut.
    device.text(std::string(MAXPATH - 10, 'n').c_str()).key(kbEnter).action(refused);
    device.key(kbEnter).key(kbCtrlY);
    device.text("nowhere/*.dat").key(kbEnter);
    device.action([this] {
        EXPECT_NE(std::string::npos, device.screenText().find("Invalid drive or directory"))
            << device.screenText();
    });
    device.key(kbEnter).key(kbEsc);
    EXPECT_EQ(cmCancel, run());
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, CancelButtonAndEsc)
{
    openDialog();
    // Cancel is the button below Open, at dialog (35, 6).
    device.click(15 + 35 + 3, 3 + 6);
    EXPECT_EQ(cmCancel, run());
    device.text("kv").key(kbEsc);
    EXPECT_EQ(cmCancel, run());
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, UnreadableDirectoriesAndOddNames)
{
    std::ofstream(dir / "bad\xff\xfe.dat") << "x";
    openDialog();
    EXPECT_EQ("bad\xff\xfe.dat", listed().at(0));
    dialog->fileList->readDirectory("/nonexistent/dir/", "*.DAT");
    EXPECT_EQ((std::vector<std::string>{"../"}), listed());
    dialog->fileList->readDirectory("/", "*.nothing-matches");
    for (const std::string &n : listed())
        EXPECT_EQ('/', n.back()) << n;
    device.key(kbEsc);
    EXPECT_EQ(cmCancel, run());
}

TEST_F(FileDialogTest, DirectoryDeeperThanAPathIsListed)
{
    fs::path deep = dir / std::string(MAXPATH, 'd');
    fs::create_directories(deep);
    std::ofstream(deep / "a.dat") << "x";
    fs::current_path(deep);
    openDialog();
    EXPECT_EQ(fs::current_path().native() + "/", dialog->directory);
    EXPECT_EQ((std::vector<std::string>{"a.dat", "../"}), listed());
    device.key(kbEsc);
    EXPECT_EQ(cmCancel, run());
}

TEST_F(FileDialogTest, DataRecordWithAWildcardSetsTheListing)
{
    openDialog();
    char rec[MAXPATH] = "sub/*.dat";
    dialog->setData(rec);
    EXPECT_EQ(here + "sub/", dialog->directory);
    EXPECT_EQ((std::vector<std::string>{"inner.Dat", "../"}), listed());
    char out[MAXPATH] = "x";
    strcpy(dialog->fileName->data, "inner.Dat");
    dialog->getData(out);
    EXPECT_EQ(here + "sub/inner.Dat", std::string(out));
    device.key(kbEsc);
    EXPECT_EQ(cmCancel, run());
}

TEST_F(FileDialogTest, HistoryKeepsConfirmedNames)
{
    clearHistory();
    device.text("first").key(kbEnter);
    run();
    openDialog();
    // Down in the name line opens the list; the earlier name is offered.
    device.key(kbDown).key(kbEnter);
    device.action([this] { EXPECT_EQ("first", std::string(dialog->fileName->data)); });
    device.key(kbEsc);
    EXPECT_EQ(cmCancel, run());
    EXPECT_EQ(2, historyCount(100));
    EXPECT_FALSE(device.ranDry());
}

TEST_F(FileDialogTest, HistoryListOpensOverTheNameLine)
{
    clearHistory();
    historyAdd(100, "older.dat");
    openDialog();
    // The name line is (3, 3, 31, 4) in the dialog at (15, 2); the list
    // covers it from the row above, one column wider on each side.
    device.key(kbDown);
    device.action([this] {
        EXPECT_EQ(TRect(2, 2, 32, 10), dialog->current->getBounds());
        EXPECT_EQ(0xC9, device.charAt(17, 5));
        EXPECT_EQ(0xC8, device.charAt(17, 12));
        // Newest first: the line's own text, then the earlier name.
        EXPECT_EQ("*.DAT", device.textAt(19, 6, 5));
        EXPECT_EQ("older.dat", device.textAt(19, 7, 9));
    });
    device.key(kbEsc).key(kbEsc);
    EXPECT_EQ(cmCancel, run());
    EXPECT_FALSE(device.ranDry());
}

}  // namespace

// Whole data sets on disk: what a save leaves behind when it succeeds and
// when it fails, and which files a load accepts.

#include "app/datafile.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class DataFileTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = scratchDir(); }
    void TearDown() override { fs::remove_all(dir); }

    // Files in the scratch folder other than the given one.
    int otherFiles(const fs::path &keep) const
    {
        int n = 0;
        for (const auto &e : fs::directory_iterator(dir))
            n += e.path() != keep;
        return n;
    }

    fs::path dir;
};

TEST_F(DataFileTest, SavedDataSetLoadsBackEqual)
{
    DataSet written = sampleData();
    fs::path name = dir / "fleet.dat";
    ASSERT_TRUE(written.save(name));
    EXPECT_EQ(DataFileSize, fs::file_size(name));
    EXPECT_EQ(0, otherFiles(name));

    DataSet read;
    ASSERT_TRUE(read.load(name));
    EXPECT_TRUE(written == read);
}

TEST_F(DataFileTest, SaveReplacesOldFileKeepingItsPermissions)
{
    fs::path name = dir / "fleet.dat";
    writeBytes(name, std::string(DataFileSize, 'x'));
    ::chmod(name.c_str(), 0640);

    ASSERT_TRUE(sampleData().save(name));
    DataSet read;
    ASSERT_TRUE(read.load(name));
    EXPECT_TRUE(sampleData() == read);
    EXPECT_EQ(fs::perms(0640), fs::status(name).permissions() & fs::perms::mask);
}

TEST_F(DataFileTest, SaveThroughLinkWritesTheLinkedFile)
{
    fs::path target = dir / "real.dat";
    fs::path link = dir / "link.dat";
    writeBytes(target, "old");
    fs::create_symlink(target, link);

    ASSERT_TRUE(sampleData().save(link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(DataFileSize, fs::file_size(target));
}

TEST_F(DataFileTest, FailedSaveLeavesNothingChanged)
{
    // A name that cannot be written, and a disk that fills up part way
    // through the file (a file size limit below the data file's size).
    struct Case {
        const char *what;
        const char *name;
        rlim_t sizeLimit;
    };
    const Case cases[] = {
        {"a folder of that name", "folder.dat", RLIM_INFINITY},
        {"a missing folder", "missing/fleet.dat", RLIM_INFINITY},
        {"a full disk", "fleet.dat", 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir / "folder.dat");
        fs::path name = dir / c.name;
        const std::string old = "the old file";
        if (!fs::exists(name) && fs::exists(name.parent_path()))
            writeBytes(name, old);

        rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = c.sizeLimit;
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limited);
        bool saved_ok = sampleData().save(name);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(saved_ok);
        if (fs::is_regular_file(name)) {
            EXPECT_EQ(old, bytesOf(name));
            EXPECT_EQ(1, otherFiles(name));  // the folder only, no leftovers
        }
    }
}

TEST_F(DataFileTest, LoadAcceptsOnlyWholeDataFiles)
{
    // A file of another size than a data file's: shorter ones are refused
    // and leave every record as it was; longer ones give their first part.
    DataSet source = sampleData();
    fs::path whole = dir / "whole.dat";
    ASSERT_TRUE(source.save(whole));
    const std::string bytes = bytesOf(whole);

    struct Case {
        const char *what;
        std::string content;
        bool loads;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"only the features", bytes.substr(0, featureData::FileSize), false},
        {"one byte short", bytes.substr(0, DataFileSize - 1), false},
        {"exact", bytes, true},
        {"with bytes after it", bytes + std::string(100, '\xEE'), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::path name = dir / "case.dat";
        writeBytes(name, c.content);
        DataSet target;
        std::strcpy(target.calls[3].cellLine2, "KEEP");
        DataSet before = target;

        EXPECT_EQ(c.loads, target.load(name));
        EXPECT_TRUE((c.loads ? source : before) == target);
    }
}

TEST_F(DataFileTest, LoadOfMissingFileFails)
{
    DataSet d;
    EXPECT_FALSE(d.load(dir / "none.dat"));
}

}  // namespace

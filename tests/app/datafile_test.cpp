// Whole data sets on disk: what a save leaves behind when it succeeds and
// when it fails, and which files a load accepts.

#include "app/datafile.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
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
    // A name that cannot be written, a size limit below the data file's
    // size (the program must not die of SIGXFSZ), and names that are, or
    // lead to, something other than a regular file: each is refused, the
    // old file or thing stays as it was, and no file of the save is left.
    struct Case {
        const char *what;
        const char *name;
        rlim_t sizeLimit;
        bool link;  // the name is a link to the thing that is not a file
        NotAFile kind;
    };
    const Case cases[] = {
        {"a folder of that name", "folder.dat", RLIM_INFINITY, false, NotAFile::Folder},
        {"a missing folder", "missing/fleet.dat", RLIM_INFINITY, false, NotAFile::Folder},
        {"a size limit", "fleet.dat", 4096, false, NotAFile::Folder},
        {"a FIFO", "pipe.dat", RLIM_INFINITY, false, NotAFile::Fifo},
        {"a link to a FIFO", "pipe.dat", RLIM_INFINITY, true, NotAFile::Fifo},
        {"a socket", "socket.dat", RLIM_INFINITY, false, NotAFile::Socket},
        {"a link to a device", "device.dat", RLIM_INFINITY, true, NotAFile::Device},
        {"a link to a folder", "folder.dat", RLIM_INFINITY, true, NotAFile::Folder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::path name = dir / c.name;
        fs::path thing = c.link ? dir / "thing" : name;
        if (fs::path(c.name).parent_path().empty()) {
            if (c.sizeLimit != RLIM_INFINITY)
                writeBytes(name, "the old file");
            else
                makeNotAFile(thing, c.kind);
        }
        if (c.link)
            fs::create_symlink(thing, name);
        std::set<fs::path> before{fs::directory_iterator(dir), fs::directory_iterator()};

        rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = c.sizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        bool savedOk = sampleData().save(name);
        ::setrlimit(RLIMIT_FSIZE, &saved);

        EXPECT_FALSE(savedOk);
        std::set<fs::path> after{fs::directory_iterator(dir), fs::directory_iterator()};
        EXPECT_EQ(before, after);  // nothing added, nothing removed
        if (c.sizeLimit != RLIM_INFINITY) {
            EXPECT_EQ("the old file", bytesOf(name));
        } else if (fs::exists(fs::symlink_status(thing))) {
            EXPECT_TRUE(isStill(thing, c.kind));
        }
    }
}

TEST_F(DataFileTest, SaveOnAFullFileSystemLeavesNothingChanged)
{
    // A small file system of its own, in a child with a mount namespace of
    // its own (as a user namespace's root where the test is not root).
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(77);
            writeBytes("/proc/self/setgroups", "deny");
            writeBytes("/proc/self/uid_map", "0 " + uid + " 1");
            writeBytes("/proc/self/gid_map", "0 " + gid + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("kv4720-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        fs::path name = dir / "fleet.dat";
        writeBytes(name, "the old file");
        // Fill what is left.
        std::FILE *filler = std::fopen((dir / "filler").c_str(), "wb");
        if (!filler)
            ::_exit(2);
        const std::string chunk(4096, 'x');
        while (std::fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        int failures = sampleData().save(name) ? 4 : 0;
        failures |= bytesOf(name) == "the old file" ? 0 : 8;
        int files = 0;
        for (const auto &e : fs::directory_iterator(dir))
            files += e.exists();
        failures |= files == 2 ? 0 : 16;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(0, WEXITSTATUS(status) & 4) << "the save succeeded";
    EXPECT_EQ(0, WEXITSTATUS(status) & 8) << "the old file changed";
    EXPECT_EQ(0, WEXITSTATUS(status) & 16) << "files added or removed";
    EXPECT_EQ(0, WEXITSTATUS(status) & ~(4 | 8 | 16));
}

TEST_F(DataFileTest, SaveAmongStaleTemporaryFiles)
{
    // Leftovers of saves that were killed, under every name an earlier
    // save would have tried: a save still succeeds and leaves them be.
    fs::path name = dir / "kv4720.dat";
    writeBytes(name, "old");
    for (int n = 0; n < 100; ++n)
        writeBytes(dir / ("kv4720.dat.new" + std::to_string(n)), "stale");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(sampleData().save(name));
        EXPECT_EQ(100, otherFiles(name));
    }
    DataSet read;
    ASSERT_TRUE(read.load(name));
    EXPECT_TRUE(sampleData() == read);
}

TEST_F(DataFileTest, LoadAcceptsOnlyWholeDataFiles)
{
    // A file of another size than a data file's, shorter or longer, is not
    // one and leaves every record as it was; so does anything but a
    // regular file, which is never waited on.
    DataSet source = sampleData();
    fs::path whole = dir / "whole.dat";
    ASSERT_TRUE(source.save(whole));
    const std::string bytes = bytesOf(whole);

    struct Case {
        const char *what;
        std::string content;  // of a regular file, unless notAFile is set
        bool loads;
        bool notAFile = false;
        NotAFile kind = NotAFile::Fifo;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"only the features", bytes.substr(0, featureData::FileSize), false},
        {"one byte short", bytes.substr(0, DataFileSize - 1), false},
        {"exact", bytes, true},
        {"one byte more", bytes + "\xEE", false},
        {"a 13 000 byte log", bytes + std::string(13000 - DataFileSize, '\xEE'), false},
        {"a FIFO", "", false, true, NotAFile::Fifo},
        {"a folder", "", false, true, NotAFile::Folder},
        {"a device", "", false, true, NotAFile::Device},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::path name = dir / "case.dat";
        fs::remove_all(name);
        if (c.notAFile)
            makeNotAFile(name, c.kind);
        else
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

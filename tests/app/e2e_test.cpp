// The real program in a real terminal (tmux), with kv4720-sim as the radio
// where one is needed: what a dealer sees and what ends up on disk. Each
// test has its own folder, emulator and tmux server.

#include "app/datafile.h"
#include "image/prg_maps.h"
#include "test_files.h"
#include "tests/support/sim_radio.h"
#include "tests/support/tmux_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The radio's memory holding the image of a data set: the image's bytes
// and its checksum.
std::vector<uint8_t> radioMemory(const DataSet &d)
{
    radio_map image;
    image.features = radio_features(d.features);
    for (int i = 0; i < SystemCount; ++i)
        image.system[i] = d.systems[i];
    for (int i = 0; i < CallCount; ++i)
        image.system[i] = d.calls[i];
    const auto *bytes = reinterpret_cast<const uint8_t *>(&image);
    std::vector<uint8_t> memory(bytes, bytes + sizeof image);
    uint8_t sum = 0;
    for (uint8_t b : memory)
        sum = uint8_t(sum + b);
    memory.push_back(uint8_t(0xFF - sum));
    return memory;
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { dir = scratchDir(); }
    void TearDown() override
    {
        session.reset();
        sim.reset();
        fs::remove_all(dir);
    }

    // Starts the emulator (with its fault options, holding memory when
    // given) as the radio on COM1.
    void startRadio(const std::vector<std::string> &options = {},
                    const std::vector<uint8_t> &memory = {})
    {
        sim = std::make_unique<testsupport::SimRadio>(options, memory);
        ASSERT_TRUE(sim->ok());
        env["KV4720_COM1"] = sim->linkPath();
    }

    // Starts the program (by default the one built) in the test's folder.
    void startProgram(const std::string &program = KV_PROGRAM)
    {
        env.emplace("KV4720_COM1", (dir / "no-radio").string());
        session = std::make_unique<TmuxSession>(program, dir.string(), env);
        ASSERT_TRUE(session->start());
    }

    // Waits for the desktop with its status line.
    void waitForDesktop() { ASSERT_TRUE(session->waitFor("F10 Menu")) << session->screen(); }

    // Waits for a message box's text, then closes it with Enter.
    void answer(const std::string &text, double seconds = 5)
    {
        ASSERT_TRUE(session->waitFor(text, seconds)) << session->screen();
        session->keys("Enter");
        ASSERT_TRUE(session->waitGone(text)) << session->screen();
    }

    // Opens the call editor on call 1, types a new first name line over
    // the old one and leaves with OK, which marks the data unsaved.
    void nameCall1(const std::string &name)
    {
        session->keys("M-c");
        ASSERT_TRUE(session->waitFor("Call 1")) << session->screen();
        session->type(name);
        ASSERT_TRUE(session->waitFor(name)) << session->screen();
        session->keys("M-k");
        ASSERT_TRUE(session->waitGone("Call 1")) << session->screen();
    }

    // Opens the call editor on call 1 and returns its screen, then leaves
    // it with Esc. As the program handles one key after the other, the
    // editor's opening also tells that every command before it has run.
    std::string call1Screen()
    {
        session->keys("M-c");
        EXPECT_TRUE(session->waitFor("Call 1")) << session->screen();
        // The Cancel button is drawn last, below the name lines.
        EXPECT_TRUE(session->waitFor("Cancel")) << session->screen();
        std::string shown = session->screen();
        session->keys("Escape");
        EXPECT_TRUE(session->waitGone("Call 1")) << session->screen();
        return shown;
    }

    // File / Save, once it has run.
    void save()
    {
        session->keys("M-f s");
        call1Screen();
    }

    // Answers the question before unsaved data are dropped, in its
    // confirmation box, with the key of Yes or No.
    void answerDiscard(const std::string &key)
    {
        ASSERT_TRUE(session->waitFor("Discard unsaved data?")) << session->screen();
        const std::string shown = session->screen();
        EXPECT_NE(std::string::npos, shown.find("Confirm")) << shown;
        EXPECT_NE(std::string::npos, shown.find("Yes")) << shown;
        EXPECT_NE(std::string::npos, shown.find("No")) << shown;
        session->keys(key);
        ASSERT_TRUE(session->waitGone("Discard unsaved data?")) << session->screen();
    }

    void quit()
    {
        session->keys("M-x");
        ASSERT_TRUE(session->waitExit()) << session->screen();
        EXPECT_EQ(0, session->exitStatus()) << session->screen();
    }

    fs::path dir;
    std::map<std::string, std::string> env;
    std::unique_ptr<testsupport::SimRadio> sim;
    std::unique_ptr<TmuxSession> session;
};

TEST_F(EndToEnd, FirstStartInEmptyFolder)
{
    startProgram();
    answer("Unable to load file kv4720.dat.");
    waitForDesktop();
    EXPECT_EQ(std::string::npos, session->screen().find("Unable"));
    quit();
    EXPECT_EQ(defaultDataFile(), bytesOf(dir / "kv4720.dat"));
    EXPECT_EQ("1\r\n", bytesOf(dir / "kv4720.cfg"));
}

TEST_F(EndToEnd, WriteThenVerify)
{
    startRadio();
    ASSERT_TRUE(sampleData().save(dir / "kv4720.dat"));
    startProgram();
    waitForDesktop();

    session->keys("M-p w");
    ASSERT_TRUE(session->waitFor("Write Address=", 30)) << session->screen();
    answer("Finish writing data from the radio.", 150);

    session->keys("M-p v");
    answer("There is no difference.", 90);
    quit();
    EXPECT_TRUE(sim->memory() == radioMemory(sampleData()));
    EXPECT_TRUE(fs::exists(dir / "write.hex"));
    EXPECT_TRUE(fs::exists(dir / "read.hex"));
}

TEST_F(EndToEnd, ReadReplacesRecordsAsTheRadioHoldsThem)
{
    // The radio holds the image of the sample data set; the program starts
    // from the defaults and reads it.
    const DataSet sent = sampleData();
    startRadio({}, radioMemory(sent));
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    startProgram();
    waitForDesktop();

    session->keys("M-p r");
    answer("Finish reading data from the radio.", 90);
    quit();

    DataSet got;
    ASSERT_TRUE(got.load(dir / "kv4720.dat"));
    // What the radio cannot hold comes back at its empty value.
    EXPECT_STREQ("", got.features.comments);
    EXPECT_EQ(1, got.features.features);
    EXPECT_EQ(5, got.features.dropOutDelay);
    EXPECT_EQ(7, got.features.asqs);
    EXPECT_TRUE(got.systems[2] == sent.systems[2]);
    EXPECT_EQ(7, got.systems[2].preferredScan[2]);
    EXPECT_TRUE(got.calls[0] == sent.calls[0]);
    EXPECT_TRUE(got.systems[0] == systemData());
    EXPECT_TRUE(got.calls[1] == callData());
}

TEST_F(EndToEnd, ReadFromSilentRadioChangesNothing)
{
    startRadio({"--silent"});
    ASSERT_TRUE(sampleData().save(dir / "kv4720.dat"));
    const std::string before = bytesOf(dir / "kv4720.dat");
    startProgram();
    waitForDesktop();

    session->keys("M-p r");
    answer("Unable to load data from the radio.", 60);
    quit();
    EXPECT_EQ(before, bytesOf(dir / "kv4720.dat"));
}

TEST_F(EndToEnd, SetupShowsTheRememberedPortAndChangesIt)
{
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    writeBytes(dir / "kv4720.cfg", "3\r\n");
    startProgram();
    waitForDesktop();
    session->keys("M-Space s");
    ASSERT_TRUE(session->waitFor("(\xE2\x80\xA2) Com3:")) << session->screen();
    session->keys("M-s Down Enter");
    ASSERT_TRUE(session->waitGone("Serial Port")) << session->screen();
    quit();
    EXPECT_EQ("4\r\n", bytesOf(dir / "kv4720.cfg"));
}

TEST_F(EndToEnd, PrintAndPageEjectThroughAPrinterCommand)
{
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    env["KV4720_PRINTER"] = "|cat >> printed.txt";
    startProgram();
    waitForDesktop();
    session->keys("M-f p");
    session->keys("M-n");
    quit();
    EXPECT_EQ(std::string("Radio Features\r\n\r\nComments:  \r\nDrop Out Delay:  4 seconds\r\n"
                          "Adaptive Scan Queue Size:  4\r\nFeatures: \r\n\f\x1B"
                          "E"),
              bytesOf(dir / "printed.txt"));
}

TEST_F(EndToEnd, HelpOnTheFocusedFieldOfTheCallDialog)
{
    fs::copy_file(KV_HELP_FILE, dir / "kv4720.HLP");
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    startProgram();
    waitForDesktop();
    session->keys("M-c");
    ASSERT_TRUE(session->waitFor("Call 1")) << session->screen();
    session->keys("F1");
    ASSERT_TRUE(session->waitFor("The two lines the radio shows")) << session->screen();
    // F1 inside the help window opens no second one: one Esc closes help.
    session->keys("F1");
    EXPECT_FALSE(session->waitFor("Using help", 0.5)) << session->screen();
    session->keys("Escape");
    ASSERT_TRUE(session->waitGone("The two lines the radio shows")) << session->screen();
    session->keys("Escape");
    ASSERT_TRUE(session->waitGone("Call 1")) << session->screen();
    quit();
}

TEST_F(EndToEnd, HelpFileMissing)
{
    // A copy of the program where no help file lies beside it.
    fs::create_directory(dir / "bin");
    fs::copy_file(KV_PROGRAM, dir / "bin" / "kv4720");
    fs::permissions(dir / "bin" / "kv4720", fs::perms::owner_all);
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    startProgram((dir / "bin" / "kv4720").string());
    waitForDesktop();
    session->keys("F1");
    answer("Could not open help file");
    quit();
}

TEST_F(EndToEnd, RightClickIsIgnored)
{
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    startProgram();
    waitForDesktop();
    // SGR mouse reports at column 7, row 1 ("File"): right, then left.
    session->raw("\x1b[<2;7;1M\x1b[<2;7;1m");
    EXPECT_FALSE(session->waitFor("Save As", 1)) << session->screen();
    session->raw("\x1b[<0;7;1M\x1b[<0;7;1m");
    EXPECT_TRUE(session->waitFor("Save As")) << session->screen();
    session->keys("Escape");
    quit();
}

TEST_F(EndToEnd, ShellAndBack)
{
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    env["COMSPEC"] = "/bin/sh";
    startProgram();
    waitForDesktop();
    session->keys("M-Space d");
    ASSERT_TRUE(session->waitFor("Type EXIT to return...")) << session->screen();
    EXPECT_EQ(std::string::npos, session->screen().find("F10 Menu"));
    session->type("echo shell-ran > shell.txt; exit");
    session->keys("Enter");
    waitForDesktop();
    EXPECT_NE(std::string::npos, session->screen().find("Program"));
    EXPECT_TRUE(fs::exists(dir / "shell.txt"));
    quit();
}

TEST_F(EndToEnd, HangUpSavesTheWorkingData)
{
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    startProgram();
    waitForDesktop();
    session->keys("M-g");
    ASSERT_TRUE(session->waitFor("Radio Features")) << session->screen();
    session->type("kept on hang-up");
    session->keys("M-k");
    ASSERT_TRUE(session->waitGone("Radio Features")) << session->screen();
    session->keys("M-a");
    ASSERT_TRUE(session->waitFor("Version 1.04")) << session->screen();

    ASSERT_EQ(0, ::kill(pid_t(session->pid()), SIGHUP));
    ASSERT_TRUE(session->waitExit());
    EXPECT_EQ(0, session->exitStatus()) << session->screen();
    DataSet got;
    ASSERT_TRUE(got.load(dir / "kv4720.dat"));
    EXPECT_STREQ("kept on hang-up", got.features.comments);
    EXPECT_EQ("1\r\n", bytesOf(dir / "kv4720.cfg"));
}

TEST_F(EndToEnd, FileMenuCommands)
{
    const fs::path fleet = dir / "fleet.DAT";
    // The file dialogs hand back the full path, which the program cuts
    // after 79 characters.
    ASSERT_LT(fleet.string().size(), 80u) << fleet;
    const DataSet sample = sampleData();
    ASSERT_TRUE(sample.save(dir / "kv4720.dat"));
    const std::string started = bytesOf(dir / "kv4720.dat");
    startProgram();
    waitForDesktop();

    // Save As to a name without extension: ".DAT" is added.
    nameCall1("FIRST");
    session->keys("M-f a");
    ASSERT_TRUE(session->waitFor("Save File As")) << session->screen();
    EXPECT_NE(std::string::npos, session->screen().find("Name")) << session->screen();
    session->type("fleet");
    session->keys("Enter");
    ASSERT_TRUE(session->waitGone("Save File As")) << session->screen();
    ASSERT_TRUE(fs::exists(fleet));
    EXPECT_FALSE(fs::exists(dir / "fleet"));
    EXPECT_EQ(9688u, fs::file_size(fleet));
    DataSet got;
    ASSERT_TRUE(got.load(fleet));
    EXPECT_STREQ("FIRST", got.calls[0].cellLine1);
    EXPECT_STREQ("DISPATCH", got.calls[0].cellLine2);
    EXPECT_STREQ("Harbour fleet", got.features.comments);
    EXPECT_TRUE(got.systems[2] == sample.systems[2]);

    // New answered No keeps the changed data under the saved-as name:
    // Save writes them there.
    nameCall1("SECOND");
    session->keys("M-f n");
    answerDiscard("n");
    EXPECT_NE(std::string::npos, call1Screen().find("SECOND"));
    save();
    ASSERT_TRUE(got.load(fleet));
    EXPECT_STREQ("SECOND", got.calls[0].cellLine1);
    EXPECT_STREQ("Harbour fleet", got.features.comments);
    EXPECT_TRUE(bytesOf(dir / "kv4720.dat") == started) << "kv4720.dat was written";

    // New answered Yes: every record at its default, and the file name
    // back to kv4720.dat.
    nameCall1("THIRD");
    session->keys("M-f n");
    answerDiscard("y");
    EXPECT_EQ(std::string::npos, call1Screen().find("THIRD"));
    save();
    EXPECT_TRUE(bytesOf(dir / "kv4720.dat") == defaultDataFile()) << "not the defaults";
    ASSERT_TRUE(got.load(fleet));
    EXPECT_STREQ("SECOND", got.calls[0].cellLine1);

    // Open over unsaved changes asks nothing and replaces the records by
    // the file's.
    nameCall1("FOURTH");
    session->keys("M-f o");
    ASSERT_TRUE(session->waitFor("Open a File")) << session->screen();
    EXPECT_NE(std::string::npos, session->screen().find("Name")) << session->screen();
    session->type("fleet.DAT");
    session->keys("Enter");
    ASSERT_TRUE(session->waitGone("Open a File")) << session->screen();
    const std::string opened = call1Screen();
    EXPECT_EQ(std::string::npos, opened.find("Discard")) << opened;
    EXPECT_NE(std::string::npos, opened.find("SECOND")) << opened;
    EXPECT_NE(std::string::npos, opened.find("DISPATCH")) << opened;

    // Save goes to the opened file; Quit writes its data to kv4720.dat.
    nameCall1("FIFTH");
    save();
    EXPECT_TRUE(bytesOf(dir / "kv4720.dat") == defaultDataFile()) << "kv4720.dat was written";
    ASSERT_TRUE(got.load(fleet));
    EXPECT_STREQ("FIFTH", got.calls[0].cellLine1);
    quit();
    EXPECT_EQ(9688u, fs::file_size(dir / "kv4720.dat"));
    EXPECT_TRUE(bytesOf(dir / "kv4720.dat") == bytesOf(fleet)) << "not fleet.DAT's data";
    ASSERT_TRUE(got.load(dir / "kv4720.dat"));
    EXPECT_STREQ("FIFTH", got.calls[0].cellLine1);
    EXPECT_STREQ("DISPATCH", got.calls[0].cellLine2);
    EXPECT_EQ(3, got.calls[0].systemNumber);
    EXPECT_STREQ("Harbour fleet", got.features.comments);
    EXPECT_TRUE(got.systems[2] == sample.systems[2]);
}

}  // namespace

// The real program in a real terminal (tmux), with kv4720-sim as the radio
// where one is needed: what a dealer sees and what ends up on disk. Each
// test has its own folder, emulator and tmux server.

#include "app/datafile.h"
#include "test_files.h"
#include "tests/support/sim_radio.h"
#include "tests/support/tmux_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

    // Types key once the transfer shows its progress text. The key is
    // dropped when the transfer ends: its result waits for a key pressed
    // after it appeared, and is then closed.
    void typeDuringTransfer(const std::string &progress, const std::string &key,
                            const std::string &result, double seconds)
    {
        ASSERT_TRUE(session->waitFor(progress, 30)) << session->screen();
        session->keys(key);
        ASSERT_TRUE(session->waitFor(result, seconds)) << session->screen();
        EXPECT_FALSE(session->waitGone(result, 1)) << "closed unseen";
        answer(result);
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

    // Starts the program (after the shell commands in limits) under a
    // shell that then notes its exit status and the terminal's settings in
    // the folder watch/ and stays, so that tmux keeps showing what the
    // program left the terminal in.
    void startWatched(const std::string &limits = "")
    {
        fs::create_directory(dir / "watch");
        const fs::path script = dir / "watch" / "run.sh";
        writeBytes(script, "#!/bin/sh\n" + limits + "\n" + shellQuote(KV_PROGRAM) +
                               "\necho $? > watch/status\nstty -a > watch/stty\n: > watch/ended\n"
                               "exec sleep 60\n");
        fs::permissions(script, fs::perms::owner_all);
        startProgram(script.string());
    }

    // The watched program, a child of the shell tmux runs.
    pid_t watchedPid()
    {
        long shell = session->pid();
        std::string children = bytesOf("/proc/" + std::to_string(shell) + "/task/" +
                                       std::to_string(shell) + "/children");
        return pid_t(std::atol(children.c_str()));
    }

    // Waits for the watched program to end; its exit status, then the
    // terminal as it left it: echo and line editing on, the main screen,
    // mouse reports off, the cursor shown.
    void expectEndedAndTerminalGivenBack(int status = 0)
    {
        ASSERT_TRUE(session->waitForScreen(
            [&](const std::string &) { return fs::exists(dir / "watch" / "ended"); }, 10))
            << session->screen();
        EXPECT_EQ(std::to_string(status) + "\n", bytesOf(dir / "watch" / "status"));
        std::istringstream settings(bytesOf(dir / "watch" / "stty"));
        std::set<std::string> words;
        for (std::string w; settings >> w;)
            words.insert(w);
        for (const char *mode : {"echo", "icanon", "isig"})
            EXPECT_EQ(1u, words.count(mode)) << mode << " off: " << bytesOf(dir / "watch" / "stty");
        EXPECT_EQ("0", session->pane("#{alternate_on}")) << "still on the alternate screen";
        EXPECT_EQ("0", session->pane("#{mouse_any_flag}")) << "mouse reports still on";
        EXPECT_EQ("1", session->pane("#{cursor_flag}")) << "cursor still hidden";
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

TEST_F(EndToEnd, WriteLeavesTheImageInTheRadio)
{
    startRadio();
    ASSERT_TRUE(sampleData().save(dir / "kv4720.dat"));
    startProgram();
    waitForDesktop();

    session->keys("M-p w");
    typeDuringTransfer("Write Address=", "Enter", "Finish writing data from the radio.", 150);
    quit();
    EXPECT_TRUE(sim->memory() == radioMemory(sampleData()));
    EXPECT_TRUE(fs::exists(dir / "write.hex"));
    EXPECT_TRUE(fs::exists(dir / "read.hex"));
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

TEST_F(EndToEnd, HangUpAndTerminationSaveTheWorkingData)
{
    // The signal comes while a dialog or a question is open, or once a FIFO
    // in the data file's place was refused: the program ends as at Quit,
    // data and port saved (a FIFO left alone), the terminal given back.
    struct Case {
        int sig;
        const char *keys;   // what opens the box, after an edit
        const char *shows;  // and what it shows
        bool fifo;          // kv4720.dat a FIFO, nothing edited
    };
    const Case cases[] = {
        {SIGHUP, "M-a", "Version 1.04", false},
        {SIGTERM, "M-f n", "Discard unsaved data?", false},
        {SIGTERM, "", "Unable to load file kv4720.dat.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + ", " + c.shows);
        session.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.fifo)
            makeNotAFile(dir / "kv4720.dat", NotAFile::Fifo);
        else
            writeBytes(dir / "kv4720.dat", defaultDataFile());
        startWatched();
        if (!c.fifo) {
            waitForDesktop();
            session->keys("M-g");
            ASSERT_TRUE(session->waitFor("Radio Features")) << session->screen();
            session->type("kept on hang-up");
            session->keys("M-k");
            ASSERT_TRUE(session->waitGone("Radio Features")) << session->screen();
            session->keys(c.keys);
        }
        ASSERT_TRUE(session->waitFor(c.shows)) << session->screen();

        ASSERT_EQ(0, ::kill(watchedPid(), c.sig));
        expectEndedAndTerminalGivenBack();
        EXPECT_EQ("1\r\n", bytesOf(dir / "kv4720.cfg"));
        if (c.fifo) {
            EXPECT_TRUE(isStill(dir / "kv4720.dat", NotAFile::Fifo));
            continue;
        }
        DataSet got;
        ASSERT_TRUE(got.load(dir / "kv4720.dat"));
        EXPECT_STREQ("kept on hang-up", got.features.comments);
    }
}

TEST_F(EndToEnd, SizeLimitMakesTheSaveFailInsteadOfEndingTheProgram)
{
    // Below the data file's size (ulimit -f counts blocks of 512 bytes
    // here): Quit reports the failed save, the old file stays, nothing is
    // left behind, and the program ends of its own accord.
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    startWatched("ulimit -f 4");
    waitForDesktop();
    session->keys("M-g");
    ASSERT_TRUE(session->waitFor("Radio Features")) << session->screen();
    session->type("not saved");
    session->keys("M-k");
    ASSERT_TRUE(session->waitGone("Radio Features")) << session->screen();
    session->keys("M-x");
    answer("Unable to save data");  // to file kv4720.dat, on the box's next line
    expectEndedAndTerminalGivenBack();
    EXPECT_EQ(defaultDataFile(), bytesOf(dir / "kv4720.dat"));
    std::vector<std::string> files;
    for (const auto &e : fs::directory_iterator(dir))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"kv4720.cfg", "kv4720.dat", "watch"}), files);
}

TEST_F(EndToEnd, FailingPrinterCommandIsToldAndKeepsOffTheScreen)
{
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    env["KV4720_PRINTER"] = "|nosuchcommand-kv4720";
    startProgram();
    waitForDesktop();
    session->keys("M-f p");
    ASSERT_TRUE(session->waitFor("Unable to access the printer.")) << session->screen();
    EXPECT_EQ(std::string::npos, session->screen().find("not found")) << session->screen();
    answer("Unable to access the printer.");
    EXPECT_EQ(std::string::npos, session->screen().find("not found")) << session->screen();
    quit();
}

TEST_F(EndToEnd, FeaturesDialogThroughResizes)
{
    // The terminal shrunk to 20 x 5, grown to 300 x 100 and back to 80 x 25
    // with the dialog open: every cell as before. Then opened at 60 x 20,
    // where it is wider than the screen: its left edge is on the screen,
    // and back at 80 x 25 the whole dialog is.
    const std::string topLeft = "\xE2\x95\x94", topRight = "\xE2\x95\x97";
    auto lines = [](const std::string &screen) {
        return std::count(screen.begin(), screen.end(), '\n');
    };
    auto lastLine = [](const std::string &screen) {
        size_t end = screen.find_last_not_of('\n');
        return end == std::string::npos ? std::string()
                                        : screen.substr(screen.rfind('\n', end) + 1);
    };
    // The row of the dialog's title, from the first column.
    auto titleLine = [](const std::string &screen) {
        size_t title = screen.find("Radio Features");
        if (title == std::string::npos)
            return std::string();
        size_t from = screen.rfind('\n', title) + 1;
        return screen.substr(from, screen.find('\n', title) - from);
    };
    writeBytes(dir / "kv4720.dat", defaultDataFile());
    startProgram();
    waitForDesktop();
    session->keys("M-g");
    ASSERT_TRUE(session->waitFor("Cancel")) << session->screen();
    const std::string before = session->screen();

    session->resize(20, 5);
    // The dialog's corner moves to the desktop's.
    ASSERT_TRUE(session->waitForScreen([&](const std::string &shown) {
        return lines(shown) == 5 && shown.find('\n' + topLeft) != std::string::npos;
    })) << session->screen();
    session->resize(300, 100);
    // The status line on the last row.
    ASSERT_TRUE(session->waitForScreen([&](const std::string &shown) {
        return lines(shown) == 100 && lastLine(shown).find("F1 Help") != std::string::npos;
    })) << session->screen();
    session->resize(80, 25);
    EXPECT_TRUE(session->waitForScreen([&](const std::string &shown) { return shown == before; }))
        << session->screen() << "\nwas\n"
        << before;

    session->keys("Escape");
    ASSERT_TRUE(session->waitGone("Radio Features")) << session->screen();
    session->resize(60, 20);
    // Redrawn: the menu bar on the first row and the status line on the last.
    ASSERT_TRUE(session->waitForScreen([&](const std::string &shown) {
        return lines(shown) == 20 && shown.find("File") < shown.find('\n') &&
               lastLine(shown).find("F10 Menu") != std::string::npos;
    })) << session->screen();
    session->keys("M-g");
    ASSERT_TRUE(session->waitForScreen([&](const std::string &shown) {
        return titleLine(shown).find(topLeft) == 0;
    })) << session->screen();
    session->resize(80, 25);
    EXPECT_TRUE(session->waitForScreen([&](const std::string &shown) {
        std::string line = titleLine(shown);
        return lines(shown) == 25 && line.find(topLeft) != std::string::npos &&
               line.find(topRight) != std::string::npos;
    })) << session->screen();
    session->keys("Escape");
    ASSERT_TRUE(session->waitGone("Radio Features")) << session->screen();
    quit();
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

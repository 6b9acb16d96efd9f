// The application object on the headless device: start-up and shut-down,
// the file commands and DataSaved, the configuration file, the radio
// commands without a radio and against one on the invented clock, Setup,
// printing, About, help and the event filter. Each test runs in a scratch folder of its own.

#define Uses_TEvent
#define Uses_TKeys
#define Uses_TProgram
#define Uses_TDeskTop
#define Uses_TGroup
#include <tvision/tv.h>
#include <tvision/headless.h>

#include "app/kv4720.h"
#include "dialogs/prg_cmds.h"
#include "test_files.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir = scratchDir();
        oldDir = fs::current_path();
        fs::current_path(dir);
        // No test reaches a real serial port or printer.
        for (int n = 1; n <= 4; ++n) {
            std::string var = "KV4720_COM" + std::to_string(n);
            ::setenv(var.c_str(), (dir / ("no-port-" + std::to_string(n))).c_str(), 1);
        }
        ::setenv("KV4720_PRINTER", (dir / "printer.out").c_str(), 1);
    }

    void TearDown() override
    {
        app.reset();
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }

    // A default data file in place, so that the start shows no load error.
    void haveDataFile(const std::string &bytes = defaultDataFile())
    {
        writeBytes("kv4720.dat", bytes);
    }

    void start() { app = std::make_unique<TMyApp>(); }

    // A script step: the screen shows text (a message box, a dialog).
    THeadless &expectOnScreen(const std::string &text)
    {
        return device.action([this, text] {
            EXPECT_NE(std::string::npos, squeezed(device.screenText()).find(squeezed(text)))
                << "expected on screen: " << text << "\n"
                << device.screenText();
        });
    }

    void command(ushort cmd)
    {
        TEvent ev;
        ev.what = evCommand;
        ev.message.command = cmd;
        ev.message.infoPtr = nullptr;
        app->handleEvent(ev);
        EXPECT_EQ(evNothing, ev.what) << "command " << cmd << " not handled";
    }

    THeadless device;
    std::unique_ptr<TMyApp> app;
    fs::path dir, oldDir;
};

TEST_F(AppTest, FirstStartInEmptyFolder)
{
    expectOnScreen("Unable to load file kv4720.dat.").key(kbEnter);
    device.action(
        [this] { EXPECT_EQ(std::string::npos, device.screenText().find("Unable to load")); });
    device.key(kbAltX);
    start();
    EXPECT_EQ(1, app->Port);
    EXPECT_STREQ("kv4720.dat", app->FileName);
    EXPECT_TRUE(app->DataSaved);
    EXPECT_TRUE(app->FeatureData == featureData());

    app->run();
    app.reset();
    EXPECT_FALSE(device.ranDry());
    EXPECT_EQ(defaultDataFile(), bytesOf("kv4720.dat"));
    EXPECT_EQ("1\r\n", bytesOf("kv4720.cfg"));
}

TEST_F(AppTest, ConfigurationFileGivesPort)
{
    struct Case {
        const char *content;  // nullptr: no file
        int port;
    };
    const Case cases[] = {
        {nullptr, 1}, {"3\r\n", 3}, {"  4\n", 4}, {"abc\r\n", 2}, {"", 2}, {"7\r\n", 7},
    };
    haveDataFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        fs::remove("kv4720.cfg");
        if (c.content)
            writeBytes("kv4720.cfg", c.content);
        start();
        EXPECT_EQ(c.port, app->Port);
        app.reset();
        EXPECT_EQ(std::to_string(c.port) + "\r\n", bytesOf("kv4720.cfg"));
    }
}

TEST_F(AppTest, NewAsksOnlyAboutUnsavedData)
{
    struct Case {
        const char *what;
        Boolean saved;
        std::vector<ushort> answer;  // keys typed into the question
        bool reset;
    };
    const Case cases[] = {
        {"saved data", True, {}, true},
        {"Yes", False, {kbEnter}, true},
        {"No", False, {kbTab, kbEnter}, false},
        {"Esc", False, {kbEsc}, false},
    };
    haveDataFile();
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::strcpy(app->FileName, "other.dat");
        std::strcpy(app->FeatureData.comments, "kept");
        app->CallData[49].txId = 7;
        app->DataSaved = c.saved;
        if (!c.answer.empty()) {
            expectOnScreen("Discard unsaved data?");
            for (ushort k : c.answer)
                device.key(k);
        }
        command(cmMyNew);
        EXPECT_EQ(0, device.pending());
        EXPECT_STREQ(c.reset ? "kv4720.dat" : "other.dat", app->FileName);
        EXPECT_STREQ(c.reset ? "" : "kept", app->FeatureData.comments);
        EXPECT_EQ(c.reset ? 0 : 7, app->CallData[49].txId);
        EXPECT_EQ(c.reset ? True : c.saved, app->DataSaved);
    }
}

TEST_F(AppTest, FailedLoadReportsThenOffersReset)
{
    // A missing file and the remains of a damaged one are refused alike;
    // answering No keeps the data under the new name, now counted saved.
    haveDataFile();
    writeBytes("short.dat", defaultDataFile().substr(0, 88));
    start();
    for (const char *name : {"missing.dat", "short.dat"}) {
        SCOPED_TRACE(name);
        std::strcpy(app->FileName, name);
        std::strcpy(app->FeatureData.comments, "kept");
        app->DataSaved = False;
        expectOnScreen(std::string("Unable to load file ") + name + ".").key(kbEnter);
        expectOnScreen("Discard unsaved data?").key(kbTab).key(kbEnter);
        command(cmLoadFile);
        EXPECT_EQ(0, device.pending());
        EXPECT_STREQ(name, app->FileName);
        EXPECT_STREQ("kept", app->FeatureData.comments);
        EXPECT_TRUE(app->DataSaved);
    }
}

TEST_F(AppTest, SaveMarksDataSavedOnlyWhenTheFileIsWritten)
{
    haveDataFile();
    fs::create_directory("folder.dat");
    start();

    std::strcpy(app->FileName, "folder.dat");
    app->DataSaved = False;
    expectOnScreen("Unable to save data to file folder.dat.").key(kbEnter);
    command(cmMySave);
    EXPECT_EQ(0, device.pending());
    EXPECT_FALSE(app->DataSaved);

    std::strcpy(app->FileName, "fleet.dat");
    std::strcpy(app->FeatureData.comments, "fleet");
    command(cmMySave);
    EXPECT_TRUE(app->DataSaved);
    DataSet saved;
    ASSERT_TRUE(saved.load("fleet.dat"));
    EXPECT_STREQ("fleet", saved.features.comments);
}

TEST_F(AppTest, QuitWritesDefaultFileWhateverWasOpened)
{
    haveDataFile();
    DataSet other;
    std::strcpy(other.features.comments, "opened");
    ASSERT_TRUE(other.save("other.dat"));
    const std::string opened = bytesOf("other.dat");

    start();
    std::strcpy(app->FileName, "other.dat");
    command(cmLoadFile);
    EXPECT_STREQ("opened", app->FeatureData.comments);
    device.key(kbAltX);
    app->run();
    app.reset();
    EXPECT_EQ(opened, bytesOf("kv4720.dat"));
    EXPECT_EQ(opened, bytesOf("other.dat"));
}

TEST_F(AppTest, OpenAndSaveAsThroughTheFileDialog)
{
    haveDataFile();
    start();
    const std::string full = (fs::current_path() / "fleet.dat").string();

    // Save As under a typed name: the file is written, the name kept.
    std::strcpy(app->FeatureData.comments, "fleet");
    app->DataSaved = False;
    expectOnScreen("Save File As").text("fleet.dat").key(kbEnter);
    command(cmMySaveAs);
    EXPECT_EQ(0, device.pending());
    EXPECT_EQ(full, app->FileName);
    EXPECT_TRUE(app->DataSaved);

    // Open never asks about unsaved data; it replaces the records.
    app->FeatureData.init();
    app->DataSaved = False;
    expectOnScreen("Open a File").text("fleet.dat").key(kbEnter);
    command(cmMyOpen);
    EXPECT_EQ(0, device.pending());
    EXPECT_STREQ("fleet", app->FeatureData.comments);
    EXPECT_TRUE(app->DataSaved);

    // A name that does not exist: the load error names the full path.
    const std::string missing = (fs::current_path() / "missing.dat").string();
    expectOnScreen("Open a File").text("missing.dat").key(kbEnter);
    expectOnScreen("Unable to load file " + missing + ".").key(kbEnter);
    command(cmMyOpen);
    EXPECT_EQ(0, device.pending());
    EXPECT_STREQ("kv4720.dat", app->FileName);  // the reset that followed

    // Cancel changes nothing.
    std::strcpy(app->FileName, "kept.dat");
    expectOnScreen("Open a File").key(kbEsc);
    command(cmMyOpen);
    EXPECT_STREQ("kept.dat", app->FileName);
}

TEST_F(AppTest, RadioCommandsWithoutRadio)
{
    // The port cannot be opened: the link's own message (if any), then the
    // command's summary; the records stay as they were.
    struct Case {
        ushort cmd;
        std::vector<const char *> boxes;
    };
    const Case cases[] = {
        {cmMyWrite, {"Error of writeData()", "Verification error."}},
        {cmMyLoad, {"Unable to load data from the radio."}},
        {cmMyVerify, {"There are some difference."}},
        {cmTestModeOn, {"Unable to access the radio."}},
        {cmTestModeOff, {"Unable to access the radio."}},
    };
    haveDataFile();
    start();
    std::strcpy(app->FeatureData.comments, "kept");
    app->SystemData[0].base = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cmd);
        for (const char *text : c.boxes)
            expectOnScreen(text).key(kbEnter);
        command(c.cmd);
        EXPECT_EQ(0, device.pending());
        EXPECT_STREQ("kept", app->FeatureData.comments);
        EXPECT_EQ(3, app->SystemData[0].base);
    }
}

TEST_F(AppTest, VerifyAndAFailedReadLeaveTheRecordsAsTheyWere)
{
    // The command from the Program menu against a radio on COM1 that holds
    // the image of the records: its progress text while the transfer runs,
    // then its one box, which waits for a key; the records, the data file
    // and the radio's memory stay as they were.
    struct Case {
        const char *what;
        char item;  // the Program menu's hot key
        bool silent;
        uint16_t tick;  // when the progress text is looked at
        const char *progress;
        const char *box;
    };
    const Case cases[] = {
        {"Verify", 'v', false, 150, "Read Address= 1", "There is no difference."},
        {"Read from a silent radio", 'r', true, 40, "Establish Link ...",
         "Unable to load data from the radio."},
    };
    const DataSet sample = sampleData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sample.save("kv4720.dat"));
        const std::string before = bytesOf("kv4720.dat");
        FakeTicks ticks;
        sim::Faults faults;
        faults.silent = c.silent;
        testsupport::MemoryRadio radio(ticks, faults, radioMemory(sample));
        radio.useAsCom(1);
        std::string progress;
        ticks.at(c.tick, [&] { progress = device.rowText(11); });
        device.key(kbAltP).key(uchar(c.item));
        expectOnScreen(c.box).key(kbEnter).key(kbAltX);
        start();
        app->run();
        EXPECT_FALSE(device.ranDry());
        EXPECT_EQ(0, device.pending());
        EXPECT_NE(std::string::npos, progress.find(c.progress)) << progress;
        EXPECT_TRUE(app->DataSaved);
        app.reset();
        EXPECT_EQ(before, bytesOf("kv4720.dat"));
        EXPECT_TRUE(radio.memory() == radioMemory(sample));
    }
}

TEST_F(AppTest, ReadReplacesTheRecordsAsTheRadioHoldsThem)
{
    // The radio on COM1 holds the image of the sample data set; the program
    // starts from the defaults and reads it from the Program menu.
    const DataSet sent = sampleData();
    FakeTicks ticks;
    testsupport::MemoryRadio radio(ticks, {}, radioMemory(sent));
    radio.useAsCom(1);
    haveDataFile();
    device.key(kbAltP).key('r');
    expectOnScreen("Finish reading data from the radio.").key(kbEnter);
    // The records read match no file: New asks before it drops them.
    device.key(kbAltF).key('n');
    expectOnScreen("Discard unsaved data?").key('n').key(kbAltX);
    start();
    app->run();
    EXPECT_FALSE(device.ranDry());
    EXPECT_EQ(0, device.pending());
    EXPECT_FALSE(app->DataSaved);
    app.reset();

    // Quit wrote the records read.
    DataSet got;
    ASSERT_TRUE(got.load("kv4720.dat"));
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

TEST_F(AppTest, SetupShowsAndChangesPort)
{
    struct Case {
        const char *what;
        int port;
        const char *marked;  // the marked item, nullptr: none
        std::vector<ushort> keys;
        int after;
    };
    const Case cases[] = {
        // Alt+S: the label takes the focus to the port buttons.
        {"COM3 to COM4", 3, "(\xE2\x80\xA2) Com3:", {kbAltS, kbDown, kbEnter}, 4},
        {"Cancel", 3, "(\xE2\x80\xA2) Com3:", {kbAltS, kbDown, kbEsc}, 3},
        {"port 7, OK", 7, nullptr, {kbAltK}, 7},
        // The dialog opens on the port buttons: an arrow key chooses and
        // Enter confirms.
        {"opens on the ports", 2, "(\xE2\x80\xA2) Com2:", {kbDown, kbEnter}, 3},
    };
    haveDataFile();
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app->Port = short(c.port);
        device.action([this, &c] {
            std::string s = device.screenText();
            EXPECT_NE(std::string::npos, s.find("Setup"));
            EXPECT_NE(std::string::npos, s.find("Serial Port"));
            if (c.marked)
                EXPECT_NE(std::string::npos, s.find(c.marked)) << s;
            else
                EXPECT_EQ(std::string::npos, s.find("(\xE2\x80\xA2)")) << s;
            // Only F1 in the Setup dialog's help contexts.
            EXPECT_NE(std::string::npos, device.rowText(24).find("F1 Help"));
            EXPECT_EQ(std::string::npos, device.rowText(24).find("F10"));
        });
        for (ushort k : c.keys)
            device.key(k);
        command(cmSetupDialog);
        EXPECT_EQ(0, device.pending());
        EXPECT_EQ(c.after, app->Port);
    }
}

TEST_F(AppTest, PrintAndPageEjectReachThePrinter)
{
    // The report in its order (features, systems, calls, form feed) with
    // the printer's line ends, then the page eject's two bytes.
    ASSERT_TRUE(sampleData().save("kv4720.dat"));
    start();
    command(cmPrint);
    device.key(kbAltN).key(kbAltX);
    app->run();
    EXPECT_EQ(std::string("Radio Features\r\n"
                          "\r\n"
                          "Comments:  Harbour fleet\r\n"
                          "Drop Out Delay:  16 seconds\r\n"
                          "Adaptive Scan Queue Size:  7\r\n"
                          "Features: Test Mode \r\n"
                          "\r\n"
                          "\r\n"
                          "System 3  Area:  1   Base:  2\r\n"
                          "RIC Timeout Time:  15 minutes   Dispatch Timeout Time:  3 minutes\r\n"
                          "Options:  -12.5 kHz Offset\r\n"
                          "Transmit Inhibit:  10 - 20   \r\n"
                          "Preferred Scan List:  5  7\r\n"
                          " 1. 300 RIC    6.           11.           16.           \r\n"
                          " 2. 301        7.           12.           17.           \r\n"
                          " 3.            8.           13.           18.           \r\n"
                          " 4.            9.           14.           19.           \r\n"
                          " 5.           10.           15.           20.           \r\n"
                          "\r\n"
                          "\r\n"
                          "Call  1: [FIRE    ]  System #: 3  Tx ID: 12  Rx ID: 13\r\n"
                          "         [DISPATCH]  \r\n"
                          "System Type:  RIC\r\n"
                          "Options: Queing \r\n"
                          "\f"
                          "\x1B"
                          "E"),
              bytesOf("printer.out"));
}

TEST_F(AppTest, PrinterThatCannotBeOpened)
{
    haveDataFile();
    ::setenv("KV4720_PRINTER", (dir / "missing" / "printer.out").c_str(), 1);
    start();
    expectOnScreen("Unable to access the printer.").key(kbEnter);
    command(cmPrint);
    EXPECT_EQ(0, device.pending());
    command(cmMyEject);  // silent, whatever happens
    EXPECT_EQ(0, device.pending());
}

TEST_F(AppTest, AboutBox)
{
    haveDataFile();
    start();
    device.key(kbAltA);
    device.action([this] {
        std::string s = device.screenText();
        EXPECT_NE(std::string::npos, s.find("About"));
        // The title on the first row of the text, the version on its
        // seventh, each centred in the 44 columns from the box's column 2.
        int title = -1, version = -1;
        for (int y = 0; y < 25; ++y) {
            if (device.rowText(y).find("LTR KV4720 Programmer") != std::string::npos)
                title = y;
            if (device.rowText(y).find("Version 1.04 Mar 30 1995") != std::string::npos)
                version = y;
        }
        ASSERT_NE(-1, title);
        ASSERT_NE(-1, version);
        EXPECT_EQ(title + 6, version);
        // The box spans columns 15 to 64; the text area starts at 17.
        auto column = [this](int y, const char *text) {
            std::string row = device.rowText(y);
            int col = 0;
            for (size_t i = 0; i < row.find(text); ++i)
                col += (uchar(row[i]) & 0xC0) != 0x80;  // UTF-8 lead bytes
            return col;
        };
        EXPECT_EQ(17 + (44 - 21) / 2, column(title, "LTR"));
        EXPECT_EQ(17 + (44 - 24) / 2, column(version, "Version"));
    });
    device.key(kbEnter);
    device.action([this] {
        EXPECT_EQ(std::string::npos, device.screenText().find("LTR KV4720 Programmer"));
    });
    device.key(kbAltX);
    app->run();
    EXPECT_FALSE(device.ranDry());
}

TEST_F(AppTest, MenuBarAndStatusLine)
{
    haveDataFile();
    start();
    device.action([this] {
        std::string top = device.rowText(0);
        for (const char *title : {"\xE2\x89\xA1", "File", "Edit", "Program"})
            EXPECT_NE(std::string::npos, top.find(title)) << top;
        std::string bottom = device.rowText(24);
        EXPECT_NE(std::string::npos, bottom.find("F1 Help"));
        EXPECT_NE(std::string::npos, bottom.find("F10 Menu"));
    });
    device.key(kbAltX);
    app->run();
    EXPECT_FALSE(device.ranDry());
}

TEST_F(AppTest, RightClickIsIgnored)
{
    haveDataFile();
    start();
    // "File" stands on the menu bar after the system menu's sign.
    const int fileX = 6;
    device.press(fileX, 0, mbRightButton).release(fileX, 0);
    device.action([this] { EXPECT_EQ(std::string::npos, device.screenText().find("Save As")); });
    device.click(fileX, 0);
    expectOnScreen("Save As").key(kbEsc).key(kbEsc).key(kbAltX);
    app->run();
    EXPECT_FALSE(device.ranDry());
}

TEST_F(AppTest, EditorOkMarksDataUnsavedEvenWithoutChange)
{
    struct Case {
        ushort hotKey;
        const char *title;
        ushort endKey;  // Alt+K presses OK, Esc cancels
        bool unsaved;
    };
    const Case cases[] = {
        {kbAltG, "Radio Features", kbAltK, true}, {kbAltG, "Radio Features", kbEsc, false},
        {kbAltS, "System 1", kbAltK, true},       {kbAltS, "System 1", kbEsc, false},
        {kbAltC, "Call 1", kbAltK, true},         {kbAltC, "Call 1", kbEsc, false},
    };
    haveDataFile();
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        app->DataSaved = True;
        device.key(c.hotKey);
        expectOnScreen(c.title);
        device.action([this, &c] {
            // The system and call editors offer their editing keys; the
            // features editor only help.
            const std::string editing = "F1 Help  F3 Clear  F4 Copy  F7 GoTo  PgUp Last  PgDn Next";
            std::string status = device.rowText(24);
            if (c.hotKey == kbAltG)
                EXPECT_EQ("F1 Help", status.substr(1, status.find_last_not_of(' ')));
            else
                EXPECT_EQ(editing, status.substr(1, status.find_last_not_of(' ')));
        });
        device.key(c.endKey);
        device.action(
            [this, &c] { EXPECT_EQ(std::string::npos, device.screenText().find(c.title)); });
        device.key(kbAltX);
        app->run();
        EXPECT_FALSE(device.ranDry());
        EXPECT_EQ(c.unsaved, !app->DataSaved);
    }
}

TEST_F(AppTest, CancelAfterStoringPagesStillMarksDataUnsaved)
{
    // The system and call editors store a page when it is left and clear a
    // record at once; Cancel cannot undo that, so New must still ask.
    struct Case {
        const char *what;
        ushort hotKey;
        const char *typed;
        std::vector<ushort> keys;  // after the text, before Esc
        bool unsaved;
    };
    const Case cases[] = {
        {"system page left", kbAltS, "1", {kbPgDn}, true},
        {"scan list of a page left", kbAltS, "", {kbAltP, '5', kbPgDn}, true},
        {"call cleared", kbAltC, "", {kbF3}, true},
        {"edit on the page only", kbAltS, "1", {}, false},
        {"pages turned, nothing changed", kbAltC, "", {kbPgDn, kbPgUp}, false},
    };
    haveDataFile();
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app->DataSaved = True;
        std::strcpy(app->CallData[0].cellLine1, "FIRE");
        app->SystemData[0].area = 0;
        app->SystemData[0].preferredScan[0] = 0;
        // The wait lets the status line follow the dialog, so F3 is Clear.
        device.key(c.hotKey).text(c.typed).wait(1);
        for (ushort k : c.keys)
            device.key(k);
        device.key(kbEsc).key(kbAltX);
        app->run();
        EXPECT_FALSE(device.ranDry());
        bool changed = app->SystemData[0].area == 1 || app->SystemData[0].preferredScan[0] == 5 ||
                       app->CallData[0].cellLine1[0] == 0;
        EXPECT_EQ(c.unsaved, changed);
        EXPECT_EQ(c.unsaved, !app->DataSaved);
    }
}

TEST_F(AppTest, HelpWithoutHelpFile)
{
    haveDataFile();
    start();
    device.key(kbF1);
    expectOnScreen("Could not open help file").key(kbEnter).key(kbAltX);
    app->run();
    EXPECT_FALSE(device.ranDry());
}

TEST_F(AppTest, HelpWindowShowsTheTopicInItsOwnColours)
{
    haveDataFile();
    fs::copy_file(KV_HELP_FILE, "kv4720.HLP");
    start();
    device.key(kbF1);
    device.action([this] {
        // The topic of the desktop's context, in the help window's entries
        // of the application palette (its text black on cyan).
        int found = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x + 8 <= 80; ++x)
                if (device.textAt(x, y, 8) == "prepares") {
                    EXPECT_EQ(0x30, device.attrAt(x, y));
                    ++found;
                }
        EXPECT_EQ(1, found) << device.screenText();
    });
    device.key(kbEsc).key(kbAltX);
    app->run();
    EXPECT_FALSE(device.ranDry());
}

TEST_F(AppTest, HelpFileThatIsNotOne)
{
    haveDataFile();
    writeBytes("kv4720.HLP", "not a help file at all");
    start();
    device.key(kbF1);
    expectOnScreen("Could not open help file").key(kbEnter).key(kbAltX);
    app->run();
    EXPECT_FALSE(device.ranDry());
}

TEST_F(AppTest, EndOfProgramInsideDialogStillSaves)
{
    // A hang-up or termination signal ends every modal loop; the data in
    // memory are then saved as at Quit.
    haveDataFile();
    start();
    std::strcpy(app->FeatureData.comments, "unsaved work");
    app->DataSaved = False;
    device.key(kbAltA).terminate();
    app->run();
    app.reset();
    DataSet saved;
    ASSERT_TRUE(saved.load("kv4720.dat"));
    EXPECT_STREQ("unsaved work", saved.features.comments);
}

}  // namespace

namespace {

TEST_F(AppTest, FilesThatAreNotTheProgramsOwnAreLeftAlone)
{
    // Each case starts the program in a folder prepared so, asks for help,
    // saves, and quits. Nothing may hang on a FIFO, and what is not a
    // regular file of the program's, or not a whole data file, is neither
    // read nor replaced; saves that fail leave the old files and nothing
    // else.
    const std::string sample = [] {
        sampleData().save("sample.dat");
        std::string bytes = bytesOf("sample.dat");
        fs::remove("sample.dat");
        return bytes;
    }();
    struct Case {
        const char *what;
        std::function<void()> prepare;
        bool loadFails, saveFails;
        int port;
        std::function<void()> check;
        rlim_t sizeLimit = RLIM_INFINITY;
    };
    const Case cases[] = {
        {"data file a FIFO", [] { makeNotAFile("kv4720.dat", NotAFile::Fifo); }, true, true, 1,
         [] { EXPECT_TRUE(isStill("kv4720.dat", NotAFile::Fifo)); }},
        {"data file a link to a device",
         [] {
             makeNotAFile("device", NotAFile::Device);
             fs::create_symlink("device", "kv4720.dat");
         },
         true, true, 1,
         [] {
             EXPECT_TRUE(isStill("device", NotAFile::Device));
             EXPECT_TRUE(fs::is_symlink("kv4720.dat"));
         }},
        {"data file of 0 bytes", [] { writeBytes("kv4720.dat", ""); }, true, false, 1,
         [] { EXPECT_EQ(defaultDataFile(), bytesOf("kv4720.dat")); }},
        {"data file of 9687 bytes", [&] { writeBytes("kv4720.dat", sample.substr(0, 9687)); }, true,
         false, 1, [] { EXPECT_EQ(defaultDataFile(), bytesOf("kv4720.dat")); }},
        {"data file of 9689 bytes", [&] { writeBytes("kv4720.dat", sample + "\x01"); }, true, false,
         1, [] { EXPECT_EQ(defaultDataFile(), bytesOf("kv4720.dat")); }},
        {"data file of 13000 bytes",
         [&] { writeBytes("kv4720.dat", sample + std::string(13000 - 9688, '\x01')); }, true, false,
         1, [] { EXPECT_EQ(defaultDataFile(), bytesOf("kv4720.dat")); }},
        {"configuration a FIFO",
         [&] {
             writeBytes("kv4720.dat", sample);
             makeNotAFile("kv4720.cfg", NotAFile::Fifo);
         },
         false, false, 1, [] { EXPECT_TRUE(isStill("kv4720.cfg", NotAFile::Fifo)); }},
        {"help file a FIFO",
         [&] {
             writeBytes("kv4720.dat", sample);
             makeNotAFile("kv4720.HLP", NotAFile::Fifo);
         },
         false, false, 1, [] { EXPECT_TRUE(isStill("kv4720.HLP", NotAFile::Fifo)); }},
        {"100 stale temporary files",
         [&] {
             writeBytes("kv4720.dat", sample);
             for (int n = 0; n < 100; ++n)
                 writeBytes("kv4720.dat.new" + std::to_string(n), "stale");
         },
         false, false, 1,
         [&] {
             EXPECT_EQ(sample, bytesOf("kv4720.dat"));
             int files = 0;
             for (const auto &e : fs::directory_iterator("."))
                 files += e.exists();
             EXPECT_EQ(102, files);  // the data file, the stale ones, kv4720.cfg
         }},
        {"a size limit below both files",
         [&] {
             writeBytes("kv4720.dat", sample);
             writeBytes("kv4720.cfg", "3\r\n");
         },
         false, true, 3,
         [&] {
             EXPECT_EQ(sample, bytesOf("kv4720.dat"));
             EXPECT_EQ("3\r\n", bytesOf("kv4720.cfg"));
             int files = 0;
             for (const auto &e : fs::directory_iterator("."))
                 files += e.exists();
             EXPECT_EQ(2, files);
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        c.prepare();
        const std::string loadError = "Unable to load file kv4720.dat.";
        const std::string saveError = "Unable to save data to file kv4720.dat.";
        if (c.loadFails)
            expectOnScreen(loadError).key(kbEnter);
        device.key(kbF1);
        expectOnScreen("Could not open help file").key(kbEnter);
        device.key(kbAltF).key('s');
        if (c.saveFails)
            expectOnScreen(saveError).key(kbEnter);
        device.key(kbAltX);
        if (c.saveFails)
            expectOnScreen(saveError).key(kbEnter);

        rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = c.sizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        start();
        EXPECT_EQ(c.port, app->Port);
        app->run();
        app.reset();
        ::setrlimit(RLIMIT_FSIZE, &saved);

        EXPECT_FALSE(device.ranDry());
        EXPECT_EQ(0, device.pending());
        c.check();
    }
}

TEST_F(AppTest, SaveAsAsksBeforeReplacingAFile)
{
    struct Case {
        const char *what;
        std::vector<ushort> answer;
        bool replaced;
    };
    const Case cases[] = {
        {"Yes", {kbEnter}, true},
        {"No", {kbTab, kbEnter}, false},
        {"Esc", {kbEsc}, false},
    };
    haveDataFile();
    start();
    const std::string full = (fs::current_path() / "fleet.dat").string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("fleet.dat", "old");
        std::strcpy(app->FileName, "kv4720.dat");
        std::strcpy(app->FeatureData.comments, "new");
        app->DataSaved = False;
        expectOnScreen("Save File As").text("fleet.dat").key(kbEnter);
        expectOnScreen(full + " already exists. Replace it?");
        device.action([this] {
            std::string shown = device.screenText();
            EXPECT_NE(std::string::npos, shown.find("Confirm")) << shown;
            EXPECT_NE(std::string::npos, shown.find("Yes")) << shown;
            EXPECT_NE(std::string::npos, shown.find("No")) << shown;
        });
        for (ushort k : c.answer)
            device.key(k);
        command(cmMySaveAs);
        EXPECT_EQ(0, device.pending());
        EXPECT_EQ(c.replaced, bytesOf("fleet.dat") != "old");
        EXPECT_EQ(c.replaced ? full : "kv4720.dat", app->FileName);
        EXPECT_EQ(c.replaced, bool(app->DataSaved));
    }
}

TEST_F(AppTest, PrinterCommandThatFails)
{
    // A command that cannot run, or exits with an error: the print command
    // tells so. Page Eject stays silent.
    haveDataFile();
    for (const char *printer : {"|nosuchcommand-kv4720", "|cat > /dev/null; exit 3"}) {
        SCOPED_TRACE(printer);
        ::setenv("KV4720_PRINTER", printer, 1);
        start();
        expectOnScreen("Unable to access the printer.").key(kbEnter);
        command(cmPrint);
        EXPECT_EQ(0, device.pending());
        command(cmMyEject);
        EXPECT_EQ(0, device.pending());
        app.reset();
    }
}

// Every view from the application down, with its place in its owner.
std::string layoutOf(TView *v, int depth = 0)
{
    std::ostringstream os;
    os << std::string(size_t(depth), ' ') << typeid(*v).name() << ' ' << v->origin.x << ','
       << v->origin.y << ' ' << v->size.x << 'x' << v->size.y << '\n';
    if (auto *g = dynamic_cast<TGroup *>(v)) {
        for (TView *p = g->first(); p; p = p == g->last ? nullptr : p->next)
            os << layoutOf(p, depth + 1);
    }
    return os.str();
}

TEST_F(AppTest, DialogsSurviveResizes)
{
    // Each dialog open while the terminal shrinks to 20 x 5, grows to
    // 300 x 100 and comes back to 80 x 25: it keeps its size throughout,
    // its top-left corner stays on the screen, and at the end every view
    // and the whole screen are as they were.
    struct Case {
        const char *what;
        std::vector<ushort> open;
        const char *shows;
        ushort close;
    };
    const Case cases[] = {
        {"Features", {kbAltG}, "Radio Features", kbEsc},
        {"System", {kbAltS}, "System 1", kbEsc},
        {"Call", {kbAltC}, "Call 1", kbEsc},
        {"Setup", {kbAltSpace, 's'}, "Serial Port", kbEsc},
        {"About", {kbAltA}, "Version 1.04", kbEsc},
        {"Open", {kbAltF, 'o'}, "Open a File", kbEsc},
        {"Save As", {kbAltF, 'a'}, "Save File As", kbEsc},
        {"a message box", {kbF1}, "Could not open help file", kbEnter},
    };
    haveDataFile();
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string layout, screen;
        TRect bounds;
        auto dialog = [] { return TView::TheTopView; };
        for (ushort k : c.open)
            device.key(k);
        expectOnScreen(c.shows);
        device.action([&] {
            layout = layoutOf(TProgram::application);
            screen = device.screenText();
            bounds = dialog()->getBounds();
        });
        device.resize(20, 5).action([&] {
            EXPECT_EQ(bounds.b - bounds.a, dialog()->size);
            EXPECT_EQ(0, dialog()->origin.x);
            EXPECT_EQ(0, dialog()->origin.y);
        });
        device.resize(300, 100).action([&] { EXPECT_EQ(bounds, dialog()->getBounds()); });
        device.resize(80, 25).action([&] {
            EXPECT_EQ(layout, layoutOf(TProgram::application));
            EXPECT_EQ(screen, device.screenText());
        });
        device.key(c.close).key(kbAltX);
        app->run();
        EXPECT_FALSE(device.ranDry());
    }

    // Opened on a screen narrower than the Features dialog, which is then
    // centred as far as it goes: its frame starts on the screen, and on a
    // larger screen the whole dialog is on it.
    device.resize(60, 20).key(kbAltG);
    expectOnScreen("Radio Features").action([] { EXPECT_EQ(0, TView::TheTopView->origin.x); });
    device.resize(80, 25).action([] {
        TRect dialog = TView::TheTopView->getBounds();
        EXPECT_TRUE(TProgram::deskTop->getExtent().contains(dialog.a));
        EXPECT_LE(dialog.b.x, TProgram::deskTop->size.x);
        EXPECT_LE(dialog.b.y, TProgram::deskTop->size.y);
    });
    device.key(kbEsc).key(kbAltX);
    app->run();
    EXPECT_FALSE(device.ranDry());
}

}  // namespace

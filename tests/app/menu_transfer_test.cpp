// The menus' transfers as the dealer follows them: under the row-12 texts,
// a bar with percent and time left for the whole operation, drawn from the
// same progress the command line shows; and the trace KV4720_TRACE names.
// Against a radio that answers nothing, on the invented clock.

#define Uses_TEvent
#include <tvision/tv.h>
#include <tvision/headless.h>

#include "app/kv4720.h"
#include "dialogs/prg_cmds.h"
#include "test_files.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recording_console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(MenuTransfer, BarUnderTheTransferTextsAndTrace)
{
    const fs::path dir = scratchDir();
    const fs::path oldDir = fs::current_path();
    fs::current_path(dir);
    writeBytes("kv4720.dat", defaultDataFile());
    ::setenv("KV4720_TRACE", (dir / "trace.txt").c_str(), 1);
    {
        THeadless device;
        PtyPair radio;
        ASSERT_TRUE(radio.ok());
        auto app = std::make_unique<TMyApp>();
        FakeTicks ticks;
        testsupport::RecordingConsole screen;
        device.key(kbEnter);
        TEvent ev;
        ev.what = evCommand;
        ev.message.command = cmMyVerify;
        ev.message.infoPtr = nullptr;
        app->handleEvent(ev);

        // The transfer's own texts stay as they are.
        const std::vector<std::string> texts{"Establish Link ... ", " Read Address= "};
        EXPECT_EQ(texts, screen.at(25, 12));
        // Below them, the bar: 40 columns, from 0 % up, never back.
        const std::vector<std::string> bars = screen.at(25, 13);
        ASSERT_GE(bars.size(), 2u);
        EXPECT_EQ(0u, bars.front().find("[------")) << bars.front();
        EXPECT_NE(std::string::npos, bars.front().find("    0%  0:17 left")) << bars.front();
        int last = 0;
        for (const std::string &bar : bars) {
            EXPECT_EQ(40u, bar.size()) << bar;
            int percent = std::atoi(bar.substr(bar.find(']') + 1).c_str());
            EXPECT_GE(percent, last) << bar;
            last = percent;
        }
        EXPECT_GT(last, 0);
        app.reset();
    }
    ::unsetenv("KV4720_TRACE");
    const std::string trace = bytesOf(dir / "trace.txt");
    for (const char *text : {"Program / Verify", "phase Verify", "wait  ended: time-out after 36",
                             "outcome no answer"})
        EXPECT_NE(std::string::npos, trace.find(text)) << text << "\n" << trace;
    fs::current_path(oldDir);
    fs::remove_all(dir);
}

}  // namespace

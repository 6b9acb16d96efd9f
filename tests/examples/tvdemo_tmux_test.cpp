// The framework's demo in a real terminal (tmux, 80 by 25): its frames and
// titles as drawn, keys and a mouse click as a user gives them, and the
// values a dialog hands back.

#include "tests/support/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(const std::string &screen)
{
    std::vector<std::string> out;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The screen column of byte offset `offset` of a UTF-8 line.
int columnOf(const std::string &line, size_t offset)
{
    int col = 0;
    for (size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++col;
    return col;
}

// An SGR mouse report for a left click at 0-based (x, y): press, release.
std::string clickAt(int x, int y)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "\x1b[<0;%d;%dM\x1b[<0;%d;%dm", x + 1, y + 1, x + 1, y + 1);
    return buf;
}

TEST(DemoInTmux, MenusDialogMouseAndResult)
{
    // tmux gives its panes TERM=tmux-256color.
    TmuxSession tmux(TVDEMO_PATH, ".", {{"LANG", "C.UTF-8"}});
    ASSERT_TRUE(tmux.start());
    ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screen();

    // The first screen: menu bar on top, desktop pattern, status line below.
    std::vector<std::string> first = lines(tmux.screen());
    ASSERT_EQ(first.size(), 25u);
    EXPECT_NE(first[0].find("≡"), std::string::npos) << first[0];
    EXPECT_NE(first[0].find("Dialog"), std::string::npos);
    EXPECT_NE(first[0].find("Messages"), std::string::npos);
    EXPECT_NE(first[12].find("░░░░░░░░"), std::string::npos) << first[12];
    EXPECT_NE(first[24].find("F2 Controls"), std::string::npos) << first[24];

    // Alt+letter opens a menu at once; a letter picks the item.
    tmux.keys("M-m");
    ASSERT_TRUE(tmux.waitFor("Confirmation")) << tmux.screen();
    tmux.keys("w");
    ASSERT_TRUE(tmux.waitFor("This is a warning.")) << tmux.screen();
    EXPECT_NE(tmux.screen().find(" Warning "), std::string::npos) << "box title";
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitGone("This is a warning."));

    // A lone Esc closes the dialog (taken as Esc, not as Alt, after the delay).
    tmux.keys("F2");
    ASSERT_TRUE(tmux.waitFor("═ Controls ═")) << tmux.screen();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.waitGone("═ Controls ═")) << tmux.screen();

    // The dialog: double frame with its title, the hint of the focused
    // control in the status line (after its bar).
    tmux.keys("F2");
    ASSERT_TRUE(tmux.waitFor("│ Type a name of up to 21 characters")) << tmux.screen();
    std::string screen = tmux.screen();
    std::vector<std::string> rows = lines(screen);
    int titleRow = -1;
    for (size_t y = 0; y < rows.size(); ++y)
        if (rows[y].find("═ Controls ═") != std::string::npos)
            titleRow = int(y);
    ASSERT_GE(titleRow, 0);
    EXPECT_NE(rows[titleRow].find("╔"), std::string::npos) << rows[titleRow];
    EXPECT_NE(rows[titleRow].find("╗"), std::string::npos) << rows[titleRow];
    EXPECT_NE(screen.find("╚"), std::string::npos);
    EXPECT_NE(screen.find("KV4720"), std::string::npos) << "name shown";

    // Type over the selected name, move to the speed with Tab and pick
    // Fast with the arrow, tick Beep with the mouse, then OK with Enter.
    tmux.type("Base 7");
    ASSERT_TRUE(tmux.waitFor("Base 7")) << tmux.screen();
    tmux.keys("Tab");
    ASSERT_TRUE(tmux.waitFor("│ Normal")) << tmux.screen();
    tmux.keys("Down");
    ASSERT_TRUE(tmux.waitFor("│ Fast")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("(•) Fast"), std::string::npos);

    rows = lines(tmux.screen());
    int beepX = -1, beepY = -1;
    for (size_t y = 0; y < rows.size(); ++y) {
        size_t at = rows[y].find("Beep");
        if (at != std::string::npos) {
            beepX = columnOf(rows[y], at);
            beepY = int(y);
        }
    }
    ASSERT_GE(beepY, 0) << tmux.screen();
    tmux.raw(clickAt(beepX, beepY));
    ASSERT_TRUE(tmux.waitFor("│ Make a sound")) << "focus went to the check boxes\n"
                                                << tmux.screen();
    ASSERT_TRUE(tmux.waitFor("[X] Beep")) << tmux.screen();

    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitFor("Name: Base 7")) << tmux.screen();
    screen = tmux.screen();
    EXPECT_NE(screen.find("Speed: fast"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Options: beep"), std::string::npos) << screen;
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitGone("Name: Base 7"));

    // Alt+X ends the program.
    tmux.keys("M-x");
    EXPECT_TRUE(tmux.waitExit());
}

// Without a terminal to draw on (no tty, or a TERM that terminfo does not
// know) the program must say so and stop, not run blind at full speed.
TEST(DemoWithoutATerminal, StopsWithAMessage)
{
    struct Case {
        const char *what;
        const char *command;
    };
    const Case cases[] = {
        {"no tty", "TERM=xterm timeout 10 '" TVDEMO_PATH "' </dev/null"},
        // script gives the program a pseudo-terminal as its tty.
        {"unknown TERM",
         "TERM=no-such-terminal timeout 10 script -qec '" TVDEMO_PATH "' /dev/null </dev/null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char err[] = "/tmp/tvdemo-err-XXXXXX";
        int fd = mkstemp(err);
        ASSERT_GE(fd, 0);
        close(fd);
        int status = std::system((std::string(c.command) + " >" + err + " 2>&1").c_str());
        std::FILE *f = std::fopen(err, "r");
        std::string text;
        for (int ch; f && (ch = std::fgetc(f)) != EOF;)
            text += char(ch);
        if (f)
            std::fclose(f);
        std::remove(err);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(1, WEXITSTATUS(status)) << "124 means it ran until killed";
        EXPECT_NE(text.find("Cannot start the screen"), std::string::npos) << text;
    }
}

}  // namespace

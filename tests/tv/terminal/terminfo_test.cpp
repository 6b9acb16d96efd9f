// The cursor strings made of each terminal's own capabilities (as its
// terminfo entry states them): the visible shapes must show a cursor that
// was hidden, and overwrite (block) must look different from insert
// (underline) wherever the terminal can tell them apart.

#include "terminfo.h"

#include <gtest/gtest.h>

namespace {

const char showCursor[] = "\x1b[?25h";

TEST(CursorStrings, VisibleShapesShowAHiddenCursor)
{
    struct Case {
        const char *term;
        tvb::TerminalInfo info;
        bool hasBlock;
    };
    auto info = [](const char *hidden, const char *normal, const char *visible,
                   const char *underline, const char *block) {
        tvb::TerminalInfo i;
        i.cursorHidden = hidden;
        i.cursorNormal = normal;
        i.cursorVisible = visible;
        i.shapeUnderline = underline;
        i.shapeBlock = block;
        return i;
    };
    const Case cases[] = {
        {"xterm-256color",
         info("\x1b[?25l", "\x1b[?12l\x1b[?25h", "\x1b[?12;25h", "\x1b[3 q", "\x1b[1 q"), true},
        {"tmux-256color",
         info("\x1b[?25l", "\x1b[34h\x1b[?25h", "\x1b[34l", "\x1b[3 q", "\x1b[1 q"), true},
        {"screen", info("\x1b[?25l", "\x1b[34h\x1b[?25h", "\x1b[34l", "", ""), true},
        {"linux", info("\x1b[?25l\x1b[?1c", "\x1b[?25h\x1b[?0c", "\x1b[?25h\x1b[?8c", "", ""),
         true},
        {"no cursor control", info("\x1b[?25l", "\x1b[?25h", "", "", ""), false},
    };
    for (const Case &c : cases) {
        tvb::CursorStrings s = tvb::cursorStringsOf(c.info);
        EXPECT_EQ(s.hidden, c.info.cursorHidden) << c.term;
        EXPECT_NE(s.underline.find(showCursor), std::string::npos) << c.term << ": underline";
        EXPECT_NE(s.block.find(showCursor), std::string::npos) << c.term << ": block";
        EXPECT_EQ(s.block != s.underline, c.hasBlock) << c.term;
    }
}

}  // namespace

// Help windows on the compiled sample help file, driven by scripted keys
// and clicks on the headless device.

#define Uses_THelpWindow
#define Uses_fpstream
#include <tvision/tv.h>

#include "tv2_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The window is 50 x 18, centred on the 80 x 25 screen: its viewer's first
// cell is at (17, 4) and it is 46 x 16.
const int viewX = 17, viewY = 4, viewW = 46;

class HelpWindowTest : public ::testing::Test {
  protected:
    THelpWindow *window(ushort context, const char *file = HELP_SAMPLE)
    {
        return new THelpWindow(new THelpFile(*new fpstream(file, std::ios::in)), context);
    }

    // Row `line` of the viewer (0 is its top row), blanks at the end cut.
    std::string viewRow(int line)
    {
        std::string s = device.textAt(viewX, viewY + line, viewW);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    // A script step that checks the viewer's first rows.
    THeadless &expectRows(const std::vector<std::string> &rows)
    {
        return device.action([this, rows] {
            for (size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(rows[i], viewRow(int(i))) << "row " << i << "\n" << device.screenText();
        });
    }

    ushort run(THelpWindow *w)
    {
        TView *v = app.validView(w);
        if (!v)
            return 0xFFFF;
        ushort result = app.execView(v);
        TObject::destroy(v);
        return result;
    }

    THeadless device;
    TestApp app;
};

TEST_F(HelpWindowTest, ShowsTheTopicOfItsContextInHelpColours)
{
    expectRows(
        {"Alpha wraps here. See Beta\u00a0topic or hcGamma.", "", " Fixed one", "   fixed two"});
    device.action([this] {
        EXPECT_NE(std::string::npos, device.rowText(3).find(" Help ")) << device.rowText(3);
        EXPECT_EQ(0x30, device.attrAt(viewX, viewY));       // text
        EXPECT_EQ(0x1E, device.attrAt(viewX + 22, viewY));  // selected reference
        EXPECT_EQ(0x1E, device.attrAt(viewX + 31, viewY));
        EXPECT_EQ(0x30, device.attrAt(viewX + 32, viewY));
        EXPECT_EQ(0x3E, device.attrAt(viewX + 36, viewY));  // other reference
        EXPECT_EQ(0x3F, device.attrAt(15, 3));              // active frame
    });
    device.key(kbEsc);
    EXPECT_EQ(cmClose, run(window(5)));
    EXPECT_FALSE(device.ranDry());
}

TEST_F(HelpWindowTest, TabMovesBetweenReferencesAndEnterFollows)
{
    device.key(kbTab).action([this] {
        EXPECT_EQ(0x3E, device.attrAt(viewX + 22, viewY));
        EXPECT_EQ(0x1E, device.attrAt(viewX + 36, viewY));
    });
    device.key(kbTab).action([this] {  // wraps round to the first
        EXPECT_EQ(0x1E, device.attrAt(viewX + 22, viewY));
    });
    device.key(kbShiftTab).key(kbEnter);
    expectRows({"Gamma.", ""});
    device.key(kbEsc);
    EXPECT_EQ(cmClose, run(window(5)));
    EXPECT_FALSE(device.ranDry());
}

TEST_F(HelpWindowTest, ClickOnAReferenceFollowsIt)
{
    device.click(viewX + 25, viewY);
    expectRows({"Beta back to alpha, none; {x} stays."});
    // Back through the first reference of that topic, then to a context
    // that has no topic.
    device.click(viewX + 14, viewY);
    expectRows({"Alpha wraps here. See Beta\u00a0topic or hcGamma."});
    device.click(viewX + 25, viewY).click(viewX + 21, viewY);
    expectRows({"", " No help available in this context."});
    device.key(kbEsc);
    EXPECT_EQ(cmClose, run(window(5)));
    EXPECT_FALSE(device.ranDry());
}

TEST_F(HelpWindowTest, ContextWithoutTopic)
{
    expectRows({"", " No help available in this context.", ""});
    device.key(kbEsc);
    EXPECT_EQ(cmClose, run(window(999)));
}

TEST_F(HelpWindowTest, LongTopicScrolls)
{
    expectRows({" line 1"});
    device.key(kbDown).key(kbDown);
    expectRows({" line 3"});
    device.key(kbPgDn);
    expectRows({" line 5", " line 6"});
    device.key(kbCtrlPgUp);
    expectRows({" line 1"});
    // The vertical bar is the window's last column (64), rows 4 to 19:
    // its down arrow, then the page below the thumb.
    device.click(64, 19);
    expectRows({" line 2"});
    device.click(64, 17);
    expectRows({" line 5"});
    device.key(kbEsc);
    EXPECT_EQ(cmClose, run(window(50)));
    EXPECT_FALSE(device.ranDry());
}

TEST_F(HelpWindowTest, DamagedFileMakesTheWindowInvalid)
{
    EXPECT_EQ(0xFFFF, run(window(5, "/nonexistent/none.HLP")));
    EXPECT_EQ(0xFFFF, run(window(5, HELP_HEADER)));
}

}  // namespace

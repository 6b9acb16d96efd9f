// The link's texts on the framework's screen: placed at the link's column
// and row, in the colours already there, shown at once; the key wait.

#define Uses_TScreen
#include <tvision/tv.h>
#include <tvision/headless.h>

#include "app/screen_console.h"

#include <gtest/gtest.h>

namespace {

class ScreenConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TScreen::init();
        for (int i = 0; i < TScreen::screenWidth * TScreen::screenHeight; ++i)
            TScreen::screenBuffer[i] = ushort(0x1E00 | ' ');
    }

    THeadless device;
    ScreenConsole console;
};

TEST_F(ScreenConsoleTest, TextLandsAtColumnAndRowInTheColoursThere)
{
    console.gotoXY(25, 12);
    console.write(" Read Address= ");
    int flushes = device.flushCount();
    console.gotoXY(40, 12);
    console.write("1C40");
    EXPECT_GT(device.flushCount(), flushes);  // shown without the event loop
    EXPECT_EQ(" Read Address= ", device.textAt(24, 11, 15));
    EXPECT_EQ("1C40", device.textAt(39, 11, 4));
    EXPECT_EQ(0x1E, device.attrAt(24, 11));
    EXPECT_EQ(' ', device.charAt(23, 11));
}

TEST_F(ScreenConsoleTest, LineEndsStartTheNextRowAndTextIsCutAtTheEdge)
{
    console.gotoXY(78, 3);
    console.write("abcd\nnext");
    EXPECT_EQ("ab", device.textAt(77, 2, 2));
    EXPECT_EQ("next", device.textAt(0, 3, 4));
    console.gotoXY(1, 26);  // below the screen: nothing written anywhere
    console.write("lost");
    EXPECT_EQ(std::string::npos, device.screenText().find("lost"));
}

TEST_F(ScreenConsoleTest, WaitKeyTakesOneKeyAndEndsOnTermination)
{
    device.key('x').key('y');
    console.waitKey();
    EXPECT_EQ(1, device.pending());
    console.waitKey();
    device.terminate();
    console.waitKey();  // returns: the program is being ended
    EXPECT_EQ(0, device.pending());
}

}  // namespace

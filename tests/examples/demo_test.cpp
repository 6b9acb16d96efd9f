// The framework's demo, run whole on the headless device: the same program
// that the terminal shows, driven by a script of keys.

#include "tests/tv/tv_fixture.h"
#include "tvdemo_app.h"

#include <string>

namespace {

bool shows(const THeadless &h, const char *text)
{
    return h.screenText().find(text) != std::string::npos;
}

TEST_F(TvTest, DemoRunsHeadless)
{
    app.reset();
    app.reset(newDemoApp());
    std::string result, help, files, menu;
    // Speed starts at Normal: one Down chooses Fast.
    h.key(kbF2).text("Base 7").key(kbTab).key(kbDown).key(kbTab).text(" ");
    h.key(kbEnter).action([&] { result = h.screenText(); }).key(kbEnter);
    h.key(kbF1).action([&] { help = h.screenText(); }).key(kbEsc);
    h.key(kbF3).action([&] { files = h.screenText(); }).key(kbEsc);
    h.key(kbAltM).action([&] { menu = h.screenText(); }).key(kbEsc);
    h.key(kbAltX);
    app->run();
    EXPECT_FALSE(h.ranDry()) << "the demo did not quit on Alt+X";

    EXPECT_NE(result.find("Name: Base 7"), std::string::npos) << result;
    EXPECT_NE(result.find("Speed: fast"), std::string::npos) << result;
    EXPECT_NE(result.find("Options: beep"), std::string::npos) << result;
    EXPECT_NE(help.find(" Help "), std::string::npos) << help;
    EXPECT_NE(help.find("This small program shows the framework"), std::string::npos) << help;
    EXPECT_NE(files.find(" Open a File "), std::string::npos) << files;
    EXPECT_NE(menu.find("Confirmation"), std::string::npos) << menu;
    EXPECT_FALSE(shows(h, "Open a File"));
}

}  // namespace

#ifndef TESTS_TV_FIXTURE_H
#define TESTS_TV_FIXTURE_H

// A plain application on the headless device, for the framework's tests.

#define Uses_TApplication
#define Uses_TDialog
#include <tvision/tv.h>
#include <tvision/headless.h>

#include <gtest/gtest.h>

#include <memory>

class TvTest : public ::testing::Test {
  protected:
    void SetUp() override { app = std::make_unique<TApplication>(); }
    void TearDown() override { app.reset(); }

    // Runs d modally on the desktop and destroys it; the script must not run
    // dry on the way.
    ushort run(TDialog *d)
    {
        ushort r = TProgram::deskTop->execView(d);
        TObject::destroy(d);
        EXPECT_FALSE(h.ranDry()) << "the script ended before the dialog did";
        return r;
    }

    THeadless h;
    std::unique_ptr<TApplication> app;
};

#endif

#ifndef TESTS_FIELDS_FIXTURE_H
#define TESTS_FIELDS_FIXTURE_H

// An application on the headless device whose status line turns F3, F4,
// F7, PgUp and PgDn into the editing commands for help contexts 125 to 174,
// as the program's own does; and helpers to run dialogs and read the
// screen.

#define Uses_TApplication
#define Uses_TDialog
#define Uses_TStatusLine
#include <tvision/tv.h>
#include <tvision/headless.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TEditTestApp : public TApplication {
  public:
    TEditTestApp();
    static TStatusLine *initStatusLine(TRect r);
};

class FieldsTest : public ::testing::Test {
  protected:
    void SetUp() override { app = std::make_unique<TEditTestApp>(); }
    void TearDown() override { app.reset(); }

    // Runs d modally on the desktop and destroys it; the script must end
    // the dialog itself, and only with its last step.
    ushort run(TDialog *d);
    // A script step that lets the program go idle, so that the status line
    // follows the focus before the next key.
    THeadless &settle() { return h.wait(1); }
    bool onScreen(const std::string &text) const;
    // A dialog with field at (2, 2) and an OK button behind it; the field
    // is focused when the dialog opens.
    static TDialog *host(TView *field);
    // A key press as the views see it.
    static TEvent keyEvent(ushort keyCode);
    // What view v shows on its first row.
    std::string shown(TView *v) const;

    THeadless h;
    std::unique_ptr<TEditTestApp> app;
};

#endif

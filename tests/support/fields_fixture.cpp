/*
 * Puts a Turbo Vision application and single dialogs under a scripted headless screen. A test
 * builds a dialog, often with host, queues its steps on h and hands the dialog to run, which
 * blocks until it ends. onScreen and shown read the screen as it stands when they are called.
 */
#define Uses_TApplication
#define Uses_TStatusLine
#define Uses_TStatusDef
#define Uses_TStatusItem
#define Uses_TKeys
#define Uses_TButton
#include <tvision/tv.h>

#include "tests/support/fields_fixture.h"

#include "dialogs/prg_cmds.h"

TEditTestApp::TEditTestApp()
    : TProgInit(&TEditTestApp::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop)
{
}

TStatusLine *TEditTestApp::initStatusLine(TRect r)
{
    r.a.y = r.b.y - 1;
    // The first definition whose range holds the help context wins, so 125 to 174 must come before
    // the catch-all. Context 130 gets the editing keys, 200 only F1.
    return new TStatusLine(
        r, *new TStatusDef(
               125, 174,
               new TStatusItem(
                   "~F1~ Help", kbF1, cmHelp,
                   new TStatusItem(
                       "~F3~ Clear", kbF3, cmClear,
                       new TStatusItem(
                           "~F4~ Copy", kbF4, cmCopy,
                           new TStatusItem(
                               "~F7~ GoTo", kbF7, cmGoTo,
                               new TStatusItem("~PgUp~ Last", kbPgUp, cmPgUp,
                                               new TStatusItem("~PgDn~ Next", kbPgDn, cmPgDn)))))),
               new TStatusDef(0, 0xFFFF, new TStatusItem("~F1~ Help", kbF1, cmHelp))));
}

ushort FieldsTest::run(TDialog *d)
{
    ushort r = TProgram::deskTop->execView(d);
    // The result is taken first, because d is gone after this and the caller must not touch it
    // again.
    TObject::destroy(d);
    EXPECT_FALSE(h.ranDry()) << "the script ended before the dialog did";
    EXPECT_EQ(0, h.pending()) << "the dialog ended before the script did";
    return r;
}

bool FieldsTest::onScreen(const std::string &text) const
{
    return h.screenText().find(text) != std::string::npos;
}

std::string FieldsTest::shown(TView *v) const
{
    TPoint origin = v->makeGlobal(TPoint{0, 0});
    return h.textAt(origin.x, origin.y, v->size.x);
}

TDialog *FieldsTest::host(TView *field)
{
    TDialog *d = new TDialog(TRect(0, 0, 40, 10), "Host");
    d->insert(field);
    d->insert(new TButton(TRect(2, 6, 12, 8), "O~K~", cmOK, bfDefault));
    // Moves the focus from the button, inserted last, round to field.
    d->selectNext(False);
    return d;
}

TEvent FieldsTest::keyEvent(ushort keyCode)
{
    TEvent ev;
    ev.what = evKeyDown;
    ev.keyDown.keyCode = keyCode;
    ev.keyDown.controlKeyState = 0;
    return ev;
}

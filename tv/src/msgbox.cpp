/*
 * Builds small modal dialogs, runs them on the application and returns the command that closed
 * them. The formatting variants print into a fixed buffer, and every message box ends in the
 * overload that takes finished text, which lays out the buttons and hands the dialog to runModal.
 * The input box runs its own dialog, because it must read the controls back before they are
 * destroyed. Without an application, the result is cmCancel.
 */
#include <tvision/msgbox.h>
#include <tvision/app.h>
#include <tvision/dialogs.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

static const char *const titles[] = {"Warning", "Error", "Information", "Confirm"};
static const char *const buttonNames[] = {"~Y~es", "~N~o", "O~K~", "Cancel"};
static const ushort buttonCommands[] = {cmYes, cmNo, cmOK, cmCancel};

// Runs a dialog modally on the application and destroys it.
static ushort runModal(TDialog *dialog)
{
    ushort ccode = TProgram::application ? TProgram::application->execView(dialog) : cmCancel;
    TObject::destroy(dialog);
    return ccode;
}

// A size-w-by-h rectangle in the middle of the desktop (the screen when
// there is no desktop).
static TRect centred(int w, int h)
{
    int dw = TProgram::deskTop ? TProgram::deskTop->size.x : TScreen::screenWidth;
    int dh = TProgram::deskTop ? TProgram::deskTop->size.y : TScreen::screenHeight;
    TRect r(0, 0, w, h);
    // An 80 by 23 desktop puts a 40 by 9 box at (20, 7). A box larger than the desktop gets a
    // negative origin.
    r.move((dw - w) / 2, (dh - h) / 2);
    return r;
}

// The low two bits of aOptions choose the title and bits 8 to 11 the buttons: 0x0402 gives
// "Information" with one OK button.
ushort messageBoxRect(const TRect &r, const char *msg, ushort aOptions)
{
    TDialog *dialog = new TDialog(r, titles[aOptions & 0x3]);
    dialog->insert(new TStaticText(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), msg));
    TView *buttons[4];
    // Starting at -2 cancels the gap added after the last button. Two buttons of width 10 give 22,
    // so in a 40-column box they start at columns 9 and 21.
    int count = 0, x = -2;
    for (int i = 0; i < 4; i++)
        if (aOptions & (0x0100 << i)) {
            buttons[count] =
                new TButton(TRect(0, 0, 10, 2), buttonNames[i], buttonCommands[i], bfNormal);
            x += buttons[count]->size.x + 2;
            count++;
        }
    x = (dialog->size.x - x) >> 1;
    for (int i = 0; i < count; i++) {
        dialog->insert(buttons[i]);
        buttons[i]->moveTo(short(x), short(dialog->size.y - 3));
        x += buttons[i]->size.x + 2;
    }
    dialog->selectNext(False);
    return runModal(dialog);
}

ushort messageBoxRect(const TRect &r, ushort aOptions, const char *fmt, ...)
{
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to 255 characters and still ends in a zero.
    vsnprintf(msg, sizeof(msg), fmt, ap);
    va_end(ap);
    return messageBoxRect(r, msg, aOptions);
}

ushort messageBox(const char *msg, ushort aOptions)
{
    return messageBoxRect(centred(40, 9), msg, aOptions);
}

ushort messageBox(ushort aOptions, const char *fmt, ...)
{
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof(msg), fmt, ap);
    va_end(ap);
    return messageBoxRect(centred(40, 9), msg, aOptions);
}

ushort inputBox(const char *title, const char *aLabel, char *s, uchar limit)
{
    return inputBoxRect(centred(60, 8), title, aLabel, s, limit);
}

ushort inputBoxRect(const TRect &bounds, const char *title, const char *aLabel, char *s,
                    uchar limit)
{
    TDialog *dialog = new TDialog(bounds, title);
    // The label's whole text, tildes included, as in the classic box: the
    // line starts a few columns after the visible label.
    int labelLen = int(strlen(aLabel));
    TView *control = new TInputLine(TRect(4 + labelLen, 2, dialog->size.x - 3, 3), limit);
    dialog->insert(control);
    dialog->insert(new TLabel(TRect(2, 2, 3 + labelLen, 3), aLabel, control));
    TRect r(dialog->size.x - 24, dialog->size.y - 4, dialog->size.x - 14, dialog->size.y - 2);
    dialog->insert(new TButton(r, "O~K~", cmOK, bfDefault));
    r.move(12, 0);
    dialog->insert(new TButton(r, "Cancel", cmCancel, bfNormal));
    dialog->selectNext(False);
    // The caller's text fills the line first. It is written back only if the box was not
    // cancelled, so s must hold a valid string on entry and keeps it on cancel.
    dialog->setData(s);
    ushort c = TProgram::application ? TProgram::application->execView(dialog) : cmCancel;
    if (c != cmCancel)
        dialog->getData(s);
    TObject::destroy(dialog);
    return c;
}

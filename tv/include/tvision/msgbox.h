// Message boxes: a text with up to three of the buttons Yes, No, OK and
// Cancel; the result is the command of the button pressed (cmCancel for
// Esc or the close icon). Declared once Uses_MsgBox is defined (see
// uses.h).

#include <tvision/uses.h>

#if defined(Uses_MsgBox) && !defined(TVISION_MSGBOX_H)
#define TVISION_MSGBOX_H

#include <tvision/ttypes.h>

class TRect;

// Lets the compiler check the format strings of the printf-style forms.
#if defined(__GNUC__)
#define TV_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define TV_PRINTF_FORMAT(f, a)
#endif

const ushort mfWarning = 0x0000, mfError = 0x0001, mfInformation = 0x0002, mfConfirmation = 0x0003;
const ushort mfYesButton = 0x0100, mfNoButton = 0x0200, mfOKButton = 0x0400,
             mfCancelButton = 0x0800;
const ushort mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
const ushort mfOKCancel = mfOKButton | mfCancelButton;

ushort messageBox(const char *msg, ushort aOptions);
ushort messageBox(ushort aOptions, const char *msg, ...) TV_PRINTF_FORMAT(2, 3);
ushort messageBoxRect(const TRect &r, const char *msg, ushort aOptions);
ushort messageBoxRect(const TRect &r, ushort aOptions, const char *msg, ...) TV_PRINTF_FORMAT(3, 4);

// A dialog with one labelled input line holding s (at most limit - 1
// characters); s takes the text when OK ends it. Returns the command.
ushort inputBox(const char *Title, const char *aLabel, char *s, uchar limit);
ushort inputBoxRect(const TRect &bounds, const char *title, const char *aLabel, char *s,
                    uchar limit);

#endif

// The framework. Programs name the classes they use before including it
// (#define Uses_TDialog, one line per class), as with the classic
// framework, and may include it again with more names; for the help
// window and the help file they include <tvision/help.h> as well.
//
// By default every class is declared whatever is named, so those lines
// only document the use. A file compiled with TV_STRICT_CLASSIC gets what
// the classic headers would give it: the classes it names and those they
// need, and nothing that is our framework's own (see uses.h). The
// program's own sources are compiled so, which keeps them to the classic
// API.

#include <tvision/uses.h>
#include <tvision/ttypes.h>
#include <tvision/tkeys.h>
#include <tvision/objects.h>
#include <tvision/tobjstrm.h>
#include <tvision/drivers.h>
#include <tvision/views.h>
#include <tvision/dialogs.h>
#include <tvision/menus.h>
#include <tvision/app.h>
#include <tvision/msgbox.h>

#include <tvision/extras.h>

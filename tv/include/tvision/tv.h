#ifndef TVISION_TV_H
#define TVISION_TV_H

// The framework. Programs name the classes they use before including it
// (#define Uses_TDialog, one line per class); this header makes every class
// available whatever is named, so those lines only document the use.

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

#endif

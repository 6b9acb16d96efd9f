#ifndef TVISION_EXTRAS_H
#define TVISION_EXTRAS_H

// The framework's second layer: scroll bars, list viewers, history lists,
// the file dialog and the help viewer. tv.h includes this header after the
// core classes.

#include <tvision/lists.h>
#include <tvision/helpbase.h>
#include <tvision/stddlg.h>
#include <tvision/help.h>

#endif

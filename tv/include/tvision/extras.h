// The framework's second layer: scroll bars, list viewers, history lists,
// the file dialog and the help viewer. tv.h includes this header after the
// core classes. In strict mode (see uses.h) the help classes come only
// from including <tvision/help.h>, as with the classic framework.

#include <tvision/lists.h>
#include <tvision/stddlg.h>
#if !defined(TV_STRICT_CLASSIC)
#include <tvision/helpbase.h>
#include <tvision/help.h>
#endif

// Every class of the classic API that the framework offers, used once
// each (whole: its size). In strict mode the file compiles with the Uses_ lines below; built
// with TV_FIXTURE_UNANNOUNCED, which drops them and the help header, each
// line marked "refused" must fail and nothing else may.

#ifndef TV_FIXTURE_UNANNOUNCED
#define Uses_TKeys
#define Uses_MsgBox
#define Uses_TPoint
#define Uses_TRect
#define Uses_TObject
#define Uses_TNSCollection
#define Uses_TNSSortedCollection
#define Uses_TCollection
#define Uses_TSortedCollection
#define Uses_TStringCollection
#define Uses_TStreamable
#define Uses_TStreamableClass
#define Uses_pstream
#define Uses_ipstream
#define Uses_opstream
#define Uses_iopstream
#define Uses_fpbase
#define Uses_ifpstream
#define Uses_ofpstream
#define Uses_fpstream
#define Uses_TEvent
#define Uses_TEventQueue
#define Uses_TScreen
#define Uses_TDrawBuffer
#define Uses_TCommandSet
#define Uses_TPalette
#define Uses_TView
#define Uses_TGroup
#define Uses_TFrame
#define Uses_TWindow
#define Uses_TDialog
#define Uses_TInputLine
#define Uses_TButton
#define Uses_TSItem
#define Uses_TCluster
#define Uses_TRadioButtons
#define Uses_TCheckBoxes
#define Uses_TStaticText
#define Uses_TLabel
#define Uses_TMenuItem
#define Uses_TSubMenu
#define Uses_TMenu
#define Uses_TMenuView
#define Uses_TMenuBar
#define Uses_TMenuBox
#define Uses_TStatusItem
#define Uses_TStatusDef
#define Uses_TStatusLine
#define Uses_TBackground
#define Uses_TDeskTop
#define Uses_TProgram
#define Uses_TApplication
#define Uses_TScrollBar
#define Uses_TScroller
#define Uses_TListViewer
#define Uses_TListBox
#define Uses_TSortedListBox
#define Uses_THistoryViewer
#define Uses_THistoryWindow
#define Uses_THistory
#define Uses_TSearchRec
#define Uses_TFileCollection
#define Uses_TFileInputLine
#define Uses_TFileList
#define Uses_TFileInfoPane
#define Uses_TFileDialog
#endif
#include <tvision/tv.h>
#ifndef TV_FIXTURE_UNANNOUNCED
#include <tvision/help.h>
#endif

// What every file has: event classes, commands, state and option flags.
static_assert(evKeyDown != 0 && cmOK != 0 && sfVisible != 0 && ofSelectable != 0);

static_assert(kbTab != 0);                       // refused
static_assert(mfError != 0);                     // refused
static_assert(sizeof(TPoint) > 0);               // refused
static_assert(sizeof(TRect) > 0);                // refused
static_assert(sizeof(TObject) > 0);              // refused
static_assert(sizeof(TNSCollection) > 0);        // refused
static_assert(sizeof(TNSSortedCollection) > 0);  // refused
static_assert(sizeof(TCollection) > 0);          // refused
static_assert(sizeof(TSortedCollection) > 0);    // refused
static_assert(sizeof(TStringCollection) > 0);    // refused
static_assert(sizeof(TStreamable) > 0);          // refused
static_assert(sizeof(TStreamableClass) > 0);     // refused
static_assert(sizeof(pstream) > 0);              // refused
static_assert(sizeof(ipstream) > 0);             // refused
static_assert(sizeof(opstream) > 0);             // refused
static_assert(sizeof(iopstream) > 0);            // refused
static_assert(sizeof(fpbase) > 0);               // refused
static_assert(sizeof(ifpstream) > 0);            // refused
static_assert(sizeof(ofpstream) > 0);            // refused
static_assert(sizeof(fpstream) > 0);             // refused
static_assert(sizeof(TEvent) > 0);               // refused
static_assert(sizeof(TEventQueue) > 0);          // refused
static_assert(sizeof(TScreen) > 0);              // refused
static_assert(sizeof(TDrawBuffer) > 0);          // refused
static_assert(sizeof(TCommandSet) > 0);          // refused
static_assert(sizeof(TPalette) > 0);             // refused
static_assert(sizeof(TView) > 0);                // refused
static_assert(sizeof(TGroup) > 0);               // refused
static_assert(sizeof(TFrame) > 0);               // refused
static_assert(sizeof(TWindow) > 0);              // refused
static_assert(sizeof(TDialog) > 0);              // refused
static_assert(sizeof(TInputLine) > 0);           // refused
static_assert(sizeof(TButton) > 0);              // refused
static_assert(sizeof(TSItem) > 0);               // refused
static_assert(sizeof(TCluster) > 0);             // refused
static_assert(sizeof(TRadioButtons) > 0);        // refused
static_assert(sizeof(TCheckBoxes) > 0);          // refused
static_assert(sizeof(TStaticText) > 0);          // refused
static_assert(sizeof(TLabel) > 0);               // refused
static_assert(sizeof(TMenuItem) > 0);            // refused
static_assert(sizeof(TSubMenu) > 0);             // refused
static_assert(sizeof(TMenu) > 0);                // refused
static_assert(sizeof(TMenuView) > 0);            // refused
static_assert(sizeof(TMenuBar) > 0);             // refused
static_assert(sizeof(TMenuBox) > 0);             // refused
static_assert(sizeof(TStatusItem) > 0);          // refused
static_assert(sizeof(TStatusDef) > 0);           // refused
static_assert(sizeof(TStatusLine) > 0);          // refused
static_assert(sizeof(TBackground) > 0);          // refused
static_assert(sizeof(TDeskTop) > 0);             // refused
static_assert(sizeof(TProgram) > 0);             // refused
static_assert(sizeof(TApplication) > 0);         // refused
static_assert(sizeof(TScrollBar) > 0);           // refused
static_assert(sizeof(TScroller) > 0);            // refused
static_assert(sizeof(TListViewer) > 0);          // refused
static_assert(sizeof(TListBox) > 0);             // refused
static_assert(sizeof(TSortedListBox) > 0);       // refused
static_assert(sizeof(THistoryViewer) > 0);       // refused
static_assert(sizeof(THistoryWindow) > 0);       // refused
static_assert(sizeof(THistory) > 0);             // refused
static_assert(sizeof(TSearchRec) > 0);           // refused
static_assert(sizeof(TFileCollection) > 0);      // refused
static_assert(sizeof(TFileInputLine) > 0);       // refused
static_assert(sizeof(TFileList) > 0);            // refused
static_assert(sizeof(TFileInfoPane) > 0);        // refused
static_assert(sizeof(TFileDialog) > 0);          // refused
static_assert(sizeof(THelpFile) > 0);            // refused
static_assert(sizeof(THelpWindow) > 0);          // refused

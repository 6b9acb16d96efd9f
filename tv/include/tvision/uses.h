// Which classes the framework's headers declare. Every header of the
// framework includes this one first, and it may be read many times in one
// file, each time with more Uses_ macros defined; so it has no include
// guard.
//
// By default every class is declared, whatever a program names, so its
// Uses_ lines only document what it uses. In strict mode (TV_STRICT_CLASSIC
// defined for the whole compile) the headers behave as the classic ones
// do: a class is declared only once its Uses_ macro, or that of a class
// that needs it, has been defined, and what is our framework's own and not
// the classic API is marked unavailable, so that using it fails to
// compile. A file built with TV_PROJECT_FACILITIES as well may use those
// facilities; that is how an adapter reaches them.
//
// Beyond the classic rules, Uses_TView brings TRect and Uses_TSortedListBox
// brings TSortedCollection, because our declarations of those classes need
// them whole.

#if !defined(TV_STRICT_CLASSIC)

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

#else

// Each class brings the classes it needs, the users before the used.
#if defined(Uses_TApplication)
#define Uses_TProgram
#endif
#if defined(Uses_TProgram)
#define Uses_TEvent
#define Uses_TGroup
#endif
#if defined(Uses_TDeskTop)
#define Uses_TGroup
#endif
#if defined(Uses_TBackground)
#define Uses_TView
#endif
#if defined(Uses_TStatusLine)
#define Uses_TView
#endif
#if defined(Uses_TMenuBox)
#define Uses_TMenuView
#endif
#if defined(Uses_TMenuBar)
#define Uses_TMenuView
#endif
#if defined(Uses_TMenuView)
#define Uses_TView
#endif
#if defined(Uses_TSubMenu)
#define Uses_TMenuItem
#endif
#if defined(Uses_TFileDialog)
#define Uses_TDialog
#endif
#if defined(Uses_TFileInfoPane)
#define Uses_TView
#define Uses_TSearchRec
#endif
#if defined(Uses_TFileList)
#define Uses_TSortedListBox
#define Uses_TFileCollection
#define Uses_TSearchRec
#endif
#if defined(Uses_TSortedListBox)
#define Uses_TListBox
#define Uses_TSortedCollection
#endif
#if defined(Uses_TFileCollection)
#define Uses_TSortedCollection
#define Uses_TSearchRec
#endif
#if defined(Uses_TFileInputLine)
#define Uses_TInputLine
#endif
#if defined(Uses_THistory)
#define Uses_TView
#endif
#if defined(Uses_THistoryWindow)
#define Uses_TWindow
#endif
#if defined(Uses_THistoryViewer)
#define Uses_TListViewer
#endif
#if defined(Uses_TLabel)
#define Uses_TStaticText
#endif
#if defined(Uses_TStaticText)
#define Uses_TView
#endif
#if defined(Uses_TListBox)
#define Uses_TListViewer
#endif
#if defined(Uses_TCheckBoxes)
#define Uses_TCluster
#endif
#if defined(Uses_TRadioButtons)
#define Uses_TCluster
#endif
#if defined(Uses_TCluster)
#define Uses_TView
#endif
#if defined(Uses_TButton)
#define Uses_TView
#endif
#if defined(Uses_TInputLine)
#define Uses_TView
#endif
#if defined(Uses_TDialog)
#define Uses_TWindow
#endif
#if defined(Uses_TWindow)
#define Uses_TGroup
#endif
#if defined(Uses_TGroup)
#define Uses_TView
#define Uses_TRect
#endif
#if defined(Uses_TListViewer)
#define Uses_TView
#endif
#if defined(Uses_TScroller)
#define Uses_TView
#define Uses_TPoint
#endif
#if defined(Uses_TScrollBar)
#define Uses_TView
#endif
#if defined(Uses_TFrame)
#define Uses_TView
#endif
#if defined(Uses_TView)
#define Uses_TObject
#define Uses_TStreamable
#define Uses_TCommandSet
#define Uses_TPoint
#define Uses_TRect
#define Uses_TDrawBuffer
#define Uses_TPalette
#endif
#if defined(Uses_TStringCollection)
#define Uses_TSortedCollection
#endif
#if defined(Uses_TEventQueue)
#define Uses_TEvent
#endif
#if defined(Uses_TEvent)
#define Uses_TPoint
#endif
#if defined(Uses_TSortedCollection)
#define Uses_TNSSortedCollection
#define Uses_TCollection
#endif
#if defined(Uses_TCollection)
#define Uses_TNSCollection
#define Uses_TStreamable
#endif
#if defined(Uses_TRect)
#define Uses_TPoint
#define Uses_ipstream
#define Uses_opstream
#endif
#if defined(Uses_fpstream)
#define Uses_fpbase
#define Uses_iopstream
#endif
#if defined(Uses_ofpstream)
#define Uses_fpbase
#define Uses_opstream
#endif
#if defined(Uses_ifpstream)
#define Uses_fpbase
#define Uses_ipstream
#endif
#if defined(Uses_fpbase)
#define Uses_pstream
#endif
#if defined(Uses_iopstream)
#define Uses_ipstream
#define Uses_opstream
#endif
#if defined(Uses_opstream)
#define Uses_pstream
#endif
#if defined(Uses_ipstream)
#define Uses_pstream
#endif
#if defined(Uses_TNSSortedCollection)
#define Uses_TNSCollection
#endif
#if defined(Uses_TNSCollection)
#define Uses_TObject
#endif

#endif

// The marks of what a strict build may not use: TV_PROJECT_ONLY on our
// framework's own facilities, TV_NOT_CLASSIC on the event fields and flags
// that later versions of the framework added to the classic event record.
// A member that needs destroying (a std::string) stays unmarked in a class
// without a destructor of its own: the compiler would refuse the one it
// writes for the class.
#ifndef TVISION_USES_MARKS
#define TVISION_USES_MARKS
#if defined(TV_STRICT_CLASSIC) && !defined(TV_PROJECT_FACILITIES)
#if !defined(__has_attribute)
#error "strict mode needs a compiler with the unavailable attribute"
#elif !__has_attribute(unavailable)
#error "strict mode needs a compiler with the unavailable attribute"
#endif
#define TV_PROJECT_ONLY                                                                            \
    __attribute__((unavailable("not in the classic API: reach it through an adapter header")))
#define TV_NOT_CLASSIC __attribute__((unavailable("a later addition, not in the classic API")))
#else
#define TV_PROJECT_ONLY
#define TV_NOT_CLASSIC
#endif
#endif

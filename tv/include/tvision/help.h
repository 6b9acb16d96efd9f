#ifndef TVISION_HELP_H
#define TVISION_HELP_H

// The help window and the viewer inside it, over a THelpFile. A program
// includes this header to use them, as with the classic framework; it
// names the classes it needs itself.

#define Uses_TObject
#define Uses_TPoint
#define Uses_TRect
#define Uses_TEvent
#define Uses_TScroller
#define Uses_TScrollBar
#define Uses_TWindow
#define Uses_ipstream
#define Uses_opstream
#define Uses_fpstream
#include <tvision/tv.h>
#include <tvision/helpbase.h>

#define cpHelpViewer "\x06\x07\x08"
#define cpHelpWindow "\x40\x41\x42\x43\x44\x45\x46\x47"

// Shows one topic of a help file, wrapped at the viewer's width, with its
// cross references highlighted. Tab and Shift+Tab move between the
// references, Enter or a click follows one, Esc closes the window. The
// viewer owns the help file.
class THelpViewer : public TScroller {
  public:
    THelpViewer(const TRect &bounds, TScrollBar *aHScrollBar, TScrollBar *aVScrollBar,
                THelpFile *aHelpFile, ushort context);
    ~THelpViewer() override;

    void changeBounds(const TRect &bounds) override;
    void draw() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;
    // Scrolls reference i (0-based) into view and tells where it is.
    void makeSelectVisible(int i, TPoint &keyPoint, uchar &keyLength, int &keyRef);
    void switchToTopic(int keyRef);

    THelpFile *hFile;
    THelpTopic *topic;
    // The selected reference, 1-based.
    int selected;
};

// The help window: a centred 50 x 18 window titled "Help" holding a help
// viewer and its scroll bars, in the application palette's help colours
// (entries 64 to 71). A help file that failed its checks makes the window
// invalid, so validView refuses it.
class THelpWindow : public TWindow {
  public:
    THelpWindow(THelpFile *hFile, ushort context);

    TPalette &getPalette() const override;
    Boolean valid(ushort command) override;

  private:
    Boolean fileGood;
};

#endif

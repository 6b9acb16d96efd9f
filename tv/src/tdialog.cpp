/*
 * Turns a window into a dialog that ends with a command. Keys go to the window and its controls
 * first; Esc and Enter left over are turned into a cancel command and a default-button broadcast
 * and queued. When such a command comes back and the dialog is modal, handleEvent ends the modal
 * run with it, and valid then decides whether the run may really end.
 */
#include <tvision/dialogs.h>

TDialog::TDialog(const TRect &bounds, const char *aTitle)
    : TWindowInit(&TDialog::initFrame), TWindow(bounds, aTitle, wnNoNumber)
{
    // With no grow flags the dialog keeps its size when its owner is resized.
    growMode = 0;
    flags = wfMove | wfClose;
}

TDialog::TDialog(StreamableInit) : TWindowInit(nullptr), TWindow(streamableInit) {}

TPalette &TDialog::getPalette() const
{
    static TPalette thePalette(cpDialog, sizeof(cpDialog) - 1);
    return thePalette;
}

void TDialog::handleEvent(TEvent &event)
{
    // Must come first: a control that uses the key clears the event, and the switch below then
    // finds nothing to do.
    TWindow::handleEvent(event);
    switch (event.what) {
    case evKeyDown:
        // Only keys that no control took get here: Esc cancels, Enter
        // presses the default button, both on the next pass of the loop.
        if (event.keyDown.keyCode == kbEsc || event.keyDown.keyCode == kbEnter) {
            bool esc = event.keyDown.keyCode == kbEsc;
            event.what = esc ? evCommand : evBroadcast;
            event.message.command = esc ? cmCancel : cmDefault;
            event.message.infoPtr = nullptr;
            putEvent(event);
            clearEvent(event);
        }
        break;
    case evCommand:
        switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
            // A dialog that is not modal leaves the command in the event for other views to
            // handle.
            if (state & sfModal) {
                endModal(event.message.command);
                clearEvent(event);
            }
            break;
        }
        break;
    }
}

Boolean TDialog::valid(ushort command)
{
    // Cancelling does not ask the controls, so a field with bad input cannot keep the user in the
    // dialog.
    if (command == cmCancel)
        return True;
    return TGroup::valid(command);
}

const char *const TDialog::name = "TDialog";

TStreamable *TDialog::build() { return new TDialog(streamableInit); }

TStreamableClass RDialog(TDialog::name, TDialog::build, __DELTA(TDialog));

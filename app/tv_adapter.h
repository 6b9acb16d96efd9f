#ifndef APP_TV_ADAPTER_H
#define APP_TV_ADAPTER_H

// What the full-screen program needs from its framework beyond the classic
// API. Everything else in app/, dialogs/ and fields/ is written against
// the classic classes alone (their sources are compiled in the framework's
// strict mode, which refuses anything else), so that a port of the program
// to another faithful implementation of that API changes tv_adapter.cpp
// and nothing more. Each function says what it stands for here and what a
// classic port does instead.

class THelpFile;

// Drops the keys and mouse input that came while the event loop did not
// run (a transfer), so that what follows waits for input given after this.
// Here the event queue's discardPending, which empties the terminal's
// input as well; a classic port takes events until none is left
// (TEvent::getKeyEvent and getMouseEvent until both give evNothing).
void discardPendingInput();

// True when the help file opened can be shown. Here the framework checks
// the whole file on opening and says so in THelpFile::status; a classic
// port checks that the stream opened (*file.stream).
bool helpFileUsable(THelpFile &file);

// Tells the screen that count cells of row y from column x were written
// straight into TScreen::screenBuffer. Here the screen sends only the
// cells marked so (TScreen::markDamage); with the classic framework the
// buffer is the display itself and nothing needs doing.
void screenCellsWritten(int x, int y, int count);

// Shows what was written into the screen now, while the event loop does
// not run. Here TScreen::flushScreen; with the classic framework it
// already shows, and a port that buffers the screen flushes it.
void showScreenNow();

// Waits until input is waiting and returns true; returns false at once
// when the program is being ended (a hang-up, a termination signal, the
// end of a test's script), which is when a wait must not go on. Here the
// event queue's waitForEvent and terminating; a classic port has no such
// end and returns true at once, so its caller polls.
bool waitForInput();

#endif

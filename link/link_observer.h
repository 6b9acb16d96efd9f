#ifndef LINK_LINK_OBSERVER_H
#define LINK_LINK_OBSERVER_H

// What the monitor link tells while it works, for progress displays and a
// trace of the dialogue: the stages of each link, the port it opened (or
// why not), every text handed to the port, every byte taken from it, every
// wait with its expected text, its time-out and how it ended, the progress
// through a dump or a download, and a line that hung up.
//
// The link tells one observer, installed for the whole process; until one
// is installed, nobody listens. Every event comes from the thread running
// the link, in the order things happen, and costs nothing but the call.

#include <cstddef>

// The stages of one link, in the order they may come.
enum class LinkStage {
    Establish,  // opening the port and waking the monitor
    Dump,       // the memory dump
    Download,   // the hex download
    TestMode,   // the "*SET" dialogue
    Close,      // letting the port drain, pausing and closing it
};

// Every event does nothing unless overridden.
class LinkObserver {
  public:
    virtual ~LinkObserver() = default;

    virtual void stage(LinkStage) {}
    // The port of a link opened on `device`, the device COM port `comNo`
    // stands for.
    virtual void portOpened(int /*comNo*/, const char * /*device*/) {}
    // The port could not be opened: osError is the errno of the failed
    // open, 0 when the port was already open in this program.
    virtual void portRefused(int /*comNo*/, const char * /*device*/, int /*osError*/) {}
    // Text handed to the port in one piece: a wake-up line, a command, a
    // record line with its line end.
    virtual void sent(const char * /*data*/, std::size_t /*length*/) {}
    // One byte taken from the port, whether awaited, kept or discarded.
    virtual void received(unsigned char /*byte*/) {}
    // A wait for `expected` to arrive begins, lasting at most `ticks`; it
    // ends with the text seen or with its time-out.
    virtual void waitBegan(const char * /*expected*/, int /*ticks*/) {}
    virtual void waitEnded(const char * /*expected*/, bool /*seen*/) {}
    // The dump fell silent after `bytes` bytes (0: none came at all).
    virtual void dumpEnded(unsigned long /*bytes*/) {}
    // `done` of `total` lines are through: the dump's data records as they
    // arrive (204 for the image), or the download's lines as they are sent,
    // the end record last (206). `address` is the line's record address.
    virtual void progress(unsigned /*address*/, int /*done*/, int /*total*/) {}
    // The line of this link hung up (an adapter pulled out, the radio's end
    // gone): what was sent after that went nowhere. Told once, as the link
    // closes.
    virtual void hungUp() {}
};

// Installs an observer (nullptr: nobody listens) and gives back the one it
// replaces. The caller keeps ownership.
LinkObserver *setLinkObserver(LinkObserver *observer);
LinkObserver &linkObserver();

#endif

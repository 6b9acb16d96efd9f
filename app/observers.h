#ifndef APP_OBSERVERS_H
#define APP_OBSERVERS_H

// Listeners to the radio operations that the command line and the
// full-screen program share: a trace of the whole dialogue for support, a
// progress follower that moves a TransferProgress on, and a tee that hands
// every event to several listeners, since an operation tells only one.

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/progress.h"
#include "radio/radio.h"

// Hands every event on to each listener in turn.
class ObserverTee : public radio::Observer {
  public:
    void add(radio::Observer *listener);

    void stage(LinkStage s) override;
    void portOpened(int comNo, const char *device) override;
    void portRefused(int comNo, const char *device, int osError) override;
    void sent(const char *data, std::size_t length) override;
    void received(unsigned char byte) override;
    void waitBegan(const char *expected, int ticks) override;
    void waitEnded(const char *expected, bool seen) override;
    void dumpEnded(unsigned long bytes) override;
    void progress(unsigned address, int done, int total) override;
    void hungUp() override;
    void phase(radio::Phase p) override;
    void message(const char *text) override;
    void error(const char *text, const radio::Result &sofar) override;
    void finished(const radio::Result &result) override;

  private:
    std::vector<radio::Observer *> listeners_;
};

// A trace for support: one line for every line sent and received, every
// wait with its time-out and how it ended, the port, the phases, a line
// that hung up, every error text and the outcome, each with the local date and time to the
// millisecond. The trace file is appended to and flushed line by line, so
// a trace cut short by a crash still holds everything up to it.
class TraceWriter : public radio::Observer {
  public:
    // The trace appended to `path`; nullptr when it cannot be opened.
    static std::unique_ptr<TraceWriter> open(const std::string &path);
    explicit TraceWriter(std::unique_ptr<std::ostream> os);

    // A line of the trace's own, e.g. the command that runs.
    void note(const std::string &text);

    void stage(LinkStage s) override;
    void portOpened(int comNo, const char *device) override;
    void portRefused(int comNo, const char *device, int osError) override;
    void sent(const char *data, std::size_t length) override;
    void received(unsigned char byte) override;
    void waitBegan(const char *expected, int ticks) override;
    void waitEnded(const char *expected, bool seen) override;
    void dumpEnded(unsigned long bytes) override;
    void hungUp() override;
    void phase(radio::Phase p) override;
    void message(const char *text) override;
    void finished(const radio::Result &result) override;

  private:
    void line(const std::string &text);
    // Received bytes are traced a line at a time; whatever came before the
    // next event is traced first.
    void flushReceived();

    std::unique_ptr<std::ostream> os_;
    std::string received_;
    int waitTicks_ = 0;
    std::chrono::steady_clock::time_point waitStart_;
};

// Moves a TransferProgress through its plan as an operation reports its
// phases, its links' stages and its lines, and calls `changed` after every
// event that may change what a display shows (the waits too, so that a
// display keeps moving while the link waits).
class ProgressFollower : public radio::Observer {
  public:
    ProgressFollower(TransferProgress &progress, std::function<void()> changed);

    void stage(LinkStage s) override;
    void portOpened(int comNo, const char *device) override;
    void waitBegan(const char *expected, int ticks) override;
    void waitEnded(const char *expected, bool seen) override;
    void progress(unsigned address, int done, int total) override;
    void phase(radio::Phase p) override;
    void finished(const radio::Result &result) override;

  private:
    // Enters the plan's phase of that name, when the plan has one.
    void enter(const char *name);
    // Whether the operation under way is the backup before a Write.
    bool inBackup() const;

    TransferProgress &progress_;
    std::function<void()> changed_;
    radio::Phase phase_ = radio::Phase::Read;
};

// The text of an outcome, as the trace names it ("no answer", ...).
const char *outcomeName(radio::Outcome outcome);

#endif

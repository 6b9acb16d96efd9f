#ifndef PLATFORM_SIGNAL_HOLD_H
#define PLATFORM_SIGNAL_HOLD_H

// Holding back the signals that a write itself raises, so that the write
// fails with its error code instead of ending the program: SIGPIPE for a
// printer command that stopped reading, SIGXFSZ for a file that reached
// the size limit (ulimit -f). Internal to the platform layer.

#include <csignal>
#include <initializer_list>

namespace platform {

// While it lives, the given signals are blocked in the calling thread; when
// it goes, any of them that arrived meanwhile is dropped and the thread's
// old signal mask is back. A signal the thread blocked already is left as
// it was, pending or not.
class SignalHold {
  public:
    explicit SignalHold(std::initializer_list<int> signals);
    ~SignalHold();
    SignalHold(const SignalHold &) = delete;
    SignalHold &operator=(const SignalHold &) = delete;

  private:
    sigset_t held;
    sigset_t old;
};

}  // namespace platform

#endif

#ifndef SERIAL_TIMER_H
#define SERIAL_TIMER_H

// A countdown in clock ticks (about 18.2 a second) for the radio link's
// waits. The timer remembers when it was started and how long it may run;
// callers poll expired() in loops of their own so that they can serve the
// port meanwhile. Elapsed time is an unsigned 16-bit difference, so a
// timer keeps working across the wrap of the count from 0xFFFF to 0.

#include "platform/tick.h"

typedef uint16_t TICKS;

class Timer {
  public:
    Timer(int t) { set(t); }
    // Restarts the timer with a new length (taken as unsigned 16-bit, so -1
    // is 65535 and such a timer never expires).
    void set(int t)
    {
        start = platform::tickCount();
        expire = static_cast<TICKS>(t);
    }
    // Restarts the timer and sleeps until it has expired.
    void wait(int t);
    // 1 once more than `expire` ticks have passed since `start`, else 0: a
    // timer of t ticks expires after t to t + 1 tick periods.
    int expired() const
    {
        return static_cast<TICKS>(platform::tickCount() - start) > expire ? 1 : 0;
    }

    TICKS start;
    TICKS expire;
};

#endif

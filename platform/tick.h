#ifndef PLATFORM_TICK_H
#define PLATFORM_TICK_H

// The clock tick count the link's timers run on: a 16-bit count that
// advances 1193182 / 65536 times a second (about 18.2), taken from the
// monotonic clock. Reading it is one clock read through the vDSO and a
// little arithmetic; it never blocks.
//
// Tests replace the source with one of their own, so that waits run on an
// invented clock and take no real time.

#include <cstdint>

namespace platform {

class TickSource {
  public:
    virtual ~TickSource() = default;
    // The low 16 bits of the tick count.
    virtual uint16_t now() = 0;
    // Nanoseconds from now until the count next changes (0 = already due).
    // An idle wait sleeps at most this long, so that a timer expires on
    // time without any busy polling.
    virtual long long nsToNextTick() = 0;
};

// Installs a source (nullptr restores the monotonic clock). The caller
// keeps ownership.
void setTickSource(TickSource *source);
TickSource &tickSource();

inline uint16_t tickCount() { return tickSource().now(); }

// Sleeps until the tick count next changes.
void sleepUntilNextTick();

// Conversions for the monotonic clock, also used by tools that compare
// time stamps with the tick grid. Ticks are counted from the clock's
// origin, without wrapping.
uint64_t ticksAtNs(uint64_t ns);
uint64_t nsAtTick(uint64_t tick);  // first nanosecond of that tick
uint64_t monotonicNs();

}  // namespace platform

#endif

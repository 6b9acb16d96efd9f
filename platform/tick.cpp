/*
 * Turns the monotonic clock into a tick count behind a replaceable source. ticksAtNs rounds down
 * and nsAtTick rounds up, so the second gives the first nanosecond at which the first reaches that
 * tick, and the wait for the next tick is built on the pair.
 */
#include "platform/tick.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

// The PC timer chip's input clock and divisor that make the tick.
constexpr uint64_t TickNumerator = 1193182;
constexpr uint64_t TickDenominator = 65536ull * 1000000000ull;

class MonotonicTicks : public TickSource {
  public:
    uint16_t now() override { return static_cast<uint16_t>(ticksAtNs(monotonicNs())); }
    long long nsToNextTick() override
    {
        uint64_t t = monotonicNs();
        return static_cast<long long>(nsAtTick(ticksAtNs(t) + 1) - t);
    }
};

MonotonicTicks monotonicTicks;
TickSource *current = &monotonicTicks;

}  // namespace

void setTickSource(TickSource *source) { current = source ? source : &monotonicTicks; }

TickSource &tickSource() { return *current; }

uint64_t monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t ticksAtNs(uint64_t ns)
{
    // In 64 bits the product would overflow after about 4.3 hours of clock time.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * TickNumerator /
                                 TickDenominator);
}

uint64_t nsAtTick(uint64_t tick)
{
    // Smallest ns whose tick is `tick`: ceil(tick * D / N).
    unsigned __int128 scaled = static_cast<unsigned __int128>(tick) * TickDenominator;
    // Tick 1 begins at 54925401.15 ns, so this gives 54925402; one nanosecond earlier ticksAtNs
    // still returns 0.
    return static_cast<uint64_t>((scaled + TickNumerator - 1) / TickNumerator);
}

void sleepUntilNextTick()
{
    long long ns = current->nsToNextTick();
    if (ns <= 0)
        return;
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // nanosleep stores the time left in ts, so an interrupted sleep resumes with the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace platform

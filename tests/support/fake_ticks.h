#ifndef TESTS_SERIAL_FAKE_TICKS_H
#define TESTS_SERIAL_FAKE_TICKS_H

// An invented clock for the link's waits. Every idle sleep moves it on by
// half a tick: the first half ends at the middle of the tick, the second at
// the next tick. Actions scheduled for a tick run at its middle, so a byte
// scheduled for tick t arrives after a timer check at the start of t.

#include <functional>
#include <map>

#include "platform/tick.h"

class FakeTicks : public platform::TickSource {
  public:
    explicit FakeTicks(uint16_t first = 0) : tick(first) { platform::setTickSource(this); }
    ~FakeTicks() override { platform::setTickSource(nullptr); }

    uint16_t now() override { return tick; }
    long long nsToNextTick() override
    {
        if (!midTick) {
            midTick = true;
            auto due = actions.find(tick);
            if (due != actions.end()) {
                auto action = due->second;
                actions.erase(due);
                action();
            }
        } else {
            midTick = false;
            ++tick;
            ++elapsed;
        }
        return 0;
    }

    // The invented time since construction, in nanoseconds: whole ticks
    // passed, and half a tick more past the middle of one.
    uint64_t ns() const
    {
        return platform::nsAtTick(elapsed) + (midTick ? platform::nsAtTick(1) / 2 : 0);
    }

    // Runs `action` in the middle of tick `at`.
    void at(uint16_t at, std::function<void()> action) { actions[at] = std::move(action); }

    uint16_t tick;
    unsigned elapsed = 0;  // ticks passed since construction

  private:
    bool midTick = false;
    std::map<uint16_t, std::function<void()>> actions;
};

#endif

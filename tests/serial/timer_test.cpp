// The tick timer on an invented clock: expiry after t + 1 ticks, the
// 16-bit wrap, and lengths that never expire.

#include <gtest/gtest.h>

#include "tests/support/fake_ticks.h"
#include "serial/timer.h"

namespace {

struct ExpiryCase {
    const char *name;
    uint16_t startTick;
    int length;
    unsigned expiresAfter;  // ticks; 0 = never within the 70000 tried
};

// Test names show the case name instead of its bytes.
void PrintTo(const ExpiryCase &c, std::ostream *os) { *os << c.name; }

class TimerExpiry : public ::testing::TestWithParam<ExpiryCase> {};

TEST_P(TimerExpiry, ExpiresOnceTheCountHasAdvancedByLengthPlusOne)
{
    const ExpiryCase &c = GetParam();
    // The invented clock has to be in place before the timer is built, since the timer takes its
    // start tick then.
    FakeTicks ticks(c.startTick);
    Timer timer(c.length);
    unsigned firstExpired = 0;
    // 70000 ticks are more than a full turn of the 16-bit count (65536), so a timer called "never"
    // has met each possible count.
    for (unsigned passed = 0; passed <= 70000 && firstExpired == 0; ++passed) {
        if (timer.expired())
            firstExpired = passed;
        else
            ++ticks.tick;
    }
    EXPECT_EQ(firstExpired, c.expiresAfter) << c.name;
}

// Starting at 0xFFF0, 37 ticks take the count through zero to 0x0015. For -1, whose 16-bit form is
// 0xFFFF, no 16-bit elapsed count can be greater, so it doesn't expire.
INSTANTIATE_TEST_SUITE_P(Lengths, TimerExpiry,
                         ::testing::Values(ExpiryCase{"zero", 100, 0, 1},
                                           ExpiryCase{"two", 100, 2, 3},
                                           ExpiryCase{"link wait", 100, 36, 37},
                                           ExpiryCase{"across the wrap", 0xFFF0, 36, 37},
                                           ExpiryCase{"started on 0xFFFF", 0xFFFF, 18, 19},
                                           ExpiryCase{"minus one never", 5, -1, 0}),
                         [](const auto &test) {
                             // GoogleTest doesn't accept spaces in test names, so "link wait"
                             // becomes "link_wait". The cast keeps isalnum defined for negative
                             // chars.
                             std::string n = test.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(Timer, StaysExpiredUntilRestartedAndSetRestarts)
{
    FakeTicks ticks(40);
    Timer timer(1);
    // Two ticks have passed against a length of 1, which is the first count that expires it.
    // Asking doesn't reset it; set takes 42 as the new start.
    ticks.tick += 2;
    EXPECT_EQ(timer.expired(), 1);
    EXPECT_EQ(timer.expired(), 1);
    timer.set(1);
    EXPECT_EQ(timer.expired(), 0);
    EXPECT_EQ(timer.start, 42);
    EXPECT_EQ(timer.expire, 1);
}

TEST(Timer, WaitSleepsTickByTickUntilExpired)
{
    FakeTicks ticks(7);
    Timer timer(0);
    // wait sets the new length itself: 18 in place of 0, hence 19 ticks slept.
    timer.wait(18);
    EXPECT_EQ(ticks.elapsed, 19u);
    EXPECT_EQ(timer.expired(), 1);
}

}  // namespace

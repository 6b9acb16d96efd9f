/*
 * Blocks the caller for a timer's whole length, sleeping between ticks.
 */
#include "serial/timer.h"

void Timer::wait(int t)
{
    set(t);
    while (!expired())
        platform::sleepUntilNextTick();
}

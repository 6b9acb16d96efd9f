/*
 * Reads the system clock once per call and formats that single reading in local time, so all
 * fields of a stamp belong to one instant.
 */
#include "platform/local_time.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace platform {

namespace {

struct LocalNow {
    std::tm tm{};
    int ms = 0;
};

LocalNow localNow()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    LocalNow local;
    localtime_r(&now.tv_sec, &local.tm);
    // Microseconds are cut, not rounded: 999999 gives 999, so no carry into the already converted
    // seconds is needed.
    local.ms = static_cast<int>(now.tv_usec / 1000) % 1000;
    return local;
}

}  // namespace

std::string localTimeStamp()
{
    LocalNow n = localNow();
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", n.tm.tm_year + 1900,
                  n.tm.tm_mon + 1, n.tm.tm_mday, n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec, n.ms);
    return text;
}

std::string localTimeForName()
{
    LocalNow n = localNow();
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", n.tm.tm_year + 1900,
                  n.tm.tm_mon + 1, n.tm.tm_mday, n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec);
    return text;
}

}  // namespace platform

#ifndef PLATFORM_LOCAL_TIME_H
#define PLATFORM_LOCAL_TIME_H

// The local date and time now, as text for time stamps and file names.

#include <string>

namespace platform {

// "2024-05-01 12:00:00.123"
std::string localTimeStamp();
// "20240501-120000"
std::string localTimeForName();

}  // namespace platform

#endif

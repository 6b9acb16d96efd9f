// Which device a COM port number stands for: a device set for this
// process, else the environment, else the PC's serial ports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/tty.h"

namespace {

TEST(ComDevice, SetDeviceThenEnvironmentThenDefault)
{
    ::unsetenv("KV4720_COM2");
    char buf[32];
    EXPECT_STREQ(platform::comDevicePath(2, buf, sizeof buf), "/dev/ttyS1");
    ::setenv("KV4720_COM2", "/dev/ttyUSB7", 1);
    EXPECT_STREQ(platform::comDevicePath(2, buf, sizeof buf), "/dev/ttyUSB7");
    platform::setComDevice(2, "/dev/serial/by-id/usb-radio");
    EXPECT_STREQ(platform::comDevicePath(2, buf, sizeof buf), "/dev/serial/by-id/usb-radio");
    EXPECT_STREQ(platform::comDevicePath(3, buf, sizeof buf), "/dev/ttyS2");  // only COM2
    platform::setComDevice(2, "");
    EXPECT_STREQ(platform::comDevicePath(2, buf, sizeof buf), "/dev/ttyUSB7");
    platform::setComDevice(2, "/dev/ttyACM0");
    platform::setComDevice(2, nullptr);
    EXPECT_STREQ(platform::comDevicePath(2, buf, sizeof buf), "/dev/ttyUSB7");
    platform::setComDevice(9, "/dev/ttyACM0");  // no such COM port: ignored
    EXPECT_STREQ(platform::comDevicePath(4, buf, sizeof buf), "/dev/ttyS3");
    ::unsetenv("KV4720_COM2");
}

}  // namespace

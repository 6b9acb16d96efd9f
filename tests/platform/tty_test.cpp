// The far end of a pseudo-terminal against a port's tty on its slave end:
// bytes both ways, the slave's line settings, and a terminal that outlives
// each open and close of the port.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>

#include "platform/tty.h"

namespace {

using platform::PtyMaster;
using platform::Tty;

const long long Second = 1000000000;

void waitABit(PtyMaster &device) { device.waitReady(true, false, Second / 100, nullptr); }
void waitABit(Tty &device) { device.waitReady(true, false, Second / 100); }

// Reads what arrives within a second, up to `want` bytes.
template <class Device> std::string readUpTo(Device &device, size_t want)
{
    std::string got;
    uint8_t buf[64];
    for (int tries = 0; got.size() < want && tries < 100; ++tries) {
        int n = device.read(buf, sizeof buf);
        if (n > 0)
            got.append(reinterpret_cast<char *>(buf), static_cast<size_t>(n));
        else
            waitABit(device);
    }
    return got;
}

TEST(PtyMaster, CarriesBytesBothWaysAndOutlivesEachOpenOfThePort)
{
    PtyMaster radio;
    ASSERT_EQ(radio.open(), 0);
    ASSERT_STRNE(radio.slaveName(), "");
    for (int round = 0; round < 3; ++round) {
        Tty port;
        ASSERT_EQ(port.open(radio.slaveName()), 0) << round;
        const std::string out = "*DMP\r\n";
        ASSERT_EQ(port.write(reinterpret_cast<const uint8_t *>(out.data()), out.size()), 6);
        EXPECT_EQ(readUpTo(radio, out.size()), out);
        const std::string back = ":020000022000DC\r\n";
        ASSERT_EQ(radio.write(reinterpret_cast<const uint8_t *>(back.data()), back.size()), 17);
        EXPECT_EQ(readUpTo(port, back.size()), back);
        port.close();
        // The port closing its end is no hang-up on this side.
        uint8_t c;
        EXPECT_EQ(radio.read(&c, 1), 0);
    }
}

TEST(PtyMaster, WaitsForRoomOrInputOrItsTime)
{
    PtyMaster radio;
    ASSERT_EQ(radio.open(), 0);
    // Nothing to read: the wait runs its time; room to write is there.
    EXPECT_EQ(radio.waitReady(true, false, Second / 50, nullptr), 0);
    EXPECT_EQ(radio.waitReady(false, true, Second / 50, nullptr), 2);
    Tty port;
    ASSERT_EQ(port.open(radio.slaveName()), 0);
    const uint8_t c = 'A';
    ASSERT_EQ(port.write(&c, 1), 1);
    sigset_t none;
    sigemptyset(&none);
    EXPECT_EQ(radio.waitReady(true, false, Second, &none) & 1, 1);
}

}  // namespace

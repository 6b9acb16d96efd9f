// The port driver and facade over a pseudo-terminal: ring limits and
// counts, attaching and opening, the line settings the device is given,
// flow control, modem lines, and a line that hangs up.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "tests/support/counting_tty.h"
#include "tests/support/fake_ticks.h"
#include "platform/tty.h"
#include "tests/support/pty_pair.h"
#include "serial/portdef.h"
#include "serial/ports.h"
#include "serial/timer.h"

namespace {

// The fixture runs each test on an open COM 1 backed by a pseudo-terminal. Tests reach the same
// port two ways: through the facade `port`, which serves the device, and through the global driver
// `port1`, whose rings and indices can be checked directly.
class OpenPort : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(port.open(1, 9600, 0, 8, 1), 0);
        // A pseudo-terminal's CTS reads as low, so with hardware flow control on, what the tests
        // send would stay in the transmit ring.
        port.setFlowCtl(portBase::fcEia, 0);
    }
    // The driver object is global and outlives the test, so it is closed here whichever facade
    // opened it. GoogleTest also runs this when an ASSERT in SetUp has failed.
    void TearDown() override { port1.close(); }

    PtyPair pty;
    portBase port;
};

TEST_F(OpenPort, TransmitRingHoldsOneByteLessThanItsSize)
{
    EXPECT_EQ(port1.tx_buf_free(), 16383u);
    // The driver's put returns the byte itself as 0 to 255, so byte 0xFF gives 255 and can't be
    // mistaken for the -1 of a full ring. At i = 256 the value starts again at 0.
    for (unsigned i = 0; i < TX_BUF_MOD; ++i)
        ASSERT_EQ(port1.put(static_cast<unsigned char>(i)), static_cast<int>(i & 0xFF));
    EXPECT_EQ(port1.put('x'), -1);
    EXPECT_EQ(port1.tx_buf_free(), 0u);
}

TEST_F(OpenPort, StringPutIsAllOrNothing)
{
    // This leaves room for four bytes: the five-byte string must be refused whole, and the
    // four-byte one fits exactly.
    for (unsigned i = 0; i < TX_BUF_MOD - 4; ++i)
        port1.put('a');
    // A refused string that had been copied in part would show as a moved put index.
    const unsigned before = port1.tx_put;
    EXPECT_EQ(port1.put("12345", 5), -1);
    EXPECT_EQ(port1.tx_put, before);
    EXPECT_EQ(port1.put("1234", 4), 0);
    EXPECT_EQ(port1.tx_buf_free(), 0u);
}

// The break flag ends every wait of the facade at once with -1 and
// queues nothing.
TEST_F(OpenPort, TheBreakFlagEndsEveryWaitWithMinusOne)
{
    // With the transmit ring full and nothing sent by the other side, both puts and both reads
    // below would have to wait.
    for (unsigned i = 0; i < TX_BUF_MOD; ++i)
        port1.put('a');
    const unsigned before = port1.tx_put;
    User_break = 1;
    const int putByte = port.put('x');
    const int putText = port.put("xy", 2);
    const int got = port.get();
    const int peeked = port.peek();
    // The flag is global, so it is cleared before the results are checked; left set, it would end
    // the waits of later tests too.
    User_break = 0;
    EXPECT_EQ(putByte, -1);
    EXPECT_EQ(putText, -1);
    EXPECT_EQ(port1.tx_put, before);
    EXPECT_EQ(got, -1);
    EXPECT_EQ(peeked, -1);
}

TEST_F(OpenPort, ReceiveCountIsRightAfterTheIndicesWrap)
{
    // Each byte is taken out again at once, so both indices advance while the ring stays empty.
    // From zero they stop at RX_BUF_SIZE - 2, and the five bytes below then fill the last two
    // places and the first three.
    for (unsigned i = 0; i < RX_BUF_SIZE - 2; ++i) {
        port1.put_rx(0);
        port1.get();
    }
    for (unsigned char c : std::string("abcde"))
        port1.put_rx(c);
    // Makes sure the wrap really happened: from here a plain put minus get would be negative, and
    // the count has to allow for that.
    ASSERT_LT(port1.rx_put, port1.rx_get);
    EXPECT_EQ(port1.rx_count(), 5u);
    EXPECT_EQ(port1.rx_buf_free(), RX_BUF_MOD - 5);
    std::string got;
    for (int i = 0; i < 5; ++i)
        got.push_back(static_cast<char>(port1.get()));
    EXPECT_EQ(got, "abcde");
    EXPECT_EQ(port1.get(), -1);
    EXPECT_EQ(port1.peek(), -1);
}

TEST_F(OpenPort, AFullReceiveRingLeavesFurtherBytesWithTheDevice)
{
    // Two places stay free, so of the five bytes sent "AB" fits in the ring and "CDE" has to wait
    // in the device.
    for (unsigned i = 0; i < RX_BUF_MOD - 2; ++i)
        port1.put_rx('0');
    pty.send("ABCDE");
    while (port1.rx_count() < RX_BUF_MOD)
        port1.idle();
    EXPECT_EQ(port1.rx_count(), RX_BUF_MOD);
    EXPECT_EQ(port1.get(), '0');  // nothing was overwritten
    // Together with the get above this removes all RX_BUF_MOD - 2 zeros, so the next byte out is
    // 'A'.
    for (unsigned i = 0; i < RX_BUF_MOD - 3; ++i)
        port1.get();
    std::string rest;
    while (rest.size() < 5) {
        // rca also fetches what the device still holds, and get is called only when a byte is
        // there, so it doesn't wait. A lost byte would show as a loop that doesn't end.
        if (port.rca())
            rest.push_back(static_cast<char>(port.get()));
    }
    EXPECT_EQ(rest, "ABCDE");
}

TEST_F(OpenPort, PutSendsAtOnceAndTheCountFallsToZero)
{
    // The facade's put returns 0 for success, unlike the driver's put, which returns the byte.
    EXPECT_EQ(port.put('A'), 0);
    EXPECT_EQ(port.put("*HEX\r\n", 6), 0);
    EXPECT_EQ(pty.receive(), "A*HEX\r\n");
    EXPECT_EQ(port.tx_count(), 0u);
}

TEST_F(OpenPort, PeekKeepsTheByteAndGetRemovesIt)
{
    pty.send("Q");
    EXPECT_EQ(port.peek(), 'Q');
    EXPECT_EQ(port.peek(), 'Q');
    EXPECT_EQ(port.get(), 'Q');
    EXPECT_EQ(port.rca(), 0);
}

TEST_F(OpenPort, DeviceIsRawNineSixHundredEightNOneWithoutFlowControl)
{
    // A descriptor of the test's own on the same terminal sees its settings.
    int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t;
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    // CSIZE is a field of several bits, so the masked value is compared with CS8 instead of being
    // tested for non-zero.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    // A read is satisfied by a single byte, and no timer between bytes delays it.
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST_F(OpenPort, ReceivedXoffIsAnOrdinaryByteUnlessSoftwareFlowControlIsOn)
{
    pty.send("\x13");
    // Reading the byte first makes sure the driver has seen the XOFF (0x13) before 'B' is queued;
    // otherwise 'B' could leave early and prove nothing.
    EXPECT_EQ(port.get(), 0x13);
    port.put('B');
    EXPECT_EQ(pty.receive(), "B");

    port.setFlowCtl(portBase::fcSoftware, 1);
    EXPECT_EQ(port.fcType, portBase::fcSoftware);
    EXPECT_EQ(port1.xoff_enabled, 0);  // the facade only records it

    port1.enableXOFF();
    // With XOFF handling on, the byte still reaches the reader, but it also stops the transmitter,
    // so 'C' stays in the ring until XON (0x11) is read.
    pty.send("\x13");
    EXPECT_EQ(port.get(), 0x13);
    port.put('C');
    EXPECT_EQ(pty.receive(200), "");
    EXPECT_EQ(port.tx_count(), 1u);
    pty.send("\x11");
    EXPECT_EQ(port.get(), 0x11);
    EXPECT_EQ(pty.receive(), "C");
    port1.disableXOFF();
}

TEST_F(OpenPort, HardwareFlowControlHoldsBytesUntilSwitchedOff)
{
    // A pseudo-terminal has no CTS line, so it reads as low.
    port.setFlowCtl(portBase::fcEia, 1);
    EXPECT_EQ(port.cts(), 0);
    port.put('C');
    EXPECT_EQ(pty.receive(200), "");
    EXPECT_EQ(port.tx_count(), 1u);
    port.setFlowCtl(portBase::fcEia, 0);
    EXPECT_EQ(port.fcType, portBase::fcNone);
    // The held 'C' keeps its place in the ring, so it leaves ahead of 'D'.
    port.put('D');
    EXPECT_EQ(pty.receive(), "CD");
}

TEST_F(OpenPort, ModemLinesAreKeptWhereTheDeviceHasNone)
{
    // With no modem lines on the device, the requests can be read back only from the driver's own
    // MCR value.
    port.dtr(1);
    port.rts(1);
    EXPECT_EQ(port1.getMCR() & (mcrDTR | mcrRTS), mcrDTR | mcrRTS);
    port.rts(0);
    EXPECT_EQ(port1.getMCR() & (mcrDTR | mcrRTS), mcrDTR);
    EXPECT_EQ(port.close(), 0);
    port.dtr(0);  // still the same port after closing
    EXPECT_EQ(port1.getMCR() & (mcrDTR | mcrRTS), 0);
}

// A facade refers to a port without owning it. The failed open still attaches `other` to port1, so
// its close really closes the port, and the first facade's close then finds nothing open and
// returns 1.
TEST_F(OpenPort, ASecondOpenFailsAndItsFacadeClosesThePort)
{
    portBase other;
    EXPECT_EQ(other.open(1, 9600, 0, 8, 1), 1);
    EXPECT_EQ(other.Port, &port1);
    EXPECT_EQ(other.close(), 0);
    EXPECT_EQ(port.close(), 1);
    EXPECT_EQ(port.open(1, 9600, 0, 8, 1), 0);  // and it opens again
}

TEST_F(OpenPort, AHangUpMakesThePortSilentAndSwallowsWhatIsSent)
{
    pty.send("late");
    std::string got;
    // "late" is read out before the hang-up, so that the final rca tests a port with no bytes left
    // over.
    while (got.size() < 4)
        if (port.rca())
            got.push_back(static_cast<char>(port.get()));
    pty.hangUp();
    // The two strings make 20000 bytes, more than the 16383 the ring holds. Were they kept instead
    // of dropped, the second put would run out of room.
    EXPECT_EQ(port.put(std::string(10000, 'x').c_str(), 10000), 0);
    EXPECT_EQ(port.put(std::string(10000, 'y').c_str(), 10000), 0);
    EXPECT_EQ(port.tx_count(), 0u);
    EXPECT_EQ(port.rca(), 0);
}

TEST_F(OpenPort, AfterAHangUpPollingSleepsInsteadOfSpinning)
{
    // On the real clock: a device that reports "hung up" at once, every
    // time, would turn each sleep into a spin.
    pty.hangUp();
    port.rca();
    // Length 3 expires after four ticks, so a port that sleeps polls only a few times; the cap of
    // 10000 ends the loop if it spins.
    Timer timer(3);
    int polls = 0;
    while (!timer.expired() && polls < 10000) {
        port.rca();
        ++polls;
    }
    EXPECT_LT(polls, 30);
}

TEST_F(OpenPort, PollingSleepsUntilTheNextTick)
{
    FakeTicks ticks;
    int polls = 0;
    // The poll limit ends the loop even if the port never sleeps and the invented clock stands
    // still.
    while (ticks.elapsed < 10 && polls < 1000) {
        port.rca();
        ++polls;
    }
    EXPECT_EQ(ticks.elapsed, 10u);
    EXPECT_LE(polls, 50);
}

// Characters queued one by one after sendTogether reach the device in one
// write; a hold that fewer characters follow ends when the port is next
// served.
TEST(PortSendTogether, HandsALineToTheDeviceInOneWrite)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // It must exist before the port is opened, because the device is made through the factory in
    // place at that time.
    testsupport::CountingTtys ttys;
    portBase port;
    ASSERT_EQ(port.open(1, 9600, 0, 8, 1), 0);
    port.setFlowCtl(portBase::fcEia, 0);
    port.sendTogether(6);
    for (char c : std::string("*HEX\r\n"))
        EXPECT_EQ(port.put(c), 0);
    EXPECT_EQ(pty.receive(), "*HEX\r\n");
    EXPECT_EQ(ttys.take().writes, 1);

    // Only one of the ten announced characters follows, so 'A' is held until rca serves the port.
    port.sendTogether(10);
    port.put('A');
    EXPECT_EQ(pty.receive(100), "");
    port.rca();
    EXPECT_EQ(pty.receive(), "A");
    port.close();
}

struct AttachCase {
    int com;
    portDef *expected;
};

TEST(PortAttach, ComNumbersOutsideTwoToFourMeanComOne)
{
    // None of the devices exist, so every open fails but still attaches.
    for (int n = 1; n <= 4; ++n)
        setenv(("KV4720_COM" + std::to_string(n)).c_str(), "/nonexistent/tty", 1);
    const AttachCase cases[] = {{0, &port1}, {1, &port1}, {5, &port1}, {-3, &port1},
                                {2, &port2}, {3, &port3}, {4, &port4}};
    for (const auto &c : cases) {
        // A new facade for each case, so that Port can't be left over from the one before.
        portBase port;
        EXPECT_EQ(port.open(c.com, 9600, 0, 8, 1), 1) << c.com;
        EXPECT_EQ(port.Port, c.expected) << c.com;
        EXPECT_EQ(port.close(), 1) << c.com;
    }
}

TEST(PortOpen, FailsOnADeviceThatIsBusyOrNoTerminal)
{
    PtyPair pty(1);
    ASSERT_TRUE(pty.ok());
    int holder = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    // flock locks belong to the open file description, so this one conflicts with the port's own
    // descriptor even within one process.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);  // another program holds it
    portBase port;
    EXPECT_EQ(port.open(1, 9600, 0, 8, 1), 1);
    flock(holder, LOCK_UN);
    EXPECT_EQ(port.open(1, 9600, 0, 8, 1), 0);
    port.close();
    ::close(holder);

    // mkstemp writes the final name into this array, so it can't be a string literal. The result
    // is a regular file that can be opened but isn't a terminal.
    char file[] = "/tmp/kv4720-notatty-XXXXXX";
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    setenv("KV4720_COM1", file, 1);
    EXPECT_EQ(port.open(1, 9600, 0, 8, 1), 1);
    unlink(file);
}

TEST(PortOpen, AFailedOpenLeavesTheHoldersExclusiveMark)
{
    PtyPair pty(1);
    ASSERT_TRUE(pty.ok());
    platform::Tty holder;
    ASSERT_EQ(holder.open(pty.slave.c_str()), 0);
    // A second try (as root, which passes the exclusive mark) meets the lock.
    platform::Tty second;
    EXPECT_EQ(second.open(pty.slave.c_str()), platform::TtyErrFail);
    // The error is EBUSY either way: from the kernel for a user the mark keeps out, or from the
    // lock for root.
    EXPECT_EQ(errno, EBUSY);
    int probe = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (probe < 0)
        GTEST_SKIP() << "the exclusive mark keeps out this user";
    int exclusive = 0;
    ASSERT_EQ(ioctl(probe, TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0);
    ::close(probe);
    holder.close();
}

TEST(PortOpen, AnExclusiveMarkWithoutALockKeepsThePortDriverOut)
{
    PtyPair pty(1);
    ASSERT_TRUE(pty.ok());
    // Another program marks the tty exclusive and takes no lock; root
    // would get past the mark.
    int holder = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);
    platform::Tty tty;
    EXPECT_EQ(tty.open(pty.slave.c_str()), platform::TtyErrFail);
    EXPECT_EQ(errno, EBUSY);
    int exclusive = 0;
    ASSERT_EQ(ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0);  // the holder's mark stays
    // The mark belongs to the terminal, not to this descriptor, so it is taken off explicitly
    // before closing.
    ioctl(holder, TIOCNXCL);
    ::close(holder);
}

}  // namespace

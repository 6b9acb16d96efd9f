// The standard-output console's key wait: it waits for a key on a terminal
// and returns at once wherever no key can come, never blocking or spinning.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console.h"

namespace {

// Puts `fd` in the place of standard input while the test runs; a key wait
// that never ends kills the test instead of hanging the suite.
class KeyWait : public ::testing::Test {
  protected:
    void SetUp() override
    {
        savedInput = dup(STDIN_FILENO);
        ASSERT_GE(savedInput, 0);
        platform::setConsole(nullptr);
        alarm(10);
    }
    void TearDown() override
    {
        alarm(0);
        dup2(savedInput, STDIN_FILENO);
        close(savedInput);
    }
    static void useAsInput(int fd)
    {
        ASSERT_GE(fd, 0);
        ASSERT_EQ(dup2(fd, STDIN_FILENO), STDIN_FILENO);
        close(fd);
    }
    // A pseudo-terminal in raw mode: the master end to type on, the slave
    // end opened with `flags`.
    static int openTerminal(int &master, int flags)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return -1;
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY | flags);
        termios t;
        if (slave >= 0 && tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
        }
        return slave;
    }
    int savedInput = -1;
};

TEST_F(KeyWait, WithoutATerminalItReturnsAtOnce)
{
    useAsInput(open("/dev/null", O_RDONLY));
    platform::console().waitKey();
}

TEST_F(KeyWait, OnATerminalItTakesOneKey)
{
    int master = -1;
    useAsInput(openTerminal(master, 0));
    ASSERT_EQ(write(master, "ab", 2), 2);
    platform::console().waitKey();
    char rest = 0;
    EXPECT_EQ(read(STDIN_FILENO, &rest, 1), 1);
    EXPECT_EQ(rest, 'b');
    close(master);
}

TEST_F(KeyWait, ATerminalThatCannotGiveAKeyEndsTheWait)
{
    // Hung up: the read fails with EIO. Non-blocking: it fails with EAGAIN.
    for (bool hungUp : {true, false}) {
        SCOPED_TRACE(hungUp ? "hung up" : "non-blocking");
        int master = -1;
        useAsInput(openTerminal(master, hungUp ? 0 : O_NONBLOCK));
        if (hungUp)
            close(master);
        platform::console().waitKey();
        if (!hungUp)
            close(master);
    }
}

}  // namespace

// The terminal back end on a real pseudo-terminal: a child process starts
// it and does one thing (reads a key, is resized, signalled, crashes); the
// test plays the user's side on the master and reads the terminal's mode
// back afterwards.

#include "backend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using tvb::InputEvent;

// What the back end sends on entering and leaving on every terminal: the
// mouse reports switched on and off. (xterm-256color, the terminal of
// these tests unless told otherwise, also has the alternate screen.)
const char enterAlternate[] = "\x1b[?1049h";
const char leaveAlternate[] = "\x1b[?1049l";
const char mouseOn[] = "\x1b[?1006h";
const char mouseOff[] = "\x1b[?1006l";

// The child: starts the terminal, runs `body`, exits with what it returns.
struct PtyChild {
    pid_t pid = -1;
    int master = -1, slave = -1;
    std::string output;

    explicit PtyChild(const std::function<int()> &body, const char *term = "xterm-256color")
    {
        struct winsize ws = {};
        ws.ws_col = 80;
        ws.ws_row = 25;
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            setenv("TERM", term, 1);
            if (!tvb::startTerminal())
                _exit(90);
            std::exit(body());
        }
        // Kept open so that the mode can still be read once the child is gone.
        if (pid > 0)
            slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~PtyChild()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }

    // Reads what the child sent within waitMs; false when nothing came.
    bool readSome(int waitMs)
    {
        struct pollfd pfd = {master, POLLIN, 0};
        if (poll(&pfd, 1, waitMs) <= 0)
            return false;
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            return false;
        output.append(buf, size_t(n));
        return true;
    }

    // Reads the child's output until `text` has come (true) or 5 s passed.
    bool readUntil(const std::string &text)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (output.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            readSome(50);
        }
        return true;
    }

    void send(const std::string &bytes)
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // The child's end (within 5 s, else it is killed): its wait status,
    // with everything it sent read.
    int wait()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = -1;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            readSome(20);
        }
        while (readSome(0)) {
        }
        pid = -1;
        return status;
    }

    bool restored()
    {
        struct termios t;
        return tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO) &&
               (t.c_lflag & ISIG);
    }
};

// Waits for the next event that is not a time-out; None after 5 s.
InputEvent nextEvent()
{
    InputEvent ev;
    for (int i = 0; i < 50; ++i)
        if (tvb::input().next(ev, 100))
            return ev;
    return InputEvent();
}

// Keys typed one after the other, each after the program took the last
// (a lone Esc is told from Alt+letter by the delay alone), on each kind of
// terminal with its own F1.
TEST(TerminalPty, KeysArriveAndExitRestores)
{
    static const struct {
        const char *term, *f1;
    } terminals[] = {{"xterm-256color", "\x1bOP"},
                     {"tmux-256color", "\x1bOP"},
                     {"screen", "\x1bOP"},
                     {"linux", "\x1b[[A"}};
    for (const auto &t : terminals) {
        const struct {
            const char *bytes;
            uint16_t keyCode;
        } keys[] = {{"\x1bx", 0x2D00},
                    {"\x1b", 0x011B},
                    {t.f1, 0x3B00},
                    {"\x03", 0x0003},
                    {"\xc3\xa9", 0x0082}};
        const int count = int(sizeof keys / sizeof keys[0]);
        PtyChild child(
            [&] {
                int right = 0;
                for (int i = 0; i < count; ++i) {
                    InputEvent ev = nextEvent();
                    right += ev.kind == InputEvent::Key && ev.keyCode == keys[i].keyCode;
                    std::string mark = "<took " + std::to_string(i) + ">";
                    (void)!write(STDOUT_FILENO, mark.data(), mark.size());
                }
                return right;
            },
            t.term);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(child.readUntil(mouseOn)) << t.term;
        for (int i = 0; i < count; ++i) {
            child.send(keys[i].bytes);
            ASSERT_TRUE(child.readUntil("<took " + std::to_string(i) + ">")) << t.term;
        }
        int status = child.wait();
        ASSERT_TRUE(WIFEXITED(status)) << t.term;
        EXPECT_EQ(WEXITSTATUS(status), count) << t.term << ": keys read right";
        EXPECT_NE(child.output.find(mouseOff), std::string::npos) << t.term;
        EXPECT_TRUE(child.restored()) << t.term;
    }
}

TEST(TerminalPty, ResizeIsReportedWithTheNewSize)
{
    PtyChild child([] {
        InputEvent ev = nextEvent();
        bool ok = ev.kind == InputEvent::Resize && tvb::display().cols() == 100 &&
                  tvb::display().rows() == 30;
        return ok ? 0 : 1;
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(child.readUntil(enterAlternate));
    struct winsize ws = {};
    ws.ws_col = 100;
    ws.ws_row = 30;
    ASSERT_EQ(ioctl(child.master, TIOCSWINSZ, &ws), 0);
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalPty, HangUpAndTerminateEndTheProgram)
{
    for (int sig : {SIGTERM, SIGHUP}) {
        PtyChild child([] { return nextEvent().kind == InputEvent::Terminate ? 0 : 1; });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(child.readUntil(enterAlternate));
        kill(child.pid, sig);
        int status = child.wait();
        ASSERT_TRUE(WIFEXITED(status)) << strsignal(sig);
        EXPECT_EQ(WEXITSTATUS(status), 0) << strsignal(sig);
        EXPECT_TRUE(child.restored()) << strsignal(sig);
    }
}

// Every other signal that ends the program, sent from outside: the
// terminal is given back (modes, main screen, mouse reports off, cursor
// shown) and the program dies of the signal as it would have. A signal
// that something else already handles (a sanitizer's) is left to it.
TEST(TerminalPty, EveryEndingSignalRestoresTheTerminal)
{
    const int signals[] = {SIGINT,  SIGQUIT,   SIGILL,   SIGABRT,      SIGBUS,  SIGFPE,
                           SIGSEGV, SIGTRAP,   SIGSYS,   SIGPIPE,      SIGALRM, SIGUSR1,
                           SIGUSR2, SIGIO,     SIGPROF,  SIGVTALRM,    SIGXCPU, SIGXFSZ,
                           SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    const char cursorShown[] = "\x1b[?25h";
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        struct sigaction old;
        ASSERT_EQ(0, sigaction(sig, nullptr, &old));
        if (old.sa_handler != SIG_DFL)
            continue;
        PtyChild child([] {
            struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            (void)!write(STDOUT_FILENO, "<ready>", 7);
            nextEvent();
            return 0;
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(child.readUntil("<ready>"));
        kill(child.pid, sig);
        int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        std::string after = child.output.substr(child.output.find("<ready>"));
        for (const char *sent : {mouseOff, leaveAlternate, cursorShown})
            EXPECT_NE(after.find(sent), std::string::npos) << "not sent: " << sent + 1;
        EXPECT_TRUE(child.restored());
    }
}

// Keys typed while nobody read (a transfer): dropped, a lone Esc that the
// decoder already held included, so that only what is typed later comes.
TEST(TerminalPty, DiscardDropsWhatWasTypedBefore)
{
    // Waits until the terminal holds at least n bytes not yet read.
    auto waitForBytes = [](int n) {
        for (int i = 0; i < 500; ++i) {
            int held = 0;
            if (ioctl(STDIN_FILENO, FIONREAD, &held) == 0 && held >= n)
                return true;
            usleep(10000);
        }
        return false;
    };
    PtyChild child([&] {
        (void)!write(STDOUT_FILENO, "<ready>", 7);
        InputEvent ev;
        if (!waitForBytes(1) || tvb::input().next(ev, 0))
            return 1;  // the Esc alone is held back for its delay
        (void)!write(STDOUT_FILENO, "<esc>", 5);
        if (!waitForBytes(2))
            return 2;
        tvb::input().discardPending();
        (void)!write(STDOUT_FILENO, "<dropped>", 9);
        ev = nextEvent();
        return ev.kind == InputEvent::Key && ev.charCode == 'z' && ev.controlKeyState == 0 ? 0 : 3;
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(child.readUntil("<ready>"));
    child.send("\x1b");
    ASSERT_TRUE(child.readUntil("<esc>"));
    child.send("ab");
    ASSERT_TRUE(child.readUntil("<dropped>"));
    child.send("z");
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalPty, CrashRestoresTheTerminal)
{
    PtyChild child([] {
        std::abort();
        return 0;
    });
    ASSERT_GT(child.pid, 0);
    int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_NE(child.output.find(leaveAlternate), std::string::npos);
    EXPECT_TRUE(child.restored());
}

// The shell: the terminal is handed back in its own mode and taken again.
TEST(TerminalPty, SuspendHandsTheTerminalBack)
{
    PtyChild child([] {
        struct termios t;
        tvb::display().suspend();
        tcgetattr(STDIN_FILENO, &t);
        bool cooked = t.c_lflag & ICANON;
        tvb::display().resume();
        tcgetattr(STDIN_FILENO, &t);
        bool raw = !(t.c_lflag & ICANON) && !(t.c_lflag & ISIG);
        return cooked && raw ? 0 : 1;
    });
    ASSERT_GT(child.pid, 0);
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Entered, left for the shell, entered again, left at the end.
    size_t first = child.output.find(enterAlternate);
    size_t second = child.output.find(enterAlternate, first + 1);
    EXPECT_NE(second, std::string::npos);
    EXPECT_NE(child.output.find(leaveAlternate, second), std::string::npos);
}

// Sends the first rows rows of cols cells of `frame`, all of them damaged.
void flushWhole(const std::vector<tvb::Cell> &frame, int cols, int rows)
{
    std::vector<tvb::Span> damage(size_t(rows), tvb::Span{0, cols});
    tvb::display().flush(tvb::Frame{frame.data(), cols, rows, damage.data(), 0, rows, 0, 0,
                                    tvb::CursorShape::Hidden});
}

// What the program draws while the shell has the terminal is not sent
// then, but is on the screen once the program has it again.
TEST(TerminalPty, FramesDrawnDuringTheShellAreShownAfterIt)
{
    PtyChild child([] {
        std::vector<tvb::Cell> frame(size_t(80) * 25, tvb::Cell{'a', 0x1F});
        flushWhole(frame, 80, 25);
        tvb::display().suspend();
        frame[5] = tvb::Cell{'Q', 0x1F};
        tvb::Span damage[1] = {{5, 6}};
        tvb::display().flush(
            tvb::Frame{frame.data(), 80, 25, damage, 0, 1, 0, 0, tvb::CursorShape::Hidden});
        (void)!write(STDOUT_FILENO, "<shell>", 7);
        tvb::display().resume();
        (void)!write(STDOUT_FILENO, "<done>", 6);
        return 0;
    });
    ASSERT_GT(child.pid, 0);
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    size_t shell = child.output.find("<shell>");
    size_t done = child.output.find("<done>");
    ASSERT_NE(shell, std::string::npos);
    ASSERT_NE(done, std::string::npos);
    EXPECT_EQ(child.output.find('Q'), child.output.find('Q', shell)) << "sent to the shell";
    EXPECT_NE(child.output.substr(shell, done - shell).find('Q'), std::string::npos)
        << "not shown after the shell";
}

// The terminal resized while the shell had it: the program's next frames
// must not count on the cursor the shell left behind (visible, in the
// terminal's own shape), so the hidden cursor is hidden again.
TEST(TerminalPty, CursorIsSetAgainAfterTheShellWhenTheSizeChanged)
{
    PtyChild child([] {
        std::vector<tvb::Cell> frame(size_t(100) * 30, tvb::Cell{'x', 0x1F});
        flushWhole(frame, 80, 25);
        tvb::display().suspend();
        struct winsize ws = {};
        ws.ws_col = 100;
        ws.ws_row = 30;
        ioctl(STDOUT_FILENO, TIOCSWINSZ, &ws);
        tvb::display().resume();
        // Drawn at the old size before the program learns of the new one.
        flushWhole(frame, 80, 25);
        if (nextEvent().kind != InputEvent::Resize)
            return 1;
        flushWhole(frame, 100, 30);
        (void)!write(STDOUT_FILENO, "<done>", 6);
        return 0;
    });
    ASSERT_GT(child.pid, 0);
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    size_t back = child.output.find(enterAlternate, child.output.find(enterAlternate) + 1);
    size_t done = child.output.find("<done>");
    ASSERT_NE(back, std::string::npos);
    ASSERT_NE(done, std::string::npos);
    std::string after = child.output.substr(back, done - back);
    EXPECT_NE(after.find("\x1b[?25l"), std::string::npos) << "no cursor hidden after the shell";
}

}  // namespace

// The terminal back end: the framework's Display and Input on the terminal
// of standard input and output.
//
// terminfo (ncursesw) supplies the strings that differ between terminals;
// cells are drawn by ScreenEncoder and input is read by InputDecoder, both
// our own. The terminal is put in raw mode (Ctrl+C, Ctrl+Z, Ctrl+\ and
// Ctrl+S arrive as keys) on the alternate screen with xterm mouse reports
// (buttons, drag motion, SGR coordinates). Whatever way the program ends,
// including a crash, the terminal is given back as it was.

#include "backend.h"
#include "input_decoder.h"
#include "screen_encoder.h"
#include "terminfo.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tvb {
namespace {

// --- State the signal handlers use: plain data, set up before they run. ---

const int ttyIn = STDIN_FILENO, ttyOut = STDOUT_FILENO;
struct termios savedMode, rawMode;
char enterBytes[512], leaveBytes[512];
size_t enterLength = 0, leaveLength = 0;
volatile sig_atomic_t active = 0;  // the terminal is in our mode
volatile sig_atomic_t wanted = 0;  // it should be (started and not handed back)
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0, terminated = 0, continued = 0;

// Writes everything, retrying on interruptions; gives up on an error or a
// terminal that takes nothing for a second (it may be gone). Safe in a
// signal handler.
void writeAll(const char *p, size_t n)
{
    while (n > 0) {
        ssize_t k = write(ttyOut, p, n);
        if (k > 0) {
            p += k;
            n -= size_t(k);
        } else if (k < 0 && errno == EINTR) {
            continue;
        } else if (k < 0 && errno == EAGAIN) {
            struct pollfd pfd = {ttyOut, POLLOUT, 0};
            if (poll(&pfd, 1, 1000) <= 0)
                return;
        } else {
            return;
        }
    }
}

void wake()
{
    if (wakePipe[1] >= 0) {
        int saved = errno;
        char c = 0;
        (void)!write(wakePipe[1], &c, 1);
        errno = saved;
    }
}

// Both safe in a signal handler.
void leaveMode()
{
    if (!active)
        return;
    writeAll(leaveBytes, leaveLength);
    tcsetattr(ttyIn, TCSADRAIN, &savedMode);
    active = 0;
}

void enterMode()
{
    tcsetattr(ttyIn, TCSADRAIN, &rawMode);
    writeAll(enterBytes, enterLength);
    active = 1;
}

void onResize(int)
{
    resized = 1;
    wake();
}

void onTerminate(int)
{
    terminated = 1;
    wake();
}

// A stop request: give the terminal back, stop, and take it again when
// continued (onContinue does that).
void onStop(int)
{
    int saved = errno;
    leaveMode();
    raise(SIGSTOP);
    errno = saved;
}

// Also after a stop we could not catch: the shell may have changed the
// terminal's mode meanwhile, so it is set again in any case.
void onContinue(int)
{
    if (!wanted)
        return;
    int saved = errno;
    enterMode();
    continued = 1;
    wake();
    errno = saved;
}

// A fatal signal: restore the terminal, then die of the signal as usual
// (the handler is reset to the default by SA_RESETHAND).
void onFatal(int sig)
{
    leaveMode();
    raise(sig);
}

// The signals whose default action ends the program, apart from SIGHUP and
// SIGTERM (which end it the normal way, its data saved) and SIGKILL (which
// nothing can catch). In raw mode SIGINT and SIGQUIT are keys, so they only
// come from outside; SIGPIPE and SIGXFSZ, which a write raises, are held
// back around the platform layer's writes. The real-time signals are added
// at run time.
const int endingSignals[] = {
    SIGINT,    SIGQUIT, SIGILL,  SIGABRT, SIGBUS, SIGFPE,  SIGSEGV,   SIGTRAP, SIGSYS,
    SIGPIPE,   SIGALRM, SIGUSR1, SIGUSR2, SIGIO,  SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Installs `handler` for `sig` unless the program already chose something
// other than the default for it.
void catchSignal(int sig, void (*handler)(int), int flags)
{
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
        return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void stopAtExit() { stopTerminal(); }

int64_t nowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The escape delay in milliseconds: $ESCDELAY when set (as for ncurses
// programs), otherwise the decoder's own.
int escapeDelay()
{
    const char *s = std::getenv("ESCDELAY");
    if (s && *s) {
        char *end = nullptr;
        long v = std::strtol(s, &end, 10);
        if (*end == 0 && v >= 0 && v <= 10000)
            return int(v);
    }
    return InputDecoder::defaultEscDelayMs;
}

bool startsWith(const char *s, const char *prefix)
{
    return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// How attributes are shown: $KV4720_COLORS (16, 8 or 2) when set, otherwise
// what terminfo says, except that terminals claiming 8 colours under the
// names of xterm, screen and tmux have 16, and the Linux console shows
// bright backgrounds through blink.
ColorMode colorMode(int colors)
{
    const char *force = std::getenv("KV4720_COLORS");
    if (force && *force) {
        int n = std::atoi(force);
        if (n >= 16)
            return ColorMode::Colors16;
        if (n >= 8)
            return ColorMode::Colors8;
        return ColorMode::Monochrome;
    }
    const char *term = std::getenv("TERM");
    if (colors >= 16)
        return ColorMode::Colors16;
    if (colors >= 8) {
        if (startsWith(term, "linux"))
            return ColorMode::Colors8Blink;
        if (startsWith(term, "xterm") || startsWith(term, "screen") || startsWith(term, "tmux"))
            return ColorMode::Colors16;
        return ColorMode::Colors8;
    }
    return ColorMode::Monochrome;
}

void copyBytes(const std::string &s, char *to, size_t room, size_t &length)
{
    length = std::min(s.size(), room);
    std::memcpy(to, s.data(), length);
}

class Terminal : public Display, public Input {
  public:
    Terminal(const TerminalInfo &info, ColorMode m)
        : mode(m), encoder(m, cursorStringsOf(info)), decoder(escapeDelay()),
          fallbackCols(info.cols), fallbackRows(info.rows)
    {
        readSize();
        encoder.setSize(width, height);
    }

    int cols() const override { return width; }
    int rows() const override { return height; }
    int colors() const override
    {
        switch (mode) {
        case ColorMode::Colors16:
        case ColorMode::Colors8Blink: return 16;
        case ColorMode::Colors8: return 8;
        case ColorMode::Monochrome: break;
        }
        return 2;
    }

    // While another program has the terminal the frame is still taken in,
    // unsent: the terminal is given the last frame in full when it is ours
    // again (retake), and the damage of this one is gone by then.
    void flush(const Frame &frame) override
    {
        out.clear();
        encoder.encode(frame, out);
        if (active)
            writeAll(out.data(), out.size());
    }

    void suspend() override
    {
        wanted = 0;
        leaveMode();
    }

    void resume() override
    {
        if (wanted)
            return;
        wanted = 1;
        enterMode();
        retake();
    }

    bool next(InputEvent &ev, int timeoutMs) override
    {
        int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
        bool polled = false;
        for (;;) {
            if (takeSignal(ev))
                return true;
            int64_t now = nowMs();
            if (decoder.next(ev, now))
                return true;
            if (polled && deadline >= 0 && now >= deadline)
                return false;
            int64_t wait = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - now);
            int due = decoder.msUntilDue(now);
            if (due >= 0 && (wait < 0 || due < wait))
                wait = due;
            struct pollfd fds[2] = {{ttyGone ? -1 : ttyIn, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            int r = poll(fds, 2, int(wait));
            polled = true;
            if (r < 0) {
                if (errno == EINTR)
                    continue;  // a signal: its flag is looked at first thing
                return false;
            }
            if (fds[1].revents & POLLIN) {
                char drain[64];
                while (read(wakePipe[0], drain, sizeof drain) > 0) {
                }
            }
            if (fds[0].revents & POLLIN) {
                char buf[4096];
                ssize_t n = read(ttyIn, buf, sizeof buf);
                if (n > 0)
                    decoder.feed(buf, size_t(n), nowMs());
                else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                    hangUp();
            } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                hangUp();
            }
        }
    }

    // Typed while nobody read: what the terminal driver still holds and
    // what the decoder has. Signals keep their own flags.
    void discardPending() override
    {
        tcflush(ttyIn, TCIFLUSH);
        decoder.clear();
    }

  private:
    void readSize()
    {
        struct winsize ws;
        if (ioctl(ttyOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            width = ws.ws_col;
            height = ws.ws_row;
        } else {
            width = fallbackCols > 0 ? fallbackCols : 80;
            height = fallbackRows > 0 ? fallbackRows : 24;
        }
    }

    // The terminal is ours again after another program had it: the last
    // frame is put back, or, when the size changed meanwhile, a resize is
    // reported so that the program lays out and draws anew.
    void retake()
    {
        int oldWidth = width, oldHeight = height;
        readSize();
        if (width != oldWidth || height != oldHeight) {
            // Nothing the terminal shows is known, not even its cursor;
            // frames drawn before the program relays out are clipped to
            // the new size.
            encoder.setSize(width, height);
            encoder.invalidate();
            resized = 1;
            return;
        }
        out.clear();
        encoder.repaint(out);
        writeAll(out.data(), out.size());
    }

    // The terminal went away: the program is to end. The tty is no longer
    // polled, since it would report the hang-up at once every time.
    void hangUp()
    {
        ttyGone = true;
        terminated = 1;
    }

    bool takeSignal(InputEvent &ev)
    {
        if (terminated) {
            terminated = 0;
            ev = InputEvent();
            ev.kind = InputEvent::Terminate;
            return true;
        }
        if (continued) {
            continued = 0;
            retake();
        }
        if (resized) {
            resized = 0;
            readSize();
            encoder.setSize(width, height);
            ev = InputEvent();
            ev.kind = InputEvent::Resize;
            return true;
        }
        return false;
    }

    ColorMode mode;
    ScreenEncoder encoder;
    InputDecoder decoder;
    int fallbackCols, fallbackRows;
    int width = 80, height = 24;
    bool ttyGone = false;
    std::string out;
};

Terminal *terminal = nullptr;

}  // namespace

bool startTerminal()
{
    if (terminal)
        return true;
    if (!isatty(ttyIn) || !isatty(ttyOut))
        return false;
    TerminalInfo info;
    if (!readTerminfo(ttyOut, info) || tcgetattr(ttyIn, &savedMode) != 0)
        return false;
    if (wakePipe[0] < 0) {
        if (pipe(wakePipe) != 0)
            return false;
        for (int fd : wakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    rawMode = savedMode;
    cfmakeraw(&rawMode);
    rawMode.c_cc[VMIN] = 1;
    rawMode.c_cc[VTIME] = 0;

    // Mouse: button presses, motion while a button is held, SGR reports.
    const std::string mouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
    const std::string mouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
    // Without an alternate screen the terminal is left cleared.
    std::string leaveScreen = info.leaveScreen.empty() ? "\x1b[H\x1b[2J" : info.leaveScreen;
    copyBytes(info.enterScreen + info.keypadOn + mouseOn, enterBytes, sizeof enterBytes,
              enterLength);
    copyBytes(mouseOff + "\x1b[m" + info.shapeReset + info.cursorNormal + info.keypadOff +
                  leaveScreen,
              leaveBytes, sizeof leaveBytes, leaveLength);

    terminal = new Terminal(info, colorMode(info.colors));
    static bool handlersInstalled = false;
    if (!handlersInstalled) {
        handlersInstalled = true;
        std::atexit(stopAtExit);
        catchSignal(SIGWINCH, onResize, SA_RESTART);
        catchSignal(SIGHUP, onTerminate, SA_RESTART);
        catchSignal(SIGTERM, onTerminate, SA_RESTART);
        catchSignal(SIGTSTP, onStop, SA_RESTART);
        catchSignal(SIGCONT, onContinue, SA_RESTART);
        for (int sig : endingSignals)
            catchSignal(sig, onFatal, SA_RESETHAND | SA_NODEFER);
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
            catchSignal(sig, onFatal, SA_RESETHAND | SA_NODEFER);
    }
    wanted = 1;
    enterMode();
    install(terminal, terminal);
    return true;
}

void stopTerminal()
{
    if (!terminal)
        return;
    wanted = 0;
    leaveMode();
    install(nullptr, nullptr);
    delete terminal;
    terminal = nullptr;
}

}  // namespace tvb

/*
 * Runs a program inside a private tmux server and drives it through the tmux command line. Every
 * action builds an argument string that tmux() runs through popen, so parts that a shell must not
 * split or expand go through shellQuote first. start() opens the pane that the other methods
 * address as "app", so it comes before them. The waiting methods share poll(), which asks tmux
 * again on each round. The destructor uses it too, to see the program end.
 */
#include "tests/support/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// How often the screen is looked at while waiting for a change.
const auto PollInterval = std::chrono::milliseconds(50);

// Tests done before the deadline, so it runs at least once even with 0 seconds. The time spent in
// done and in the last sleep comes on top of the limit.
template <class Done> bool poll(double seconds, Done done)
{
    auto end = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds));
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
}

}  // namespace

std::string shellQuote(const std::string &s)
{
    // Inside single quotes only the quote itself is special: it closes the string, adds an escaped
    // quote and opens the string again, so it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

TmuxSession::TmuxSession(std::string program, std::string dir,
                         std::map<std::string, std::string> env)
    : program_(std::move(program)), dir_(std::move(dir)), env_(std::move(env))
{
    // The process id keeps test programs running side by side apart, the counter the sessions
    // within one of them.
    static int count = 0;
    socket_ = "kv4720-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
}

namespace {

// True while process pid runs (a zombie that nobody reaps counts as ended).
bool running(int pid)
{
    std::FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return false;
    char state = 0;
    // Suppressed conversions are not counted, so a line that was read gives 1, for the state
    // letter alone.
    int scanned = std::fscanf(f, "%*d (%*[^)]) %c", &state);
    std::fclose(f);
    return scanned == 1 && state != 'Z';
}

}  // namespace

TmuxSession::~TmuxSession()
{
    // A program still running saves its data when its terminal goes away:
    // wait for it to end, so that nothing writes into the test's folder
    // after the test has removed it.
    int pid = std::atoi(tmux("display-message -p -t app '#{?pane_dead,0,#{pane_pid}}'").c_str());
    // The pid is read before this, since the server cannot expand formats once it is gone.
    tmux("kill-server");
    // 0 stands for a pane already dead, and also for a tmux that answered nothing; neither leaves
    // a process to wait for.
    if (pid > 0)
        poll(10, [&] { return !running(pid); });
}

std::string TmuxSession::tmux(const std::string &args, bool *ok)
{
    // The arguments go in unquoted, so that callers can pass several words; /dev/null as the
    // configuration keeps the user's own tmux settings out.
    std::string cmd = "tmux -L " + shellQuote(socket_) + " -f /dev/null " + args + " 2>/dev/null";
    std::string out;
    int status = -1;
    if (FILE *p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // Without a pipe the status stays -1, which ok reports as a failure.
        status = ::pclose(p);
    }
    if (ok)
        *ok = status == 0;
    return out;
}

// The program's path is quoted twice because two shells read it: the one popen starts and the one
// tmux runs the window's command with.
bool TmuxSession::start()
{
    // The window stays after the program ends, so that its exit status
    // can be read.
    std::string args = "start-server \\; set-option -g remain-on-exit on \\; "
                       "new-session -d -s app -x 80 -y 25 -c " +
                       shellQuote(dir_);
    for (const auto &e : env_)
        args += " -e " + shellQuote(e.first + "=" + e.second);
    // exec: the pane's process is the program itself, for signals.
    args += " " + shellQuote("exec " + shellQuote(program_));
    tmux(args);
    return pid() > 0;
}

void TmuxSession::keys(const std::string &names) { tmux("send-keys -t app " + names); }

// With -l tmux does not look up key names: "Enter" arrives as five letters.
void TmuxSession::type(const std::string &text) { tmux("send-keys -t app -l " + shellQuote(text)); }

void TmuxSession::raw(const std::string &bytes)
{
    // Each byte becomes a space and two hex digits, so ESC [ gives " 1b 5b"; with the NUL that
    // fills b exactly. A plain char could be negative and print more digits.
    std::string hex;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, " %02x", c);
        hex += b;
    }
    tmux("send-keys -t app -H" + hex);
}

void TmuxSession::resize(int cols, int rows)
{
    tmux("resize-window -t app -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string TmuxSession::pane(const std::string &format)
{
    std::string s = tmux("display-message -p -t app " + shellQuote(format));
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

std::string TmuxSession::screen() { return tmux("capture-pane -p -t app"); }

bool TmuxSession::waitFor(const std::string &text, double seconds)
{
    return poll(seconds, [&] { return screen().find(text) != std::string::npos; });
}

bool TmuxSession::waitGone(const std::string &text, double seconds)
{
    return poll(seconds, [&] { return screen().find(text) == std::string::npos; });
}

bool TmuxSession::waitForScreen(const std::function<bool(const std::string &)> &done,
                                double seconds)
{
    return poll(seconds, [&] { return done(screen()); });
}

bool TmuxSession::waitExit(double seconds)
{
    // tmux() leaves the line end on, hence "1\n".
    return poll(seconds, [&] { return tmux("display-message -p -t app '#{pane_dead}'") == "1\n"; });
}

int TmuxSession::exitStatus()
{
    // "1:3\n" gives 3, as atoi stops at the line end; a living pane begins with "0:" and gives -1.
    std::string s = tmux("display-message -p -t app '#{pane_dead}:#{pane_dead_status}'");
    if (s.compare(0, 2, "1:") != 0)
        return -1;
    return std::atoi(s.c_str() + 2);
}

long TmuxSession::pid()
{
    return std::atol(tmux("display-message -p -t app '#{pane_pid}'").c_str());
}

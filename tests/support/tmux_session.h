#ifndef TESTS_SUPPORT_TMUX_SESSION_H
#define TESTS_SUPPORT_TMUX_SESSION_H

// A program in a terminal: a tmux server of its own (one socket per
// session), an 80 by 25 window running kv4720 in a given folder with given
// environment variables, keys typed in and the screen read back as text.

#include <functional>
#include <map>
#include <string>

class TmuxSession {
  public:
    TmuxSession(std::string program, std::string dir, std::map<std::string, std::string> env);
    // Ends the tmux server, and with it the program if it still runs.
    ~TmuxSession();

    bool start();

    // Types keys, each in tmux's key names ("M-x", "Enter", "F1", "Tab"),
    // or, with literal, the text itself.
    void keys(const std::string &names);
    void type(const std::string &text);
    // Sends raw bytes to the program (mouse reports).
    void raw(const std::string &bytes);
    // Gives the terminal a new size; the program is told by SIGWINCH.
    void resize(int cols, int rows);
    // A tmux format expanded for the program's pane, such as
    // "#{alternate_on}": what the terminal was left in, also once the
    // program has ended.
    std::string pane(const std::string &format);

    // The screen as text, one line per row (25 unless resized).
    std::string screen();
    // Waits up to seconds for text to appear on the screen; true if it did.
    bool waitFor(const std::string &text, double seconds = 5);
    // Waits up to seconds for text to leave the screen.
    bool waitGone(const std::string &text, double seconds = 5);
    // Waits up to seconds for a screen that done accepts.
    bool waitForScreen(const std::function<bool(const std::string &)> &done, double seconds = 5);
    // Waits up to seconds for the program to end; true if it did.
    bool waitExit(double seconds = 10);
    // The program's exit status once it has ended, else -1.
    int exitStatus();
    // The program's process id.
    long pid();

  private:
    // Runs a tmux command on this session's server; its output, and in ok
    // whether it succeeded.
    std::string tmux(const std::string &args, bool *ok = nullptr);

    std::string program_;
    std::string dir_;
    std::map<std::string, std::string> env_;
    std::string socket_;
};

// The text quoted for the shell.
std::string shellQuote(const std::string &s);

#endif

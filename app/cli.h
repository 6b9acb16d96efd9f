#ifndef APP_CLI_H
#define APP_CLI_H

// The program's command line: `kv4720 COMMAND ...` runs one command
// without starting the screen and ends with an exit code a script can act
// on. A command's result (a report, a port list) goes to standard output
// and nothing else does; progress and the one line that says what went
// wrong and what to try go to standard error.
//
// Commands come in groups, one source file each (cli_report.cpp, ...).
// A group adds its commands to a CommandLine; runCommandLine parses the
// arguments with every group's commands in place and runs the one chosen.

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "records/data_set.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

// The exit codes of every command; the same table is in --help, the man
// page and the README.
enum ExitCode {
    ExitDone = 0,
    ExitDifference = 1,    // verify found a difference
    ExitUsage = 2,         // bad option, missing or unreadable file, not a data file
    ExitPort = 3,          // the port cannot be used: missing, no permission, held
    ExitRadio = 4,         // no answer, bad checksum or address, transfer stopped
    ExitNotConfirmed = 5,  // a write was not confirmed by the read-back
};

// Where a command's output goes. errTerminal tells whether standard error
// is a terminal (progress is then redrawn in place).
struct CommandStreams {
    std::ostream &out;
    std::ostream &err;
    bool errTerminal;
};

// What a group sees while it adds its commands, and what its commands use
// while they run.
class CommandLine {
  public:
    CommandLine(CLI::App &app, CommandStreams streams) : app_(app), streams_(streams) {}
    // The same commands telling other streams: a radio of a fleet runs in
    // a process of its own and tells the fleet instead of the terminal.
    CommandLine(const CommandLine &commands, CommandStreams streams)
        : app_(commands.app_), streams_(streams), commands_(commands.commands_)
    {
    }

    // Adds the command `name`, listed with `summary`; its own help adds
    // `details` (a paragraph, may be empty). `run` is called with nothing
    // else on the line left to check and returns the exit code. The
    // command's options are added to the result.
    CLI::App *add(const std::string &name, const std::string &summary, const std::string &details,
                  std::function<int()> run);

    std::ostream &out() { return streams_.out; }
    std::ostream &err() { return streams_.err; }
    bool errTerminal() const { return streams_.errTerminal; }

    // Prints the one line of a failure, "kv4720: what happened; what to
    // try", and returns `code`.
    int fail(int code, const std::string &what, const std::string &cure);
    // That line, without its line end.
    static std::string failureLine(const std::string &what, const std::string &cure);
    // The latest failure told (both empty before any).
    const std::string &failedWhat() const { return failedWhat_; }
    const std::string &failedCure() const { return failedCure_; }
    // Runs before each failure line is printed (nullptr: nothing does), so
    // that a progress line being redrawn can end first.
    void beforeFailure(std::function<void()> hook) { beforeFailure_ = std::move(hook); }

    // Reads the data file `file` into `data`: ExitDone, or the failure told
    // (ExitUsage) when it is missing, unreadable or not exactly a data file.
    int loadDataSet(const std::string &file, dataSet &data);
    // Saves `data` as the data file `file` the safe way the program saves:
    // ExitDone, or the failure told (ExitUsage).
    int saveDataSet(const std::string &file, const dataSet &data);

    // Whether a group added the command `name`.
    bool has(const std::string &name) const;
    // Runs the command the arguments chose (after a successful parse).
    int runChosen();

  private:
    CLI::App &app_;
    CommandStreams streams_;
    std::function<void()> beforeFailure_;
    std::string failedWhat_, failedCure_;
    struct Command {
        CLI::App *app;
        std::function<int()> run;
    };
    std::vector<Command> commands_;
};

// The command groups.
void addRadioCommands(CommandLine &commands);   // write, read, verify (cli_radio.cpp)
void addReportCommands(CommandLine &commands);  // report (cli_report.cpp)
void addPortsCommands(CommandLine &commands);   // ports (cli_ports.cpp)
void addTextCommands(CommandLine &commands);    // export, import, diff (cli_text.cpp)

// The options of every command that talks to a radio: --port, --trace and
// --quiet (cli_radio.cpp).
std::vector<CLI::Option *> addRadioOptions(CLI::App *command, std::string &port, std::string &trace,
                                           bool &quiet);
// Reads the radio on `port` as the read command does (progress, trace,
// the failure told; `file` names the data file in the trace) and ends with
// what `compare` makes of the records read (cli_radio.cpp).
int compareWithRadio(CommandLine &commands, const std::string &file, const std::string &port,
                     const std::string &trace, bool quiet,
                     const std::function<int(const dataSet &)> &compare);

// Parses argv (argv[0] the program) and runs the command it names. Returns
// the exit code.
int runCommandLine(int argc, const char *const *argv, CommandStreams streams);

#endif

/*
 * Turns the argument list into one command's run and an exit code. runCommandLine builds the
 * parser, lets the groups register their commands through CommandLine::add, checks the first plain
 * word against those names, parses, and hands over to runChosen, which calls the function stored
 * with the parsed command. Failures go through fail, which keeps the text for later callers, lets
 * a hook close a progress line and then prints. Registration has to come first, because the name
 * check and the parse both depend on what add has stored.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <utility>

#include "app/about.h"
#include "app/datafile.h"

namespace {

const char ProgramName[] = "kv4720";

const char ExitCodeTable[] = "Exit codes:\n"
                             "  0  done\n"
                             "  1  verify found a difference (diff: the data sets differ)\n"
                             "  2  usage or file error (bad option, missing or unreadable file,\n"
                             "     not a data file)\n"
                             "  3  the port cannot be used (missing, no permission, held by\n"
                             "     another program)\n"
                             "  4  the radio did not answer or its data was bad (time-out,\n"
                             "     checksum, address error), or the transfer was stopped\n"
                             "  5  a write was not confirmed by the read-back\n";

// CLI11's messages end without a full stop and sometimes with a newline.
std::string oneLine(std::string text)
{
    // Trailing newlines go first so that they do not turn into trailing blanks: "a\nb\n" becomes
    // "a b". An empty text stays empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char &c : text) {
        if (c == '\n')
            c = ' ';
    }
    return text;
}

}  // namespace

CLI::App *CommandLine::add(const std::string &name, const std::string &summary,
                           const std::string &details, std::function<int()> run)
{
    CLI::App *command = app_.add_subcommand(name, summary);
    command->group("Commands");
    command->footer(details.empty() ? ExitCodeTable : details + "\n\n" + ExitCodeTable);
    // The pointer refers to a subcommand that app_ owns, so the app has to outlive this list and
    // its copies.
    commands_.push_back({command, std::move(run)});
    return command;
}

int CommandLine::fail(int code, const std::string &what, const std::string &cure)
{
    failedWhat_ = what;
    failedCure_ = cure;
    // The hook runs before the line is written, so the message does not land at the end of a
    // half-drawn progress line.
    if (beforeFailure_)
        beforeFailure_();
    streams_.err << failureLine(what, cure) << '\n' << std::flush;
    return code;
}

std::string CommandLine::failureLine(const std::string &what, const std::string &cure)
{
    return std::string(ProgramName) + ": " + what + (cure.empty() ? "" : "; " + cure);
}

int CommandLine::loadDataSet(const std::string &file, dataSet &data)
{
    if (!readDataSet(file.c_str(), data.features, data.systems, data.calls))
        return fail(ExitUsage, "cannot read " + file + " as a data file",
                    "give the name of a data file of 9688 bytes");
    return ExitDone;
}

int CommandLine::saveDataSet(const std::string &file, const dataSet &data)
{
    if (!writeDataSet(file.c_str(), data.features, data.systems, data.calls))
        return fail(ExitUsage, "cannot save the data file " + file,
                    "check that its folder exists and that you may write there");
    return ExitDone;
}

bool CommandLine::has(const std::string &name) const
{
    for (const Command &c : commands_) {
        if (c.app->get_name() == name)
            return true;
    }
    return false;
}

int CommandLine::runChosen()
{
    for (Command &c : commands_) {
        if (c.app->parsed())
            return c.run();
    }
    return fail(ExitUsage, "no command given", "run 'kv4720 --help' for the commands");
}

int runCommandLine(int argc, const char *const *argv, CommandStreams streams)
{
    CLI::App app(std::string(ProgramTitle) +
                     ": prepares, stores, prints and loads the programming of KV4720 radios.\n"
                     "Without arguments the full-screen program starts.",
                 ProgramName);
    app.set_version_flag("--version", VersionLine, "Print the program's version and exit");
    // Zero is allowed so that a line without a command reaches runChosen, which tells it in the
    // program's own form.
    app.require_subcommand(0, 1);
    app.footer(ExitCodeTable);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");

    CommandLine commands(app, streams);
    addRadioCommands(commands);
    addReportCommands(commands);
    addPortsCommands(commands);
    addTextCommands(commands);

    // The first word that is no option names the command.
    for (int i = 1; i < argc; ++i) {
        // This works because the options before a command, --help and --version, take no value;
        // the value of one that did would be taken for the command.
        std::string word = argv[i];
        if (word.empty() || word[0] == '-')
            continue;
        if (!commands.has(word))
            return commands.fail(ExitUsage, "no command '" + word + "'",
                                 "run 'kv4720 --help' for the commands");
        break;
    }

    try {
        // CLI::Success derives from CLI::ParseError, so its handler has to stand first or --help
        // would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {
        // --help and --version: their text is the result.
        return app.exit(e, streams.out, streams.err);
    } catch (const CLI::ParseError &e) {
        std::string help = "run 'kv4720 --help'";
        // A command that was reached before the error is listed here, so a bad option of write
        // points to 'kv4720 write --help'.
        for (const CLI::App *chosen : app.get_subcommands())
            help = "run 'kv4720 " + chosen->get_name() + " --help'";
        return commands.fail(ExitUsage, oneLine(e.what()), help);
    }
    return commands.runChosen();
}

// The bash completion offers what the command line takes: the same
// commands, and for each command the same options as its --help lists.

#include "app/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two listings are compared as sets: what the help texts name, fetched in-process by helpOf and
// picked apart by optionsIn and commandsIn, and what the shell function _kv4720 offers, fetched by
// completed() from a real bash. Order and repeats do not count, but a word missing on either side
// fails. The machine needs bash and its bash-completion package.
std::string helpOf(std::vector<const char *> args)
{
    args.insert(args.begin(), "kv4720");
    args.push_back("--help");
    std::ostringstream out, err;
    EXPECT_EQ(ExitDone,
              runCommandLine(static_cast<int>(args.size()), args.data(), {out, err, false}));
    return out.str();
}

// The long options a help text lists.
std::set<std::string> optionsIn(const std::string &help)
{
    std::set<std::string> found;
    // The second group leaves out the character before the option: "-q, --quiet" yields "--quiet".
    std::regex option("(^|[ ,])(--[a-z][a-z-]*)");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
        found.insert((*it)[2]);
    return found;
}

// The commands the main help lists under "Commands:".
std::set<std::string> commandsIn(const std::string &help)
{
    std::set<std::string> found;
    // The help must contain the heading, as substr throws when find gives npos. The first getline
    // then drops the heading's own line.
    std::istringstream lines(help.substr(help.find("Commands:")));
    std::string line;
    std::getline(lines, line);
    std::regex command("^  ([a-z]+) ");
    std::smatch m;
    // The list ends at the first blank line. Lines indented deeper than two spaces are passed
    // over, so a wrapped description adds no command.
    while (std::getline(lines, line) && !line.empty()) {
        if (std::regex_search(line, m, command))
            found.insert(m[1]);
    }
    return found;
}

// What the completion offers for the words typed so far (the last one
// being completed).
std::set<std::string> completed(const std::string &words)
{
    // Sets by hand the variables bash fills when Tab is pressed. The words are pasted in as shell
    // source, so '' stands for an empty last word: "kv4720 ''" gives two words and COMP_CWORD 1.
    std::string script =
        "source /usr/share/bash-completion/bash_completion; source " KV_COMPLETION_FILE
        "; COMP_WORDS=(" +
        words +
        "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=\"${COMP_WORDS[*]}\"; "
        "COMP_POINT=${#COMP_LINE}; _kv4720; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // popen passes the command through a shell, so each single quote in the script is written as
    // '\'' to survive the outer quotes.
    std::string command = "bash -c '" + std::regex_replace(script, std::regex("'"), "'\\''") + "'";
    std::set<std::string> offered;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return offered;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        // With nothing to offer, printf still prints one empty line, which must not count as a
        // word.
        if (!s.empty())
            offered.insert(s);
    }
    pclose(p);
    return offered;
}

TEST(Completion, OffersTheCommandsAndTheirOptions)
{
    const std::string main = helpOf({});
    const std::set<std::string> commands = commandsIn(main);
    // Without this, a listing parsed as empty could match an empty completion.
    ASSERT_TRUE(commands.count("report")) << main;
    EXPECT_EQ(commands, completed("kv4720 ''"));
    EXPECT_EQ(optionsIn(main), completed("kv4720 --"));
    for (const std::string &c : commands) {
        SCOPED_TRACE(c);
        EXPECT_EQ(optionsIn(helpOf({c.c_str()})), completed("kv4720 " + c + " --"));
    }
}

TEST(Completion, OffersPortsAndDataFiles)
{
    // Asks for these four names without ruling out others.
    std::set<std::string> ports = completed("kv4720 write x.dat --port ''");
    for (const char *com : {"COM1", "COM2", "COM3", "COM4"})
        EXPECT_TRUE(ports.count(com)) << com;
    EXPECT_EQ(std::set<std::string>{"report"}, completed("kv4720 rep"));
}

}  // namespace

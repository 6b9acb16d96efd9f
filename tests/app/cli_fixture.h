#ifndef TESTS_APP_CLI_FIXTURE_H
#define TESTS_APP_CLI_FIXTURE_H

// The command line run in the test's process: argv in; exit code, standard
// output and standard error out. Each test runs in a scratch folder of its
// own, with COM1 to COM4 pointing at devices that do not exist.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct CommandOutcome {
    int code;
    std::string out, err;
};

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs "kv4720" with `args`; standard error counts as a terminal when
    // errTerminal is true.
    static CommandOutcome run(std::vector<std::string> args, bool errTerminal = false);

    // A failure: the exit code, nothing on standard output, and as the
    // last line on standard error one that starts with "kv4720: ", says
    // `what` and, after "; ", what to try.
    static void expectFailure(const CommandOutcome &r, int code, const std::string &what);

    std::filesystem::path dir, oldDir;
};

#endif

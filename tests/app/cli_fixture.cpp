/*
 * Gives command-line tests a scratch working directory and port variables that SetUp points into
 * it. run captures both output streams in strings, and expectFailure checks the resulting outcome.
 */
#include "cli_fixture.h"

#include "app/cli.h"
#include "test_files.h"

#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;

void CommandLineTest::SetUp()
{
    dir = scratchDir();
    oldDir = fs::current_path();
    fs::current_path(dir);
    ::setenv("KV4720_PRINTER", (dir / "printer.out").c_str(), 1);
    for (int n = 1; n <= 4; ++n) {
        std::string var = "KV4720_COM" + std::to_string(n);
        ::setenv(var.c_str(), (dir / ("no-port-" + std::to_string(n))).c_str(), 1);
    }
}

void CommandLineTest::TearDown()
{
    // Step out first, so the process isn't left in a deleted working directory.
    fs::current_path(oldDir);
    fs::remove_all(dir);
}

CommandOutcome CommandLineTest::run(std::vector<std::string> args, bool errTerminal)
{
    args.insert(args.begin(), "kv4720");
    // These pointers borrow from args, which must stay unchanged until runCommandLine returns.
    std::vector<const char *> argv;
    argv.reserve(args.size());
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    int code = runCommandLine(static_cast<int>(argv.size()), argv.data(), {out, err, errTerminal});
    return {code, out.str(), err.str()};
}

void CommandLineTest::expectFailure(const CommandOutcome &r, int code, const std::string &what)
{
    EXPECT_EQ(code, r.code) << r.err;
    EXPECT_EQ("", r.out);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ('\n', r.err.back());
    // Starting at size() - 2 skips the final newline: for "a\nkv4720: x; y\n" the search finds
    // index 1, so the last line starts at 2.
    size_t start = r.err.rfind('\n', r.err.size() - 2);
    std::string last = r.err.substr(start == std::string::npos ? 0 : start + 1);
    EXPECT_EQ(0u, last.find("kv4720: ")) << r.err;
    EXPECT_NE(std::string::npos, last.find(what)) << r.err;
    EXPECT_NE(std::string::npos, last.find("; ")) << r.err;
}

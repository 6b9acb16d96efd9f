/*
 * Runs the emulator as a child process on files in a scratch folder and reads back what it wrote
 * there. The constructor returns once the child has announced its link, or has failed to. stop and
 * waitExit reap the same child through pid and status, where a pid of -1 means nothing is left to
 * reap. Memory and log are read afresh from their files on each call, so they still work after
 * stop.
 */
#include "tests/support/sim_radio.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

#include "sim/monitor.h"

namespace testsupport {
namespace {

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f),
                                std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<uint8_t> defaultRadioMemory() { return sim::defaultMemory(); }

SimRadio::SimRadio(const std::vector<std::string> &options, const std::vector<uint8_t> &memory)
    : scratch("kv4720-sim")
{
    if (!scratch.ok())
        return;
    const std::string &dir = scratch.path();
    link = dir + "/radio";
    memoryFile = dir + "/memory.bin";
    logFile = dir + "/sim.log";
    if (!memory.empty()) {
        std::ofstream f(memoryFile, std::ios::binary);
        f.write(reinterpret_cast<const char *>(memory.data()),
                static_cast<std::streamsize>(memory.size()));
    }
    std::vector<std::string> args = {KV4720_SIM_PATH, "--link", link,   "--memory",
                                     memoryFile,      "--log",  logFile};
    args.insert(args.end(), options.begin(), options.end());
    // These pointers lead into the strings of args, so args must not change before execv.
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (auto &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early ends the wait below at once
    // instead of after the time-out.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return;
    }
    // The emulator prints the link's path once the terminal is there.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // The 10 seconds apply to each wait for more output, not to the whole start.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    struct stat st;
    // Both must hold: the exact path printed as the only line, and the link present. lstat looks
    // at the link itself, not at the terminal behind it.
    started = line == link + "\n" && lstat(link.c_str(), &st) == 0;
}

SimRadio::~SimRadio() { stop(); }

void SimRadio::useAsCom(int n) const
{
    std::string name = "KV4720_COM" + std::to_string(n);
    setenv(name.c_str(), link.c_str(), 1);
}

bool SimRadio::waitExit(double seconds)
{
    if (pid <= 0)
        return true;
    // Checks every 0.05 s: with seconds at 0.1 it looks twice, at 0 and 0.05, then gives up. With
    // 0 it never looks and returns false while pid is set.
    for (double waited = 0; waited < seconds; waited += 0.05) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        timespec pause{0, 50000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

int SimRadio::stop()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Keeps a second call, such as the destructor's, from signalling a process that has
        // already been reaped.
        pid = -1;
    }
    // Gives -1 when a signal ended the emulator or when it never ran, as status starts at -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> SimRadio::memory() const { return readFile(memoryFile); }

std::vector<LogLine> SimRadio::log() const
{
    std::vector<LogLine> lines;
    std::ifstream f(logFile);
    std::string line;
    while (std::getline(f, line)) {
        // Splits at the first space only: "123 RX *HEX" gives ns 123 and the text "RX *HEX". A
        // line without a space is skipped.
        size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        lines.push_back({std::strtoull(line.c_str(), nullptr, 10), line.substr(space + 1)});
    }
    return lines;
}

std::vector<std::string> receivedLines(const std::vector<LogLine> &log)
{
    std::vector<std::string> texts;
    for (const auto &l : log)
        if (l.text.compare(0, 3, "RX ") == 0)
            texts.push_back(l.text.substr(3));
    return texts;
}

std::vector<LogLine> downloadLines(const std::vector<LogLine> &log)
{
    std::vector<LogLine> lines;
    bool inDownload = false;
    for (const auto &l : log) {
        if (l.text == "RX *HEX")
            inDownload = true;
        else if (inDownload && l.text.compare(0, 3, "RX ") == 0)
            lines.push_back(l);
        // Tested after the line is stored, so the end record is part of the result, while "RX
        // *HEX" itself is not.
        if (l.text == "RX :00000001FF")
            break;
    }
    return lines;
}

std::vector<std::string> SimRadio::received() const { return receivedLines(log()); }

}  // namespace testsupport

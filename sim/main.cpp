// kv4720-sim: a radio for the programmer to talk to, on a pseudo-terminal.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/tick.h"
#include "platform/tty.h"
#include "sim/monitor.h"

namespace {

// Goes to stdout for --help, with exit status 0, and to stderr after a usage error, with status 2.
const char Usage[] =
    "Usage: kv4720-sim --link PATH --memory FILE [options]\n"
    "\n"
    "Plays a KV4720 radio's command monitor on a pseudo-terminal. The terminal's\n"
    "device is linked at PATH (point KV4720_COM1 at it) and the path is printed\n"
    "once the radio is ready. The radio answers at 9600 baud and runs until it is\n"
    "stopped (SIGINT or SIGTERM) or hangs up.\n"
    "\n"
    "  -l, --link PATH        where to put the symlink to the terminal (replaced)\n"
    "  -m, --memory FILE      the radio's memory, 3264 bytes for radio offsets\n"
    "                         0x1000 to 0x1CBF; created with a never-programmed\n"
    "                         image and its checksum when missing, rewritten after\n"
    "                         each download and each store into it\n"
    "  -g, --log FILE         append one line per line received, store and event,\n"
    "                         each after a CLOCK_MONOTONIC time stamp in ns\n"
    "\n"
    "Faults:\n"
    "      --silent           play a radio that is not attached: answer nothing,\n"
    "                         not even the echo, and store nothing (the lines\n"
    "                         received are still logged)\n"
    "      --lower-case       dump records in lower-case hex\n"
    "      --noise-prompts    send junk with a false start before each prompt\n"
    "      --noise-dump       send junk with a false start before the dump\n"
    "      --bad-checksum ADDR  dump the record at radio offset ADDR (hex) with a\n"
    "                         wrong checksum\n"
    "      --bad-data ADDR    dump the record at ADDR with its first data byte\n"
    "                         wrong (and the checksum of the right one)\n"
    "      --cut-after N      end every dump after N data records\n"
    "      --hangup-after N   hang up after receiving N bytes, as a pulled cable\n"
    "  -h, --help             show this text\n";

// The handler only sets this flag, since little else is allowed in a signal handler; the main loop
// tests it on each pass and does the cleaning up.
volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

struct Options {
    std::string link, memory, log;
    sim::Faults faults;
    // -1 means never. 0 acts like 1, because the count is compared after the first byte has been
    // added.
    long hangupAfter = -1;
};

// Accepts only a whole, non-negative number: "12x", an empty text, "-1" and a value too large for
// long all fail. In base 16, "1000" and "0x1000" both give 4096. value is overwritten even on
// failure, so callers must go by the result.
bool parseNumber(const char *text, int base, long &value)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise look
    // like one of its own.
    errno = 0;
    value = std::strtol(text, &end, base);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

// "N,MS": the dump's pause.
bool parsePause(const char *text, sim::Faults &f)
{
    const char *comma = std::strchr(text, ',');
    // "10,250" gives pauseAfter 10 and pauseMs 250. The first part is copied out because
    // parseNumber refuses anything after the digits, the comma included. Without a comma nothing
    // is parsed, and "10," fails on its empty second part.
    return comma && parseNumber(std::string(text, comma).c_str(), 10, f.pauseAfter) &&
           parseNumber(comma + 1, 10, f.pauseMs);
}

// 0: run; 1: usage error; 2: help shown.
int parseOptions(int argc, char **argv, Options &o)
{
    // Codes for the options without a short form start at 256, above every character value, so
    // they cannot collide with 'l', 'm', 'g' or 'h'.
    enum {
        Silent = 256,
        Garbage,
        Lower,
        NoisePrompts,
        NoiseDump,
        NoStore,
        BlankFirstLine,
        BadChecksum,
        BadData,
        CutAfter,
        AnswerDelay,
        DumpPause,
        HangupAfter
    };
    static const option longOptions[] = {
        {"link", required_argument, nullptr, 'l'},
        {"memory", required_argument, nullptr, 'm'},
        {"log", required_argument, nullptr, 'g'},
        {"silent", no_argument, nullptr, Silent},
        {"garbage", no_argument, nullptr, Garbage},
        {"lower-case", no_argument, nullptr, Lower},
        {"noise-prompts", no_argument, nullptr, NoisePrompts},
        {"noise-dump", no_argument, nullptr, NoiseDump},
        {"no-store", no_argument, nullptr, NoStore},
        {"blank-first-line", no_argument, nullptr, BlankFirstLine},
        {"bad-checksum", required_argument, nullptr, BadChecksum},
        {"bad-data", required_argument, nullptr, BadData},
        {"cut-after", required_argument, nullptr, CutAfter},
        {"answer-delay", required_argument, nullptr, AnswerDelay},
        {"dump-pause", required_argument, nullptr, DumpPause},
        {"hangup-after", required_argument, nullptr, HangupAfter},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    int c;
    // An unknown option or a missing argument comes back as '?', which the default case turns into
    // a usage error.
    while ((c = getopt_long(argc, argv, "l:m:g:h", longOptions, nullptr)) != -1) {
        bool ok = true;
        switch (c) {
        case 'l': o.link = optarg; break;
        case 'm': o.memory = optarg; break;
        case 'g': o.log = optarg; break;
        case Silent: o.faults.silent = true; break;
        case Garbage: o.faults.garbage = true; break;
        case Lower: o.faults.lowerCase = true; break;
        case NoisePrompts: o.faults.noisePrompts = true; break;
        case NoiseDump: o.faults.noiseDump = true; break;
        case NoStore: o.faults.noStore = true; break;
        case BlankFirstLine: o.faults.blankFirstLine = true; break;
        case BadChecksum: ok = parseNumber(optarg, 16, o.faults.badChecksumAt); break;
        case BadData: ok = parseNumber(optarg, 16, o.faults.badDataAt); break;
        case CutAfter: ok = parseNumber(optarg, 10, o.faults.cutAfter); break;
        case AnswerDelay: ok = parseNumber(optarg, 10, o.faults.answerDelayMs); break;
        case DumpPause: ok = parsePause(optarg, o.faults); break;
        case HangupAfter: ok = parseNumber(optarg, 10, o.hangupAfter); break;
        // Returns at once, so --help works without the required options and whatever follows it is
        // not looked at.
        case 'h': std::fputs(Usage, stdout); return 2;
        default: ok = false; break;
        }
        if (!ok) {
            std::fprintf(stderr, "kv4720-sim: bad value for an option\n%s", Usage);
            return 1;
        }
    }
    // getopt_long leaves operands after the options, so optind short of argc means a stray
    // argument.
    if (optind != argc || o.link.empty() || o.memory.empty()) {
        std::fputs(Usage, stderr);
        return 1;
    }
    return 0;
}

// A missing file is not an error: it gives the default image, which main then writes out. Any
// other failure to open is one, so that an unreadable file is not taken for a new radio.
bool loadMemory(const std::string &path, std::vector<uint8_t> &mem)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT)
            return false;
        mem = sim::defaultMemory();
        return true;
    }
    mem.assign(sim::MemorySize, 0);
    size_t n = std::fread(mem.data(), 1, mem.size(), f);
    // The extra fgetc must meet the end of the file, so a file one byte too long is refused just
    // like one that is too short.
    bool exact = n == mem.size() && std::fgetc(f) == EOF;
    std::fclose(f);
    return exact;
}

// Written beside the file and renamed over it, so that a reader never sees
// half an image.
bool saveMemory(const std::string &path, const std::vector<uint8_t> &mem)
{
    // In the same directory as the target, since rename replaces a file in one step only within a
    // file system.
    std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(mem.data(), 1, mem.size(), f) == mem.size();
    // The file is closed even after a short write, and a failing close counts as well, because
    // buffered bytes may reach the disk only then. The old image is replaced only when both went
    // well.
    ok = (std::fclose(f) == 0) && ok;
    return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Appends to the file at the path given. With an empty path it stays closed and write does
// nothing, so callers need not ask whether a log is wanted. A constructor has no result to give,
// so main asks failed() right after making it.
class Log {
  public:
    explicit Log(const std::string &path)
    {
        if (!path.empty())
            file = std::fopen(path.c_str(), "a");
    }
    ~Log()
    {
        if (file)
            std::fclose(file);
    }
    bool failed(const std::string &path) const { return !path.empty() && !file; }
    // One line: the time stamp, then the text with control bytes as \xNN.
    void write(const std::string &text)
    {
        if (!file)
            return;
        std::fprintf(file, "%llu ", static_cast<unsigned long long>(platform::monotonicNs()));
        // Taken as unsigned char so that bytes from 0x80 up are not negative. The backslash is
        // escaped too, as \x5C, so that a logged \x0D can only mean a carriage return.
        for (unsigned char c : text) {
            if (c < 0x20 || c >= 0x7F || c == '\\')
                std::fprintf(file, "\\x%02X", c);
            else
                std::fputc(c, file);
        }
        std::fputc('\n', file);
        // Flushed at each line, so the log can be followed while the radio runs and keeps its
        // lines if the process is killed.
        std::fflush(file);
    }

  private:
    FILE *file = nullptr;
};

// Replaces an earlier symlink but refuses any other kind of file, so a mistyped path does not cost
// the user a file. errno is set for the message that main prints.
bool placeLink(const std::string &link, const std::string &target)
{
    struct stat st;
    // lstat looks at the link itself, so a link left over from a terminal that is gone is still
    // found and replaced.
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            errno = EEXIST;
            return false;
        }
        unlink(link.c_str());
    }
    return symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace

// Sets up memory, log, terminal, link and signals in that order, then runs one loop that carries
// bytes between the terminal and the paced radio. Gives 0 after a stop or a hang-up, 1 when the
// setup fails and 2 for a usage error.
int main(int argc, char **argv)
{
    Options o;
    int parsed = parseOptions(argc, argv, o);
    if (parsed != 0)
        return parsed == 2 ? 0 : 2;

    std::vector<uint8_t> mem;
    if (!loadMemory(o.memory, mem)) {
        std::fprintf(stderr, "kv4720-sim: %s: not a memory file of %u bytes\n", o.memory.c_str(),
                     sim::MemorySize);
        return 1;
    }
    // Writing at once creates a missing file, and shows an unwritable path before the radio has
    // accepted anything.
    if (!saveMemory(o.memory, mem)) {
        std::fprintf(stderr, "kv4720-sim: cannot write %s: %s\n", o.memory.c_str(),
                     std::strerror(errno));
        return 1;
    }
    Log log(o.log);
    if (log.failed(o.log)) {
        std::fprintf(stderr, "kv4720-sim: cannot open %s: %s\n", o.log.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // The master end of the terminal is the radio's side.
    platform::PtyMaster pty;
    if (pty.open() != 0 || !placeLink(o.link, pty.slaveName())) {
        std::fprintf(stderr, "kv4720-sim: cannot set up the terminal at %s: %s\n", o.link.c_str(),
                     std::strerror(errno));
        pty.close();
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // If nobody reads stdout any more, writing to it fails instead of killing the process before
    // it can remove the link.
    signal(SIGPIPE, SIG_IGN);
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    // The stop signals are held back except during the wait, which is given the earlier mask. One
    // that arrives between the loop's test of stopRequested and the wait stays pending until then,
    // instead of being noted while the loop goes on to sleep without limit.
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);

    sim::PacedMonitor radio(mem, o.faults);
    sim::Monitor &monitor = radio.monitor;
    // Captures main's locals by reference; log and mem are declared before radio and so outlive
    // it.
    monitor.onEvent = [&](const std::string &text) {
        log.write(text);
        // The file follows the memory after each download and each store.
        if ((text == "END" || text.compare(0, 4, "SET ") == 0) && monitor.memoryChanged) {
            saveMemory(o.memory, mem);
            // Cleared so that later events, and the save at exit, write the file only after a
            // further change.
            monitor.memoryChanged = false;
        }
    };
    log.write(std::string("READY ") + pty.slaveName());
    std::printf("%s\n", o.link.c_str());
    // Stdout to a pipe is buffered in blocks; without the flush a script waiting for the path
    // would not see it. By now the link exists and the terminal can be opened.
    std::fflush(stdout);

    std::string out;  // answer bytes whole on the line, not yet in the terminal
    long received = 0;
    bool hungUp = false;
    bool lineFull = false;  // the terminal took nothing last time
    while (!stopRequested && !hungUp) {
        const uint64_t now = platform::monotonicNs();
        radio.takeSent(now, out);
        if (!out.empty()) {
            int n = pty.write(reinterpret_cast<const uint8_t *>(out.data()), out.size());
            // A failed write counts as a full line too, so the loop waits for room rather than
            // trying again without pause.
            lineFull = n <= 0;
            if (n > 0)
                out.erase(0, static_cast<size_t>(n));
        }
        // While the terminal's buffer is full (nobody reads the other end),
        // wait for room instead of retrying at once; otherwise until the
        // next character of the answer is whole.
        long long timeout = -1;
        const uint64_t due = radio.nextDue();
        // A character due 1,000,000 ns from now gives that timeout. One already due gives 0, as
        // the unsigned difference would wrap to a huge value. The timeout stays -1 when nothing is
        // due or the line is full.
        if (!lineFull && due != sim::PacedMonitor::NothingDue)
            timeout = due > now ? static_cast<long long>(due - now) : 0;
        int ready = pty.waitReady(true, lineFull, timeout, &waitMask);
        // Bit 2 reports room and bit 1 input; both can be set after one wait.
        if (ready & 2)
            lineFull = false;
        // Without input the loop starts over, which tests for a stop and fetches what has become
        // due.
        if (!(ready & 1))
            continue;
        uint8_t buf[256];
        int n = pty.read(buf, sizeof buf);
        // The bytes of one read share one time, taken after the read.
        const uint64_t heard = platform::monotonicNs();
        // Ends at the byte that reaches the limit: with --hangup-after 5 and 8 bytes read at the
        // start, the radio gets five and the other three are dropped.
        for (int i = 0; i < n && !hungUp; ++i) {
            radio.receive(buf[i], heard);
            // Bytes are counted only when a limit was given, because the first test fails
            // otherwise.
            if (o.hangupAfter >= 0 && ++received >= o.hangupAfter)
                hungUp = true;
        }
    }
    if (hungUp)
        log.write("HANGUP");
    // Catches a change that no END or SET event has saved, such as a download cut short by the
    // stop.
    if (monitor.memoryChanged)
        saveMemory(o.memory, mem);
    // Closing the master end is what the program on the other end sees as a hang-up.
    pty.close();
    // The terminal's name may be reused by the system, so the link must not be left pointing at
    // it.
    unlink(o.link.c_str());
    log.write("EXIT");
    return 0;
}

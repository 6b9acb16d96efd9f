#include "tests/support/memory_radio.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>
#include <utility>

#include "platform/tty.h"

namespace testsupport {

// The line and the radio behind it, shared by the MemoryRadio and every
// device opened on it, so that a device a port still holds stays safe
// after the radio has gone (it then reads as hung up).
struct MemoryRadio::Line {
    Line(FakeTicks &c, const sim::Faults &f, std::vector<uint8_t> m, const LineFaults &lf)
        : clock(c), memory(std::move(m)), radio(memory, f), faults(lf)
    {
        radio.monitor.onEvent = [this](const std::string &text) { log.push_back({eventNs, text}); };
    }

    // Brings the line up to the clock: every byte the port sent that is
    // whole by now reaches the radio, in order with the radio's answer.
    void advance()
    {
        if (dead)
            return;
        const uint64_t now = clock.ns();
        while (!outgoing.empty() && outgoing.front().first <= now) {
            const uint64_t at = outgoing.front().first;
            const uint8_t c = outgoing.front().second;
            outgoing.pop_front();
            answerUntil(at);
            if (dead)
                return;
            if (faults.echo)
                incoming.push_back(static_cast<char>(c));
            eventNs = at;
            radio.receive(c, at);
            if (++heard == faults.hangUpAfterHeard) {
                die(at);
                return;
            }
        }
        answerUntil(now);
    }

    // Moves the radio's answer that is whole by `ns` to the port's side.
    void answerUntil(uint64_t ns)
    {
        const size_t before = incoming.size();
        radio.takeSent(ns, incoming);
        sent += static_cast<long>(incoming.size() - before);
        if (faults.hangUpAfterSent >= 0 && sent >= faults.hangUpAfterSent) {
            incoming.resize(incoming.size() - static_cast<size_t>(sent - faults.hangUpAfterSent));
            die(ns);
        }
    }

    // The line goes dead; what already arrived can still be read.
    void die(uint64_t ns)
    {
        dead = true;
        outgoing.clear();
        log.push_back({ns, "HANGUP"});
    }

    FakeTicks &clock;
    std::vector<uint8_t> memory;  // before the radio, which keeps a reference to it
    sim::PacedMonitor radio;
    LineFaults faults;
    std::string path;
    bool held = false;  // a port has the device open
    bool busy = false;
    bool dead = false;                                  // hung up, or the radio has gone
    std::deque<std::pair<uint64_t, uint8_t>> outgoing;  // port to radio, each with when it is whole
    uint64_t outgoingFree = 0;  // when the line can start the port's next character
    std::string incoming;       // radio to port: whole, not yet read
    long heard = 0, sent = 0;
    uint64_t eventNs = 0;
    std::vector<LogLine> log;
};

namespace {

using platform::TtyErrArg;
using platform::TtyErrFail;
using platform::TtyErrSupp;

// One open of a radio's line, as the port driver sees it.
class MemoryDevice final : public platform::SerialDevice {
  public:
    explicit MemoryDevice(std::shared_ptr<MemoryRadio::Line> l) : line(std::move(l)) {}
    ~MemoryDevice() override { close(); }

    int open(const char *) override
    {
        if (opened)
            return TtyErrArg;
        if (line->dead) {
            errno = ENOENT;
            return TtyErrFail;
        }
        if (line->busy || line->held) {
            errno = EBUSY;
            return TtyErrFail;
        }
        line->held = opened = true;
        // What came while nobody held the line was lost.
        line->advance();
        line->incoming.clear();
        return 0;
    }
    void close() override
    {
        if (opened)
            line->held = false;
        opened = false;
    }
    bool isOpen() const override { return opened; }
    bool hungUp() const override { return opened && line->dead && line->incoming.empty(); }

    int read(uint8_t *buf, size_t len) override
    {
        if (!opened)
            return TtyErrArg;
        line->advance();
        const size_t n = len < line->incoming.size() ? len : line->incoming.size();
        line->incoming.copy(reinterpret_cast<char *>(buf), n);
        line->incoming.erase(0, n);
        return static_cast<int>(n);
    }
    int write(const uint8_t *buf, size_t len) override
    {
        if (!opened)
            return TtyErrArg;
        line->advance();
        if (line->dead)
            return static_cast<int>(len);  // a dead line swallows what is sent
        const uint64_t now = line->clock.ns();
        for (size_t i = 0; i < len; ++i) {
            if (line->outgoingFree < now)
                line->outgoingFree = now;
            line->outgoingFree += sim::CharNs;
            line->outgoing.emplace_back(line->outgoingFree, buf[i]);
        }
        return static_cast<int>(len);
    }
    int outputQueued() override
    {
        if (!opened)
            return TtyErrArg;
        line->advance();
        return static_cast<int>(line->outgoing.size());
    }
    // Like a pseudo-terminal, the line has no modem lines and no break.
    int modemLines() override { return opened ? TtyErrSupp : TtyErrArg; }
    int setModemLines(int) override { return opened ? TtyErrSupp : TtyErrArg; }
    int setBreak(bool) override { return opened ? TtyErrSupp : TtyErrArg; }
    int setSpeed(long rate) override
    {
        if (!opened)
            return TtyErrArg;
        return rate == 9600 ? 0 : TtyErrSupp;
    }
    // The invented clock has already moved on for this sleep; the line
    // only catches up with it.
    int waitReady(bool wantRead, bool wantWrite, long long) override
    {
        if (!opened)
            return TtyErrArg;
        line->advance();
        return ((wantRead && !line->incoming.empty()) ? 1 : 0) |
               ((wantWrite && !line->dead) ? 2 : 0);
    }

  private:
    std::shared_ptr<MemoryRadio::Line> line;
    bool opened = false;
};

// The living radios by device path; installed as the device factory while
// any radio lives.
class Registry : public platform::SerialDeviceFactory {
  public:
    std::unique_ptr<platform::SerialDevice> make(const char *path) override
    {
        auto found = lines.find(path);
        if (found == lines.end())
            return nullptr;
        return std::make_unique<MemoryDevice>(found->second);
    }

    std::string add(const std::shared_ptr<MemoryRadio::Line> &line)
    {
        std::string path = "memory-radio:" + std::to_string(++made);
        lines[path] = line;
        platform::setSerialDeviceFactory(this);
        return path;
    }
    void remove(const std::string &path)
    {
        lines.erase(path);
        if (lines.empty())
            platform::setSerialDeviceFactory(nullptr);
    }

  private:
    std::map<std::string, std::shared_ptr<MemoryRadio::Line>> lines;
    long made = 0;
};

Registry &registry()
{
    static Registry r;
    return r;
}

}  // namespace

MemoryRadio::MemoryRadio(FakeTicks &clock, const sim::Faults &faults,
                         const std::vector<uint8_t> &memory, const LineFaults &lineFaults)
    : line(std::make_shared<Line>(clock, faults, memory.empty() ? sim::defaultMemory() : memory,
                                  lineFaults))
{
    line->path = registry().add(line);
}

MemoryRadio::~MemoryRadio()
{
    registry().remove(line->path);
    line->dead = true;
}

const std::string &MemoryRadio::devicePath() const { return line->path; }

void MemoryRadio::useAsCom(int n) const
{
    setenv(("KV4720_COM" + std::to_string(n)).c_str(), line->path.c_str(), 1);
}

void MemoryRadio::setBusy(bool busy) { line->busy = busy; }

std::vector<uint8_t> MemoryRadio::memory() const { return line->memory; }

std::vector<LogLine> MemoryRadio::log() const
{
    line->advance();
    return line->log;
}

std::vector<std::string> MemoryRadio::received() const { return receivedLines(log()); }

bool MemoryRadio::hungUp() const
{
    line->advance();
    return line->dead;
}

}  // namespace testsupport

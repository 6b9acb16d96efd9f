/*
 * Passes the events of a radio operation on to several listeners, and supplies two of them: one
 * writes a time-stamped text trace, the other moves a progress plan along. An operation reports to
 * the tee, which calls its listeners one after another in the same call. The trace writer gathers
 * received bytes and writes them out ahead of the next event, so the trace keeps the order of the
 * traffic. The progress follower turns phases, link stages and line counts into the named phases
 * of its plan, then calls back so that the display can be redrawn. Both rely on order: a phase
 * must be announced before its port opens, and a wait must begin before it ends.
 */
#include "app/observers.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/local_time.h"

// ---- ObserverTee ----

void ObserverTee::add(radio::Observer *listener)
{
    // A null listener is ignored. The tee keeps the bare pointer and does not own the listener,
    // which must therefore live as long as events are sent through here. One added twice hears
    // each event twice.
    if (listener)
        listeners_.push_back(listener);
}

// clang-format off
void ObserverTee::stage(LinkStage s) { for (auto *l : listeners_) l->stage(s); }
void ObserverTee::portOpened(int comNo, const char *device) { for (auto *l : listeners_) l->portOpened(comNo, device); }
void ObserverTee::portRefused(int comNo, const char *device, int osError) { for (auto *l : listeners_) l->portRefused(comNo, device, osError); }
void ObserverTee::sent(const char *data, std::size_t length) { for (auto *l : listeners_) l->sent(data, length); }
void ObserverTee::received(unsigned char byte) { for (auto *l : listeners_) l->received(byte); }
void ObserverTee::waitBegan(const char *expected, int ticks) { for (auto *l : listeners_) l->waitBegan(expected, ticks); }
void ObserverTee::waitEnded(const char *expected, bool seen) { for (auto *l : listeners_) l->waitEnded(expected, seen); }
void ObserverTee::dumpEnded(unsigned long bytes) { for (auto *l : listeners_) l->dumpEnded(bytes); }
void ObserverTee::progress(unsigned address, int done, int total) { for (auto *l : listeners_) l->progress(address, done, total); }
void ObserverTee::hungUp() { for (auto *l : listeners_) l->hungUp(); }
void ObserverTee::phase(radio::Phase p) { for (auto *l : listeners_) l->phase(p); }
void ObserverTee::message(const char *text) { for (auto *l : listeners_) l->message(text); }
// Listeners are called in the order they were added. One that shows a modal box, as ErrorBoxes
// does, holds up those behind it and the operation itself until the box is closed.
void ObserverTee::error(const char *text, const radio::Result &sofar) { for (auto *l : listeners_) l->error(text, sofar); }
void ObserverTee::finished(const radio::Result &result) { for (auto *l : listeners_) l->finished(result); }
// clang-format on

// ---- TraceWriter ----

namespace {

// Text as the trace shows it: printable characters as they are, CR, LF and
// tab as \r, \n and \t, every other byte as \xNN.
std::string shown(const char *data, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Without the cast, a byte from 0x80 up could be negative where char is signed, and would
        // print as a sign-extended number instead of two hex digits.
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\\')
            text += "\\\\";
        else if (c >= 0x20 && c < 0x7F)
            text += static_cast<char>(c);
        else {
            // Holds a backslash, an x, two digits and the terminator. Byte 0x1B becomes the four
            // characters \x1B. A backslash in the data is doubled above, so that it cannot be
            // mistaken for the start of such an escape.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

// The text ends at its first zero byte. Data that may hold zero bytes goes through shown with its
// length instead.
std::string quoted(const char *text) { return "\"" + shown(text, std::strlen(text)) + "\""; }

const char *stageName(LinkStage s)
{
    switch (s) {
    case LinkStage::Establish: return "establish";
    case LinkStage::Dump: return "dump";
    case LinkStage::Download: return "download";
    case LinkStage::TestMode: return "test mode";
    case LinkStage::Close: return "close";
    }
    // Reached only by a value that has no case above. With no default label, a compiler that
    // checks enum switches can point out a stage that was added but not named here.
    return "?";
}

const char *phaseName(radio::Phase p)
{
    switch (p) {
    case radio::Phase::Write: return "Write";
    case radio::Phase::ReadBack: return "Read back";
    case radio::Phase::Read: return "Read";
    case radio::Phase::Verify: return "Verify";
    case radio::Phase::TestMode: return "Test mode";
    case radio::Phase::Check: return "Check";
    }
    return "?";
}

// "2024-05-01 12:00:00.123", local time.
std::string timeStamp() { return platform::localTimeStamp(); }

}  // namespace

const char *outcomeName(radio::Outcome outcome)
{
    switch (outcome) {
    case radio::Outcome::Done: return "done";
    case radio::Outcome::PortUnavailable: return "port unavailable";
    case radio::Outcome::HungUp: return "hung up";
    case radio::Outcome::NoAnswer: return "no answer";
    case radio::Outcome::BadData: return "bad data";
    case radio::Outcome::NotConfirmed: return "not confirmed";
    case radio::Outcome::Different: return "different";
    }
    return "?";
}

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string &path)
{
    // Appending keeps the traces of earlier runs. When the file cannot be opened the result is
    // null, and the caller goes on without a trace.
    auto os = std::make_unique<std::ofstream>(path, std::ios::app | std::ios::binary);
    if (!*os)
        return nullptr;
    return std::make_unique<TraceWriter>(std::move(os));
}

TraceWriter::TraceWriter(std::unique_ptr<std::ostream> os) : os_(std::move(os)) {}

// The flush after each line puts it in the file at once, so a run that ends abruptly still leaves
// its last events. Pending received bytes are not written here: callers run flushReceived first.
void TraceWriter::line(const std::string &text)
{
    *os_ << timeStamp() << "  " << text << '\n' << std::flush;
}

void TraceWriter::flushReceived()
{
    // Nothing pending writes no line, so each event can call this unconditionally.
    if (received_.empty())
        return;
    std::string bytes;
    // The swap empties the buffer for the bytes to come. The time stamp on the line is that of
    // this flush, not of the first byte's arrival.
    bytes.swap(received_);
    line("recv  " + shown(bytes.data(), bytes.size()));
}

void TraceWriter::note(const std::string &text)
{
    flushReceived();
    line(text);
}

void TraceWriter::stage(LinkStage s)
{
    flushReceived();
    line(std::string("link  ") + stageName(s));
}

void TraceWriter::portOpened(int comNo, const char *device)
{
    flushReceived();
    line("port  " + std::string(device) + " opened as COM" + std::to_string(comNo));
}

void TraceWriter::portRefused(int comNo, const char *device, int osError)
{
    flushReceived();
    // An osError of 0 means that no system call failed: the port is held by this program itself.
    std::string why = osError != 0 ? std::strerror(osError) : "already open in this program";
    line("port  " + std::string(device) + " as COM" + std::to_string(comNo) +
         " cannot be opened: " + why);
}

void TraceWriter::sent(const char *data, std::size_t length)
{
    flushReceived();
    line("sent  " + shown(data, length));
}

void TraceWriter::received(unsigned char byte)
{
    received_ += static_cast<char>(byte);
    // A line feed completes a trace line, so an answer of O, K, CR, LF is written as one. Bytes
    // without a line feed wait for the next event.
    if (byte == '\n')
        flushReceived();
}

void TraceWriter::waitBegan(const char *expected, int ticks)
{
    flushReceived();
    // Kept for waitEnded, which is not told the limit. The steady clock keeps a change of the
    // system time out of the measured wait.
    waitTicks_ = ticks;
    waitStart_ = std::chrono::steady_clock::now();
    line("wait  for " + quoted(expected) + ", time-out " + std::to_string(ticks) + " ticks");
}

void TraceWriter::waitEnded(const char *expected, bool seen)
{
    flushReceived();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart_).count();
    char after[32];
    std::snprintf(after, sizeof after, "%.3f s", seconds);
    if (seen)
        line("wait  ended: " + quoted(expected) + " seen after " + after);
    else
        line("wait  ended: time-out after " + std::to_string(waitTicks_) + " ticks (" + after +
             "), " + quoted(expected) + " not seen");
}

void TraceWriter::dumpEnded(unsigned long bytes)
{
    flushReceived();
    line(bytes == 0 ? std::string("dump  ended: nothing came")
                    : "dump  ended: silent after " + std::to_string(bytes) + " bytes");
}

void TraceWriter::hungUp()
{
    flushReceived();
    line("line  hung up");
}

void TraceWriter::phase(radio::Phase p)
{
    flushReceived();
    line(std::string("phase ") + phaseName(p));
}

void TraceWriter::message(const char *text)
{
    flushReceived();
    line(std::string("error ") + text);
}

void TraceWriter::finished(const radio::Result &result)
{
    flushReceived();
    std::string text = std::string("outcome ") + outcomeName(result.outcome);
    // Only these two outcomes print the address and the two bytes compared, for example " at
    // 0x0120: radio 0x41, data set 0xFF".
    if (result.outcome == radio::Outcome::NotConfirmed ||
        result.outcome == radio::Outcome::Different) {
        char where[80];
        std::snprintf(where, sizeof where, " at 0x%04X: radio 0x%02X, data set 0x%02X",
                      result.address, result.radioByte, result.imageByte);
        text += where;
    }
    if (!result.message.empty())
        text += " (" + result.message + ")";
    text += ", " + std::to_string(result.bytesReceived) + " bytes received";
    line(text);
}

// ---- ProgressFollower ----

ProgressFollower::ProgressFollower(TransferProgress &progress, std::function<void()> changed)
    : progress_(progress), changed_(std::move(changed))
{
}

void ProgressFollower::enter(const char *name)
{
    // A negative index means the plan has no phase of that name; the current phase then stays.
    int index = progress_.plan().find(name);
    if (index >= 0)
        progress_.enter(index);
}

bool ProgressFollower::inBackup() const
{
    // A Read under a plan with a "Backup" phase counts as that one phase, its link included.
    return phase_ == radio::Phase::Read && progress_.plan().find("Backup") >= 0;
}

void ProgressFollower::phase(radio::Phase p)
{
    // Set first, because portOpened, stage and finished all choose by it.
    phase_ = p;
    // A Write's read-back is one phase, its link included.
    if (p == radio::Phase::ReadBack)
        enter("Read back");
    changed_();
}

// A transfer shows once its port is open: a port that cannot be used shows
// nothing but its failure.
void ProgressFollower::portOpened(int, const char *)
{
    if (inBackup())
        enter("Backup");
    else if (phase_ != radio::Phase::ReadBack)
        enter("Link");
    changed_();
}

void ProgressFollower::stage(LinkStage s)
{
    // Within a backup or a read-back the stages change nothing. Otherwise a Verify goes from
    // "Link" to "Verify" when its dump starts, and a Read from "Link" to "Read". Other stages
    // leave the phase as it is.
    if (!inBackup() && phase_ != radio::Phase::ReadBack) {
        if (s == LinkStage::Download)
            enter("Write");
        else if (s == LinkStage::Dump)
            enter(phase_ == radio::Phase::Verify ? "Verify" : "Read");
    }
    changed_();
}

// No phase changes during a wait, but the call gives the display a chance to bring its time left
// up to date.
void ProgressFollower::waitBegan(const char *, int) { changed_(); }

void ProgressFollower::waitEnded(const char *, bool) { changed_(); }

void ProgressFollower::progress(unsigned, int done, int)
{
    progress_.linesDone(done);
    changed_();
}

void ProgressFollower::finished(const radio::Result &result)
{
    // A Write's compare is done once its read-back has ended well.
    if (result.ok() && phase_ == radio::Phase::ReadBack)
        enter("Verify");
    // After a failure the phase stays where the operation stopped.
    changed_();
}

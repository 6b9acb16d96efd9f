#include "app/progress.h"

#include "link/hex_records.h"
#include "link/radio_io.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The link's pace. A clock tick is 65536 / 1193182 s; a character is a
// start bit, 8 data bits and a stop bit at 9600 baud.
const double TickSeconds = 65536.0 / 1193182.0;
const double CharSeconds = 10.0 / 9600.0;

// A timer of t ticks runs out as the (t + 1)th tick after its start
// begins: t + 1 periods when it starts as a tick begins (right after the
// one before ran out), t + 1/2 on average when it starts anywhere else
// (after an echo, after the last byte of a dump).
double timer(int ticks) { return (ticks + 1) * TickSeconds; }
double firstTimer(int ticks) { return (ticks + 0.5) * TickSeconds; }
double chars(const std::string &text) { return static_cast<double>(text.size()) * CharSeconds; }

using namespace linkTiming;

// The image goes as the data records; each line carries its record and CR
// LF. The download sends the segment record before them.
double recordLine() { return (hexrec::RecordLength + 2) * CharSeconds; }
std::string withLineEnd(const char *record) { return std::string(record) + "\r\n"; }

double linkSetUp() { return firstTimer(QuietTicks) + timer(QuietTicks) + timer(AsciiTicks); }

double closing() { return firstTimer(ClosePauseTicks); }

// A dump phase: the link (when it is part of the phase), the dump command
// and range line echoed, the extended address record; then the records at
// the radio's pace; then the silence that ends the dump, the reset command
// and the closing pause.
ProgressPhase dumpPhase(const char *name, bool withLink)
{
    ProgressPhase p;
    p.name = name;
    p.headSeconds = (withLink ? linkSetUp() : 0) + chars("*DMP\r\n") + chars("21000,21CBF,10\r\n") +
                    chars(withLineEnd(hexrec::SegmentRecord));
    p.lines = hexrec::DataRecords;
    p.lineSeconds = recordLine();
    p.tailSeconds = firstTimer(SilenceTicks) + chars("*RST\r\n") + closing();
    return p;
}

ProgressPhase linkPhase(const char *command)
{
    ProgressPhase p;
    p.name = "Link";
    p.headSeconds = linkSetUp() + chars(command);
    return p;
}

// The download: each line is queued whole and followed by the pause, while
// its characters go out; the line costs the longer of the two.
ProgressPhase downloadPhase()
{
    ProgressPhase p;
    p.name = "Write";
    p.lines = hexrec::DataRecords + 1;
    p.lineSeconds = std::max(recordLine(), timer(LinePauseTicks));
    p.tailSeconds = chars(withLineEnd(hexrec::EndRecord)) + closing();
    return p;
}

ProgressPhase comparePhase()
{
    ProgressPhase p;
    p.name = "Verify";
    return p;
}

// Lines after which the pace seen so far replaces the planned one.
const int LinesBeforeMeasuring = 8;

}  // namespace

ProgressPlan ProgressPlan::write(bool backup)
{
    ProgressPlan plan;
    if (backup)
        plan.phases.push_back(dumpPhase("Backup", true));
    plan.phases.push_back(linkPhase("*HEX\r\n"));
    plan.phases.push_back(downloadPhase());
    plan.phases.push_back(dumpPhase("Read back", true));
    plan.phases.push_back(comparePhase());
    return plan;
}

ProgressPlan ProgressPlan::read()
{
    ProgressPlan plan;
    plan.phases.push_back(linkPhase(""));
    plan.phases.push_back(dumpPhase("Read", false));
    return plan;
}

ProgressPlan ProgressPlan::verify()
{
    ProgressPlan plan;
    plan.phases.push_back(linkPhase(""));
    plan.phases.push_back(dumpPhase("Verify", false));
    return plan;
}

double ProgressPlan::seconds() const
{
    double total = 0;
    for (const ProgressPhase &p : phases)
        total += p.seconds();
    return total;
}

int ProgressPlan::find(const std::string &name) const
{
    for (size_t i = 0; i < phases.size(); ++i) {
        if (phases[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TransferProgress::TransferProgress(ProgressPlan plan, std::function<double()> clock)
    : plan_(std::move(plan)), clock_(std::move(clock))
{
}

void TransferProgress::enter(int phase)
{
    if (phase <= phase_ || phase >= static_cast<int>(plan_.phases.size()))
        return;
    phase_ = phase;
    lines_ = 0;
    firstLines_ = 0;
    phaseStart_ = lastLine_ = firstLine_ = clock_();
}

void TransferProgress::linesDone(int done)
{
    if (phase_ < 0 || done <= lines_)
        return;
    lastLine_ = clock_();
    if (lines_ == 0) {
        firstLine_ = lastLine_;
        firstLines_ = done;
    }
    lines_ = done;
}

const std::string &TransferProgress::phaseName() const
{
    static const std::string none;
    return phase_ < 0 ? none : plan_.phases[static_cast<size_t>(phase_)].name;
}

double TransferProgress::phaseDone() const
{
    const ProgressPhase &p = plan_.phases[static_cast<size_t>(phase_)];
    double now = clock_();
    // Parts without lines move on with the time, up to their planned end.
    if (lines_ == 0) {
        double timed = p.lines == 0 ? p.headSeconds + p.tailSeconds : p.headSeconds;
        return std::min(now - phaseStart_, timed);
    }
    double done = p.headSeconds + std::min(lines_, p.lines) * p.lineSeconds;
    if (lines_ >= p.lines)
        done += std::min(now - lastLine_, p.tailSeconds);
    return done;
}

double TransferProgress::phaseLeft() const
{
    const ProgressPhase &p = plan_.phases[static_cast<size_t>(phase_)];
    int measured = lines_ - firstLines_;
    if (lines_ == 0 || lines_ >= p.lines || measured < LinesBeforeMeasuring)
        return std::max(0.0, p.seconds() - phaseDone());
    // The lines so far show the real pace; the rest will keep it.
    double pace = (lastLine_ - firstLine_) / measured;
    return (p.lines - lines_) * pace + p.tailSeconds;
}

double TransferProgress::fraction() const
{
    double total = plan_.seconds();
    if (phase_ < 0 || total <= 0)
        return phase_ < 0 ? 0.0 : 1.0;
    double before = 0;
    for (int i = 0; i < phase_; ++i)
        before += plan_.phases[static_cast<size_t>(i)].seconds();
    return std::min(1.0, (before + phaseDone()) / total);
}

double TransferProgress::secondsLeft() const
{
    if (phase_ < 0)
        return plan_.seconds();
    double left = phaseLeft();
    for (size_t i = static_cast<size_t>(phase_) + 1; i < plan_.phases.size(); ++i)
        left += plan_.phases[i].seconds();
    return std::max(0.0, left);
}

namespace {

int percent(double fraction)
{
    return static_cast<int>(std::floor(std::min(1.0, std::max(0.0, fraction)) * 100));
}

// Minutes and seconds, rounded up, so that 0:00 means done.
std::string clockText(double seconds)
{
    long s = std::lround(std::ceil(std::max(0.0, seconds)));
    char text[24];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

std::string progressBar(double fraction, double secondsLeft, int width)
{
    fraction = std::min(1.0, std::max(0.0, fraction));
    char tail[48];
    std::snprintf(tail, sizeof tail, "  %3d%%  %s left", percent(fraction),
                  clockText(secondsLeft).c_str());
    int barWidth = std::max(1, width - 2 - static_cast<int>(std::strlen(tail)));
    int filled = static_cast<int>(std::floor(fraction * barWidth));
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(barWidth - filled), '-') + "]" + tail;
}

namespace {

// Width of the redrawn line: the phase name, then the bar, within 80
// columns.
const int NameWidth = 10;
const int BarWidth = 60;

}  // namespace

std::string phaseLine(const std::string &phase, double fraction, double secondsLeft)
{
    return phase + ": " + std::to_string(percent(fraction)) + "% done, about " +
           clockText(secondsLeft) + " left";
}

void ProgressDisplay::show(const TransferProgress &progress)
{
    if (mode_ == Quiet || progress.phase() < 0)
        return;
    if (mode_ == PhaseLines) {
        if (progress.phase() == phase_)
            return;
        phase_ = progress.phase();
        err_ << phaseLine(progress.phaseName(), progress.fraction(), progress.secondsLeft()) << '\n'
             << std::flush;
        return;
    }
    std::string name = progress.phaseName();
    name.resize(NameWidth, ' ');
    std::string line = name + progressBar(progress.fraction(), progress.secondsLeft(), BarWidth);
    if (line == line_)
        return;
    line_ = line;
    // Back to the start of the line, the new text, and clear what an
    // older, longer text left behind.
    err_ << '\r' << line << "\x1b[K" << std::flush;
}

void ProgressDisplay::end()
{
    if (mode_ == Terminal && !line_.empty())
        err_ << '\n' << std::flush;
    line_.clear();
}

// ---- FleetDisplay ----

namespace {

// The name column leaves the bar at least this wide.
const int FleetBarWidth = 30;

// The escape sequences that move the cursor `lines` lines up or down,
// staying in its column.
std::string up(std::size_t lines) { return "\x1b[" + std::to_string(lines) + "A"; }
std::string down(std::size_t lines) { return "\x1b[" + std::to_string(lines) + "B"; }

}  // namespace

FleetDisplay::FleetDisplay(std::ostream &err, ProgressDisplay::Mode mode,
                           std::vector<std::string> names)
    : err_(err), mode_(mode)
{
    const std::size_t widest = static_cast<std::size_t>(Width - 2 - NameWidth - FleetBarWidth);
    for (const std::string &name : names)
        nameWidth_ = std::max(nameWidth_, std::min(name.size(), widest));
    for (std::string &name : names) {
        // A long name keeps its end, where adapters' names differ.
        if (name.size() > nameWidth_)
            name = "..." + name.substr(name.size() - (nameWidth_ - 3));
        radios_.push_back({name, "", ""});
    }
    // A radio not yet under way shows its name alone.
    for (Radio &r : radios_)
        r.line = lineOf(r, "");
}

std::string FleetDisplay::lineOf(const Radio &r, const std::string &rest) const
{
    std::string name = r.name;
    name.resize(nameWidth_, ' ');
    std::string line = name + "  " + rest;
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

void FleetDisplay::show(std::size_t radio, const std::string &phase, double fraction,
                        double secondsLeft)
{
    if (mode_ == ProgressDisplay::Quiet || radio >= radios_.size())
        return;
    Radio &r = radios_[radio];
    if (mode_ == ProgressDisplay::PhaseLines) {
        if (phase == r.phase)
            return;
        r.phase = phase;
        err_ << r.name << ": " << phaseLine(phase, fraction, secondsLeft) << '\n' << std::flush;
        return;
    }
    std::string name = phase;
    name.resize(NameWidth, ' ');
    const int barWidth = Width - static_cast<int>(nameWidth_) - 2 - NameWidth;
    draw(radio, lineOf(r, name + progressBar(fraction, secondsLeft, barWidth)));
}

void FleetDisplay::ended(std::size_t radio, const std::string &text)
{
    if (mode_ == ProgressDisplay::Terminal && radio < radios_.size())
        draw(radio, lineOf(radios_[radio], text));
}

// The radios' lines stand below the cursor's line when they are drawn:
// each ends with its line end, so the cursor waits at the start of the
// line after the last.
void FleetDisplay::draw(std::size_t radio, const std::string &line)
{
    Radio &r = radios_[radio];
    if (line == r.line && drawn_)
        return;
    r.line = line;
    if (!drawn_) {
        for (const Radio &each : radios_)
            err_ << each.line << "\x1b[K\n";
        drawn_ = true;
    } else {
        const std::size_t back = radios_.size() - radio;
        err_ << up(back) << '\r' << line << "\x1b[K" << down(back) << '\r';
    }
    err_ << std::flush;
}

void FleetDisplay::print(std::ostream &os, const std::string &line)
{
    const bool redraw = drawn_;
    end();
    os << line << '\n' << std::flush;
    if (redraw && !radios_.empty())
        draw(0, radios_[0].line);
}

void FleetDisplay::end()
{
    if (!drawn_)
        return;
    // Up to the first radio's line, and everything from there on cleared.
    err_ << up(radios_.size()) << "\r\x1b[J" << std::flush;
    drawn_ = false;
}

#ifndef APP_PROGRESS_H
#define APP_PROGRESS_H

// How far a transfer with the radio has come and how long it still takes,
// and how the command line shows it.
//
// The link is paced by time, so the length of a transfer is known before
// it starts: a plan lists its phases (the link set-up, the backup dump, the
// download, the read-back, the compare) with the time each costs at the
// link's pace. A TransferProgress follows one transfer through its plan as
// the transfer reports where it is, and tells the share done and the time
// left; a ProgressDisplay draws that on standard error. Nothing here talks
// to the radio, and the time comes from the caller (steadySeconds for a
// real transfer), so the figures can be checked without waiting.

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// One phase as the dealer sees it: a set-up part, record lines, a closing
// part. Times are seconds at the link's pace with a radio that answers.
struct ProgressPhase {
    std::string name;        // "Link", "Backup", "Write", "Read back", "Verify", "Read"
    double headSeconds = 0;  // before the first line: link set-up, commands and echoes
    int lines = 0;           // record lines sent or received
    double lineSeconds = 0;  // one line
    double tailSeconds = 0;  // after the last line: end record, silence, closing
    double seconds() const { return headSeconds + lines * lineSeconds + tailSeconds; }
};

// The phases of one command's transfer, in order.
struct ProgressPlan {
    std::vector<ProgressPhase> phases;

    // Write: with a backup, the radio is dumped first; then the link, the
    // download and the read-back with its compare.
    static ProgressPlan write(bool backup);
    // Read and Verify: the link, then the dump (compared for Verify).
    static ProgressPlan read();
    static ProgressPlan verify();

    double seconds() const;
    // The index of the phase of that name; -1 when the plan has none.
    int find(const std::string &name) const;
};

// Seconds on the steady clock: the clock of a real transfer's progress.
double steadySeconds();

// One transfer on its way through a plan. The clock gives seconds on any
// steady scale.
class TransferProgress {
  public:
    TransferProgress(ProgressPlan plan, std::function<double()> clock);

    // The transfer has begun the phase with this index (phases may be
    // skipped, never gone back to).
    void enter(int phase);
    // Of the current phase's lines, this many are done.
    void linesDone(int done);

    const ProgressPlan &plan() const { return plan_; }
    // -1 before the first phase.
    int phase() const { return phase_; }
    const std::string &phaseName() const;
    // The share of the whole transfer done, 0 to 1; it never goes back.
    double fraction() const;
    // Seconds still to go for the whole transfer, never below 0.
    double secondsLeft() const;

  private:
    // Seconds of the current phase's plan behind the current point.
    double phaseDone() const;
    // Seconds the rest of the current phase still takes.
    double phaseLeft() const;

    ProgressPlan plan_;
    std::function<double()> clock_;
    int phase_ = -1;
    int lines_ = 0;
    double phaseStart_ = 0;
    // The first report of lines in this phase and the latest one: the pace
    // between them is the pace of the rest.
    int firstLines_ = 0;
    double firstLine_ = 0;
    double lastLine_ = 0;
};

// "[#######-------]  47%  0:31 left" in `width` characters (at least 20).
std::string progressBar(double fraction, double secondsLeft, int width);
// "Write: 47% done, about 0:31 left", the line a log gets as a phase begins.
std::string phaseLine(const std::string &phase, double fraction, double secondsLeft);

// Where a transfer's progress is shown as it goes.
class ProgressView {
  public:
    virtual ~ProgressView() = default;
    // Shows the progress as it stands.
    virtual void show(const TransferProgress &progress) = 0;
    // The transfer's progress is over (for now). Safe to call more than
    // once.
    virtual void end() = 0;
};

// Draws a transfer's progress on standard error: on a terminal one line
// redrawn in place (phase, bar, percent, time left); elsewhere one line
// when each phase begins; quiet, nothing at all.
class ProgressDisplay : public ProgressView {
  public:
    enum Mode { Quiet, PhaseLines, Terminal };

    ProgressDisplay(std::ostream &err, Mode mode) : err_(err), mode_(mode) {}
    ProgressDisplay(const ProgressDisplay &) = delete;
    ProgressDisplay &operator=(const ProgressDisplay &) = delete;

    // Shows the progress as it stands; only what changed is drawn again.
    void show(const TransferProgress &progress) override;
    // Ends the redrawn line, so that later lines start on a line of their
    // own. Safe to call more than once.
    void end() override;

  private:
    std::ostream &err_;
    Mode mode_;
    int phase_ = -1;
    std::string line_;
};

// The progress of several radios at once, each told by name, on standard
// error: on a terminal one line per radio (name, phase, bar, percent, time
// left), all redrawn in place below whatever was printed before them; in a
// log a line per radio as each of its phases begins; quiet, nothing. Lines
// that go above the radios' lines (a radio's result, a failure) go through
// print, so that they never land inside the redrawn block.
class FleetDisplay {
  public:
    FleetDisplay(std::ostream &err, ProgressDisplay::Mode mode, std::vector<std::string> names);
    FleetDisplay(const FleetDisplay &) = delete;
    FleetDisplay &operator=(const FleetDisplay &) = delete;

    // Radio `radio` is in `phase`, `fraction` of it done, `secondsLeft`
    // to go. Only what changed is drawn again.
    void show(std::size_t radio, const std::string &phase, double fraction, double secondsLeft);
    // Radio `radio` has ended; its line says `text` from now on.
    void ended(std::size_t radio, const std::string &text);
    // Prints `line` (and a line end) to `os` above the radios' lines.
    void print(std::ostream &os, const std::string &line);
    // Takes the radios' lines off the terminal: what was printed stays.
    void end();

    // The widest line drawn on a terminal, within 80 columns.
    static const int Width = 79;

  private:
    struct Radio {
        std::string name;  // cut to the name column
        std::string phase;
        std::string line;  // as it stands on the terminal
    };
    std::string lineOf(const Radio &r, const std::string &rest) const;
    void draw(std::size_t radio, const std::string &line);

    std::ostream &err_;
    ProgressDisplay::Mode mode_;
    std::vector<Radio> radios_;
    std::size_t nameWidth_ = 0;
    bool drawn_ = false;  // the radios' lines are on the terminal
};

#endif

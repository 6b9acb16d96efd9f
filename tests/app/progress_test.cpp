// The progress of a transfer: the plans' times against the link's pace,
// the share done and the time left as the transfer moves on (on an
// invented clock), and what the display draws in each mode.

#include "app/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace {

const double Tick = 65536.0 / 1193182.0;
const double Char = 10.0 / 9600;

// A clock the test moves by hand.
struct Clock {
    double now = 100;
    std::function<double()> source()
    {
        return [this] { return now; };
    }
};

TEST(ProgressPlan, TimesFollowTheLinksPace)
{
    // Link set-up: timers of 18, 18 and 54 ticks; the first starts
    // anywhere in a tick (half a tick more on average), the others as a
    // tick begins (a whole tick more).
    const double link = (18.5 + 19 + 55) * Tick;
    // A dump: 204 records of 45 characters, the 18-tick silence after it,
    // the closing pause, and a few short commands.
    const double dumpLines = 204 * 45 * Char;
    const double dumpEnd = 18.5 * Tick + 18.5 * Tick;
    // A download: 205 lines, each paced by its 2-tick pause (3 periods),
    // during which its 45 characters (47 ms) go out.
    const double download = 205 * 3 * Tick;

    ProgressPlan read = ProgressPlan::read();
    ASSERT_EQ(2u, read.phases.size());
    EXPECT_EQ("Link", read.phases[0].name);
    EXPECT_EQ("Read", read.phases[1].name);
    EXPECT_EQ(204, read.phases[1].lines);
    EXPECT_NEAR(link + dumpLines + dumpEnd, read.seconds(), 0.1);
    EXPECT_NEAR(read.seconds(), ProgressPlan::verify().seconds(), 1e-9);

    ProgressPlan write = ProgressPlan::write(false);
    EXPECT_EQ(-1, write.find("Backup"));
    EXPECT_EQ(205, write.phases[static_cast<size_t>(write.find("Write"))].lines);
    EXPECT_NEAR(2 * link + download + 18.5 * Tick + dumpLines + dumpEnd, write.seconds(), 0.1);
    EXPECT_GT(write.seconds(), 55);
    EXPECT_LT(write.seconds(), 60);

    // The backup is one more whole dump, link and all.
    ProgressPlan backup = ProgressPlan::write(true);
    EXPECT_EQ(0, backup.find("Backup"));
    EXPECT_EQ(4, backup.find("Verify"));
    EXPECT_NEAR(write.seconds() + read.seconds(), backup.seconds(), 1e-9);
}

TEST(TransferProgress, MovesOnWithThePhasesAndTheLines)
{
    Clock clock;
    TransferProgress p(ProgressPlan::write(false), clock.source());
    const double total = p.plan().seconds();
    EXPECT_EQ(-1, p.phase());
    EXPECT_EQ(0.0, p.fraction());
    EXPECT_DOUBLE_EQ(total, p.secondsLeft());

    // The link set-up has no lines: it moves on with the time, but never
    // past its planned end, however long the port takes.
    p.enter(0);
    EXPECT_EQ("Link", p.phaseName());
    clock.now += 2;
    EXPECT_NEAR(2 / total, p.fraction(), 1e-9);
    EXPECT_NEAR(total - 2, p.secondsLeft(), 1e-9);
    clock.now += 60;
    const double linkShare = p.plan().phases[0].seconds() / total;
    EXPECT_NEAR(linkShare, p.fraction(), 1e-9);

    // The download, at the planned pace: each line moves the share on.
    p.enter(p.plan().find("Write"));
    const ProgressPhase &write = p.plan().phases[1];
    double last = p.fraction();
    for (int line = 1; line <= write.lines; ++line) {
        clock.now += write.lineSeconds;
        p.linesDone(line);
        EXPECT_GT(p.fraction(), last);
        last = p.fraction();
    }
    EXPECT_NEAR(linkShare + (write.headSeconds + write.seconds() - write.tailSeconds) / total,
                p.fraction(), 1e-9);

    // The compare ends the plan: all done, nothing left.
    p.enter(p.plan().find("Verify"));
    EXPECT_DOUBLE_EQ(1.0, p.fraction());
    EXPECT_DOUBLE_EQ(0.0, p.secondsLeft());
    // Phases are never gone back to.
    p.enter(0);
    EXPECT_EQ("Verify", p.phaseName());
}

TEST(TransferProgress, TimeLeftFollowsThePaceSeen)
{
    // A radio that takes twice the planned time for each dump line: after
    // a few lines the time left counts the rest at that pace.
    Clock clock;
    TransferProgress p(ProgressPlan::read(), clock.source());
    p.enter(1);
    const ProgressPhase &dump = p.plan().phases[1];
    for (int line = 1; line <= 100; ++line) {
        clock.now += 2 * dump.lineSeconds;
        p.linesDone(line);
    }
    EXPECT_NEAR(104 * 2 * dump.lineSeconds + dump.tailSeconds, p.secondsLeft(), 1e-6);

    // The planned pace while too few lines have been seen to tell.
    TransferProgress q(ProgressPlan::read(), clock.source());
    q.enter(1);
    clock.now += 5 * dump.lineSeconds;
    q.linesDone(2);
    EXPECT_NEAR(202 * dump.lineSeconds + dump.tailSeconds, q.secondsLeft(), 1e-6);
}

TEST(ProgressBar, FillsItsWidth)
{
    struct Case {
        double fraction, left;
        int width;
        const char *text;
    };
    const Case cases[] = {
        {0.0, 61.2, 40, "[---------------------]    0%  1:02 left"},
        {0.5, 31, 40, "[##########-----------]   50%  0:31 left"},
        {0.999, 0.2, 40, "[####################-]   99%  0:01 left"},
        {1.0, 0, 40, "[#####################]  100%  0:00 left"},
        {1.7, -3, 30, "[###########]  100%  0:00 left"},
    };
    for (const Case &c : cases) {
        std::string bar = progressBar(c.fraction, c.left, c.width);
        EXPECT_EQ(c.text, bar);
        EXPECT_EQ(static_cast<size_t>(c.width), bar.size());
    }
}

TEST(ProgressDisplay, EachModeDrawsItsWay)
{
    Clock clock;
    TransferProgress p(ProgressPlan::verify(), clock.source());

    // On a terminal: one line, redrawn in place when its text changes.
    std::ostringstream terminal;
    ProgressDisplay onTerminal(terminal, ProgressDisplay::Terminal);
    onTerminal.show(p);  // nothing before the first phase
    EXPECT_EQ("", terminal.str());
    p.enter(0);
    onTerminal.show(p);
    onTerminal.show(p);
    const std::string first = terminal.str();
    EXPECT_EQ(0u, first.find("\rLink      ["));
    EXPECT_NE(std::string::npos, first.find("  0%  0:"));
    EXPECT_EQ(first.size() - 3, first.find("\x1b[K"));
    p.enter(1);
    p.linesDone(204);
    onTerminal.show(p);
    onTerminal.end();
    onTerminal.end();
    const std::string all = terminal.str();
    EXPECT_EQ(2, std::count(all.begin(), all.end(), '\r'));
    EXPECT_NE(std::string::npos, all.find("\rVerify    ["));
    EXPECT_EQ(1, std::count(all.begin(), all.end(), '\n'));
    EXPECT_EQ('\n', all.back());

    // Elsewhere: a line as each phase begins, none for the lines.
    TransferProgress q(ProgressPlan::verify(), clock.source());
    std::ostringstream log;
    ProgressDisplay lines(log, ProgressDisplay::PhaseLines);
    q.enter(0);
    lines.show(q);
    lines.show(q);
    q.enter(1);
    for (int line = 1; line <= 10; ++line) {
        q.linesDone(line);
        lines.show(q);
    }
    lines.end();
    const std::string phases = log.str();
    EXPECT_EQ(0u, phases.find("Link: 0% done, about 0:"));
    EXPECT_NE(std::string::npos, phases.find("\nVerify: "));
    EXPECT_EQ(2, std::count(phases.begin(), phases.end(), '\n'));
    EXPECT_EQ(std::string::npos, phases.find('\r'));

    // Quiet: nothing at all.
    std::ostringstream none;
    ProgressDisplay quiet(none, ProgressDisplay::Quiet);
    quiet.show(q);
    quiet.end();
    EXPECT_EQ("", none.str());
}

}  // namespace

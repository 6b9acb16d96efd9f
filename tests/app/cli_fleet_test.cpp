// A fleet: the radio commands on several radios at once, each radio in a
// process of its own. The radios are the emulator's monitor in the test's
// process on the invented clock; each process the fleet makes keeps its
// own copy of them and of the clock, so every radio's run and its summary
// line come out the same however the processes are scheduled. Then the
// fleet's progress on a terminal and in a log, as its display draws it.

#include "app/cli.h"
#include "app/progress.h"
#include "cli_fixture.h"
#include "radio/radio.h"
#include "test_files.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::LineFaults;
using testsupport::MemoryRadio;

namespace {

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A summary line after its name column: what it says of the radio.
std::string told(const std::string &line, const std::string &name)
{
    if (line.compare(0, name.size(), name) != 0)
        return "(not " + name + "'s line)";
    const size_t at = line.find_first_not_of(' ', name.size());
    return at == std::string::npos ? "" : line.substr(at);
}

// Each line that starts with one of the names, by name.
std::map<std::string, std::string> byName(const std::string &text,
                                          const std::vector<std::string> &names)
{
    std::map<std::string, std::string> found;
    for (const std::string &line : linesOf(text)) {
        for (const std::string &name : names) {
            if (line.compare(0, name.size() + 1, name + " ") == 0 ||
                line.compare(0, name.size() + 1, name + "\t") == 0) {
                EXPECT_EQ(found.count(name), 0u) << line;
                found[name] = line;
            }
        }
    }
    return found;
}

sim::Faults silentRadio()
{
    sim::Faults f;
    f.silent = true;
    return f;
}

radio_map imageOf(const DataSet &d)
{
    radio_map image;
    radio::buildImage(image, d.features, d.systems, d.calls);
    return image;
}

// The seconds in a summary line ("... 75.3 s ...").
double secondsIn(const std::string &line)
{
    std::smatch m;
    return std::regex_search(line, m, std::regex("  (\\d+\\.\\d) s")) ? std::stod(m[1]) : -1;
}

class FleetTest : public CommandLineTest {
  protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ASSERT_TRUE(sampleData().save("data.dat"));
    }
    // "--port P" for each radio.
    static std::vector<std::string> portsOf(const std::vector<const MemoryRadio *> &radios)
    {
        std::vector<std::string> args;
        for (const MemoryRadio *r : radios)
            args.insert(args.end(), {"--port", r->devicePath()});
        return args;
    }
    static std::vector<std::string> with(std::vector<std::string> args,
                                         const std::vector<std::string> &more)
    {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    FakeTicks ticks;
};

TEST_F(FleetTest, FourRadiosOneSilentOneHangingUp)
{
    MemoryRadio first(ticks), silent(ticks, silentRadio()),
        hangsUp(ticks, {}, {}, LineFaults{3000, -1, false}), last(ticks);
    const std::vector<const MemoryRadio *> fleet = {&first, &silent, &hangsUp, &last};
    std::vector<std::string> names;
    names.reserve(fleet.size());
    for (const MemoryRadio *r : fleet)
        names.push_back(r->devicePath());
    const std::string &a = names[0], &s = names[1], &h = names[2], &z = names[3];

    CommandOutcome r =
        run(with({"write", "data.dat"},
                 with(portsOf(fleet), {"--log", "fleet.log", "--trace", "%p.trace"})));
    EXPECT_EQ(ExitRadio, r.code) << r.err;

    // A summary line per radio as it ended: the two good ones written and
    // verified after their backups, the failures with what happened.
    ASSERT_EQ(linesOf(r.out).size(), 4u) << r.out;
    std::map<std::string, std::string> summary = byName(r.out, names);
    const std::string secs = " +\\d+\\.\\d s  ";
    auto backup = [](const std::string &name) {
        return "backup backups/\\d{8}-\\d{6}-" + name + "\\.dat";
    };
    auto written = [&](const std::string &name) {
        return std::regex(name + " +written and verified" + secs + backup(name));
    };
    for (const std::string &good : {a, z})
        EXPECT_TRUE(std::regex_match(summary[good], written(good))) << summary[good];
    EXPECT_TRUE(std::regex_match(
        summary[s], std::regex(s + " +failed \\(exit 4\\)" + secs + s +
                               ": no answer from the radio: is it switched on, in programming "
                               "mode, and the cable seated\\? \\(waited \\d+\\.\\d s\\)")))
        << summary[s];
    EXPECT_TRUE(std::regex_match(
        summary[h], std::regex(h + " +failed \\(exit 4\\)" + secs + backup(h) + "  " + h +
                               ": the adapter was unplugged or the radio switched off during "
                               "the transfer")))
        << summary[h];
    // The times are the radios' own, on the invented clock: a write with
    // its backup takes what the protocol's pace says.
    const double plan = ProgressPlan::write(true).seconds();
    for (const std::string &good : {a, z})
        EXPECT_NEAR(secondsIn(summary[good]), plan, plan * 0.05) << summary[good];
    EXPECT_EQ(secondsIn(summary[a]), secondsIn(summary[z]));

    // Each failure also has its line on standard error, with the cure.
    const std::string err = r.err;
    EXPECT_NE(err.find("kv4720: " + s +
                       ": no answer from the radio: is it switched on, in programming mode, and "
                       "the cable seated? (waited "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("; nothing was written (--no-backup writes without a backup)\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("kv4720: " + h +
                       ": the adapter was unplugged or the radio switched off during the "
                       "transfer; the radio is not programmed; reconnect it and write again\n"),
              std::string::npos)
        << err;

    // A backup and a trace of each radio's own; none for the silent one's
    // backup, which could not be read.
    std::vector<std::string> backups;
    for (const fs::directory_entry &e : fs::directory_iterator("backups"))
        backups.push_back(e.path().filename().string());
    EXPECT_EQ(backups.size(), 3u);
    for (const std::string &name : names) {
        const size_t kept =
            std::count_if(backups.begin(), backups.end(), [&](const std::string &b) {
                return b.size() > name.size() + 4 &&
                       b.compare(b.size() - name.size() - 4, name.size(), name) == 0;
            });
        EXPECT_EQ(kept, name == s ? 0u : 1u) << name;
        const std::string trace = bytesOf(name + ".trace");
        EXPECT_NE(trace.find("kv4720 write data.dat on " + name + "\n"), std::string::npos);
        EXPECT_NE(trace.find(name == a || name == z ? "exit 0\n" : "exit 4: "), std::string::npos)
            << trace;
    }

    // The fleet log: a line per radio, with its time, its port, no USB serial
    // number, the result and the file.
    const std::vector<std::string> log = linesOf(bytesOf("fleet.log"));
    ASSERT_EQ(log.size(), 4u);
    std::map<std::string, std::string> logged;
    for (const std::string &line : log) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            line, m,
            std::regex("\\d{4}-\\d\\d-\\d\\d "
                       "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\t([^\t]+)\t-\t([^\t]+)\tdata\\.dat")))
            << line;
        logged[m[1]] = m[2];
    }
    EXPECT_EQ(logged[a], "written and verified");
    EXPECT_EQ(logged[z], "written and verified");
    EXPECT_EQ(logged[s].find("failed (exit 4): " + s + ": no answer from the radio"), 0u);
    EXPECT_EQ(logged[h].find("failed (exit 4): " + h + ": the adapter was unplugged"), 0u);

    // The fleet went on after its failures and ended with the log closed;
    // a second run appends.
    run(with({"verify", "data.dat", "--quiet"}, with(portsOf({&first}), {"--log", "fleet.log"})));
    EXPECT_EQ(linesOf(bytesOf("fleet.log")).size(), 5u);
}

TEST_F(FleetTest, ASignalStopsEachRadioBetweenTwoLines)
{
    // SIGTERM in the middle of every radio's download (each process keeps
    // the clock's plan for it): each stops cleanly and says so.
    MemoryRadio one(ticks), two(ticks);
    ticks.at(static_cast<uint16_t>(ticks.tick + 500), [] { std::raise(SIGTERM); });
    CommandOutcome r = run(with({"write", "data.dat"}, portsOf({&one, &two})));
    EXPECT_EQ(ExitRadio, r.code) << r.err;
    std::map<std::string, std::string> summary =
        byName(r.out, {one.devicePath(), two.devicePath()});
    for (const MemoryRadio *radio : {&one, &two}) {
        const std::string &name = radio->devicePath();
        EXPECT_EQ(told(summary[name], name).find("failed (exit 4)  "), 0u) << r.out;
        EXPECT_NE(summary[name].find(
                      "  stopped by SIGTERM while the radio was written; it is not programmed"),
                  std::string::npos)
            << r.out;
        // Its failure line names it.
        EXPECT_NE(
            r.err.find("kv4720: " + name + ": stopped by SIGTERM while the radio was written"),
            std::string::npos)
            << r.err;
    }
    // This process's own handling of the signal is as it was.
    EXPECT_EQ(SIG_DFL, std::signal(SIGTERM, SIG_DFL));
}

TEST_F(FleetTest, ARadioWhoseProcessDiesIsAFailureOfItsOwn)
{
    // Both processes are killed in the middle of the download: each is
    // told, with what state the radio may be in.
    MemoryRadio one(ticks), two(ticks);
    ticks.at(static_cast<uint16_t>(ticks.tick + 500), [] { std::raise(SIGKILL); });
    CommandOutcome r = run(with({"write", "data.dat", "--no-backup"}, portsOf({&one, &two})));
    EXPECT_EQ(ExitRadio, r.code) << r.err;
    for (const MemoryRadio *radio : {&one, &two}) {
        const std::string &name = radio->devicePath();
        EXPECT_EQ(told(byName(r.out, {name})[name], name),
                  "failed (exit 4)  0.0 s  its run ended without a word (signal 9)")
            << r.out;
        EXPECT_NE(r.err.find("kv4720: " + name +
                             ": its run ended without a word (signal 9); the radio may be partly "
                             "written; check it with kv4720 verify\n"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(FleetTest, ReadIntoFilesOfTheirOwnThenVerifyEach)
{
    DataSet other = sampleData();
    other.systems[4].base = 7;
    MemoryRadio holdsData(ticks, {}, radioMemory(sampleData()));
    MemoryRadio holdsOther(ticks, {}, radioMemory(other));
    const std::string d = holdsData.devicePath(), o = holdsOther.devicePath();
    fs::create_directory("radios");

    // On a terminal: every radio's line drawn and taken off again at the end.
    CommandOutcome r =
        run(with({"read", "-o", "radios/%p.dat"}, portsOf({&holdsData, &holdsOther})), true);
    EXPECT_EQ(ExitDone, r.code) << r.err;
    std::map<std::string, std::string> summary = byName(r.out, {d, o});
    auto readInto = [](const std::string &name) { return "read into radios/" + name + ".dat  "; };
    for (const std::string &name : {d, o})
        EXPECT_EQ(told(summary[name], name).find(readInto(name)), 0u) << r.out;
    DataSet back;
    ASSERT_TRUE(back.load("radios/" + o + ".dat"));
    DataSet expected;
    radio::takeApart(imageOf(other), expected.features, expected.systems, expected.calls);
    EXPECT_TRUE(back == expected);
    EXPECT_NE(r.err.find("\x1b[K\n"), std::string::npos);
    EXPECT_EQ(r.err.size() - r.err.rfind("\x1b[2A\r\x1b[J"), std::string("\x1b[2A\r\x1b[J").size())
        << "the radios' lines are taken off at the end";

    // Verify tells each radio's difference on its own.
    CommandOutcome v = run(with({"verify", "data.dat"}, portsOf({&holdsData, &holdsOther})));
    EXPECT_EQ(ExitDifference, v.code) << v.err;
    summary = byName(v.out, {d, o});
    EXPECT_EQ(told(summary[d], d).find("verified, no difference  "), 0u) << v.out;
    EXPECT_TRUE(std::regex_search(
        summary[o], std::regex("failed \\(exit 1\\)  .* the radio differs from data\\.dat at radio "
                               "address 0x[0-9A-F]{4}")))
        << v.out;
    // Not on a terminal, each radio's phases are lines of their own.
    EXPECT_NE(v.err.find(d + ": Link: 0% done, about 0:17 left\n"), std::string::npos) << v.err;
}

TEST_F(FleetTest, PortsFromAPattern)
{
    // Ports that match a shell pattern: here names in the scratch folder
    // that are also the radios' own.
    MemoryRadio one(ticks), two(ticks);
    writeBytes(one.devicePath(), "");
    writeBytes(two.devicePath(), "");
    CommandOutcome r = run({"verify", "data.dat", "--ports-from-glob", "memory-radio:*"});
    EXPECT_EQ(ExitDifference, r.code) << r.err;  // both hold a radio never programmed
    EXPECT_EQ(byName(r.out, {one.devicePath(), two.devicePath()}).size(), 2u) << r.out;

    expectFailure(run({"verify", "data.dat", "--ports-from-glob", "nothing-here-*"}), ExitPort,
                  "no port matches nothing-here-*");
}

TEST_F(FleetTest, WhatAFleetRefusesBeforeAnyPort)
{
    MemoryRadio one(ticks), two(ticks);
    const std::string &p = one.devicePath(), &q = two.devicePath();
    fs::create_directories("a");
    fs::create_directories("b");
    writeBytes("a/radio", "");
    writeBytes("b/radio", "");
    writeBytes("short.dat", "short");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string what;
    };
    const std::vector<Case> cases = {
        {{"write", "data.dat", "--port", p, "--port", p}, ExitUsage, p + " is given twice"},
        {{"verify", "data.dat", "--port", "a/radio", "--port", "b/radio"},
         ExitUsage,
         "a/radio and b/radio have the same name"},
        {{"verify", "data.dat", "--port", p, "--port", q, "--trace", "one.trace"},
         ExitUsage,
         "cannot share the trace one.trace"},
        {{"read", "-o", "same.dat", "--port", p, "--port", q},
         ExitUsage,
         "cannot share the file same.dat"},
        {{"read", "x.dat", "-o", "y.dat", "--port", p},
         ExitUsage,
         "read takes the file to make once"},
        {{"read", "--port", p}, ExitUsage, "read needs the name of the data file to make"},
        {{"write", "short.dat", "--port", p, "--port", q}, ExitUsage, "cannot read short.dat"},
        {{"verify", "data.dat", "--port", p, "--port", q, "--log", "missing/fleet.log"},
         ExitUsage,
         "cannot append to the fleet log missing/fleet.log"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CommandOutcome r = run(c.args);
        expectFailure(r, c.code, c.what);
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    }
    EXPECT_TRUE(one.received().empty());
    EXPECT_TRUE(two.received().empty());
}

TEST_F(FleetTest, OnePortIsTheCommandAsItWasWithALogLine)
{
    MemoryRadio radio(ticks, {}, radioMemory(sampleData()));
    CommandOutcome r =
        run({"verify", "data.dat", "--port", radio.devicePath(), "--log", "fleet.log", "--quiet"});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    EXPECT_EQ("", r.out + r.err);
    // It ran here, not in a process of its own: the radio heard it.
    EXPECT_FALSE(radio.received().empty());
    const std::vector<std::string> log = linesOf(bytesOf("fleet.log"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("\t" + radio.devicePath() + "\t-\tverified, no difference\tdata.dat"),
              std::string::npos)
        << log[0];
}

TEST(FleetDisplay, ALinePerRadioRedrawnInPlaceBelowWhatIsPrinted)
{
    std::ostringstream err, out;
    FleetDisplay display(err, ProgressDisplay::Terminal,
                         {"ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3D4-if00-port0-and-more"});
    display.show(0, "Link", 0, 17);
    // The first change draws every radio's line; a long name keeps its end.
    const std::string first = "ttyUSB0" + std::string(30, ' ') + "  Link      [" +
                              std::string(11, '-') + "]    0%  0:17 left";
    const std::string second = "..._UART_A1B2C3D4-if00-port0-and-more";
    EXPECT_EQ(err.str(), first + "\x1b[K\n" + second + "\x1b[K\n");
    EXPECT_LE(first.size(), size_t(FleetDisplay::Width));
    err.str("");
    // A change to one radio redraws its line alone, in place.
    display.show(1, "Write", 0.5, 30);
    const std::string half =
        second + "  Write     [" + std::string(5, '#') + std::string(6, '-') + "]   50%  0:30 left";
    EXPECT_EQ(err.str(), "\x1b[1A\r" + half + "\x1b[K\x1b[1B\r");
    err.str("");
    display.show(1, "Write", 0.5, 30);
    EXPECT_EQ(err.str(), "");
    // A line printed goes above the radios' lines, which follow it again.
    display.ended(0, "written and verified");
    err.str("");
    display.print(out, "ttyUSB0  written and verified  75.3 s");
    EXPECT_EQ(out.str(), "ttyUSB0  written and verified  75.3 s\n");
    EXPECT_EQ(err.str(), "\x1b[2A\r\x1b[J" + std::string("ttyUSB0") + std::string(32, ' ') +
                             "written and verified\x1b[K\n" + half + "\x1b[K\n");
    err.str("");
    display.end();
    EXPECT_EQ(err.str(), "\x1b[2A\r\x1b[J");
    err.str("");
    display.end();
    EXPECT_EQ(err.str(), "");
}

TEST(FleetDisplay, InALogALinePerPhaseAndQuietNothing)
{
    std::ostringstream log, quiet, out;
    FleetDisplay lines(log, ProgressDisplay::PhaseLines, {"ttyUSB0", "ttyUSB1"});
    FleetDisplay none(quiet, ProgressDisplay::Quiet, {"ttyUSB0", "ttyUSB1"});
    for (FleetDisplay *d : {&lines, &none}) {
        d->show(0, "Backup", 0, 75);
        d->show(1, "Backup", 0, 75);
        d->show(0, "Backup", 0.1, 70);
        d->show(0, "Write", 0.4, 45.2);
        d->ended(0, "written and verified");
        d->print(out, "summary");
        d->end();
    }
    EXPECT_EQ(log.str(), "ttyUSB0: Backup: 0% done, about 1:15 left\n"
                         "ttyUSB1: Backup: 0% done, about 1:15 left\n"
                         "ttyUSB0: Write: 40% done, about 0:46 left\n");
    EXPECT_EQ(quiet.str(), "");
    EXPECT_EQ(out.str(), "summary\nsummary\n");
}

}  // namespace

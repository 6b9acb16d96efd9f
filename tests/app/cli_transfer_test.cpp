// The radio commands against the emulator's monitor in this process (a
// MemoryRadio on the invented clock): write, verify and read in a round
// trip with the backup holding the radio's previous contents; each fault
// ending in its exit code and line; a signal stopping each phase with the
// radio's state told. Standard output stays empty throughout.

#include "app/cli.h"
#include "cli_fixture.h"
#include "radio/radio.h"
#include "test_files.h"
#include "tests/link/images.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::LineFaults;
using testsupport::MemoryRadio;

namespace {

radio_map imageOf(const DataSet &d)
{
    radio_map image;
    radio::buildImage(image, d.features, d.systems, d.calls);
    return image;
}

// A data set as it comes back from a radio that holds it.
DataSet asReadBack(const DataSet &d)
{
    DataSet back;
    radio::takeApart(imageOf(d), back.features, back.systems, back.calls);
    return back;
}

class TransferCommandTest : public CommandLineTest {
  protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ASSERT_TRUE(sampleData().save("data.dat"));
    }
    // The one file in backups/.
    fs::path backupFile()
    {
        std::vector<fs::path> found;
        if (fs::is_directory("backups"))
            for (const fs::directory_entry &e : fs::directory_iterator("backups"))
                found.push_back(e.path());
        return found.size() == 1 ? found.front() : fs::path();
    }

    FakeTicks ticks;
};

TEST_F(TransferCommandTest, WriteVerifyReadRoundTrip)
{
    // The radio holds an older programming: system 3 and call 1 otherwise.
    DataSet previous = sampleData();
    previous.systems[2].base = 5;
    previous.calls[0].txId = 99;
    MemoryRadio radio(ticks, {}, testimages::radioBytes(imageOf(previous)));

    CommandOutcome w = run({"write", "data.dat", "--port", radio.devicePath()});
    EXPECT_EQ(ExitDone, w.code) << w.err;
    EXPECT_EQ("", w.out);
    EXPECT_EQ(testimages::radioBytes(imageOf(sampleData())), radio.memory());
    // The backup holds what the radio held before, named after the time
    // and the device.
    const fs::path backup = backupFile();
    ASSERT_FALSE(backup.empty());
    EXPECT_TRUE(std::regex_match(backup.filename().string(),
                                 std::regex("\\d{8}-\\d{6}-" + radio.devicePath() + "\\.dat")))
        << backup;
    DataSet kept;
    ASSERT_TRUE(kept.load(backup));
    EXPECT_TRUE(kept == asReadBack(previous));
    EXPECT_TRUE(fs::exists("write.hex"));

    CommandOutcome v = run({"verify", "data.dat", "--port", radio.devicePath()});
    EXPECT_EQ(ExitDone, v.code) << v.err;
    EXPECT_EQ("", v.out);

    CommandOutcome r = run({"read", "back.dat", "--port", radio.devicePath()});
    EXPECT_EQ(ExitDone, r.code) << r.err;
    EXPECT_EQ("", r.out);
    DataSet back;
    ASSERT_TRUE(back.load("back.dat"));
    EXPECT_TRUE(back == asReadBack(sampleData()));

    // Restoring is writing the backup.
    CommandOutcome restore =
        run({"write", backup.string(), "--no-backup", "--port", radio.devicePath()});
    EXPECT_EQ(ExitDone, restore.code) << restore.err;
    EXPECT_EQ(testimages::radioBytes(imageOf(previous)), radio.memory());
}

TEST_F(TransferCommandTest, ProgressOnATerminalAndInALog)
{
    MemoryRadio radio(ticks);
    // On a terminal: one line redrawn in place, through every phase.
    CommandOutcome t = run({"write", "data.dat", "--port", radio.devicePath()}, true);
    EXPECT_EQ(ExitDone, t.code) << t.err;
    for (const char *phase :
         {"\rBackup    [", "\rLink      [", "\rWrite     [", "\rRead back [", "\rVerify    [###"})
        EXPECT_NE(std::string::npos, t.err.find(phase)) << phase;
    EXPECT_NE(std::string::npos, t.err.find("100%  0:00 left\x1b[K\n"));
    EXPECT_EQ(1, std::count(t.err.begin(), t.err.end(), '\n'));
    // In a log: one line per phase. Quiet: nothing.
    CommandOutcome l = run({"verify", "data.dat", "--port", radio.devicePath()});
    EXPECT_EQ("Link: 0% done, about 0:17 left\n", l.err.substr(0, l.err.find('\n') + 1));
    EXPECT_EQ(2, std::count(l.err.begin(), l.err.end(), '\n')) << l.err;
    CommandOutcome q = run({"verify", "data.dat", "--port", radio.devicePath(), "--quiet"});
    EXPECT_EQ(ExitDone, q.code);
    EXPECT_EQ("", q.err + q.out);
}

// A radio or line fault, the command it meets, and how that ends.
struct FaultCase {
    const char *name;
    sim::Faults faults;
    LineFaults line;
    long changedOffset;  // a byte of the radio's memory unlike the data file's; -1 none
    std::vector<std::string> args;
    int code;
    std::string what;  // in the failure line
    bool written;      // the download was sent
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class TransferFaults : public TransferCommandTest,
                       public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TransferFaults, EndInTheirExitCodeAndLine)
{
    const FaultCase &c = GetParam();
    std::vector<uint8_t> memory = testimages::radioBytes(imageOf(sampleData()));
    if (c.changedOffset >= 0)
        memory[static_cast<size_t>(c.changedOffset - 0x1000)] ^= 0x40;
    MemoryRadio radio(ticks, c.faults, memory, c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--port", radio.devicePath()});
    CommandOutcome r = run(args);
    expectFailure(r, c.code, c.what);
    bool sent = false;
    for (const std::string &line : radio.received())
        sent = sent || line == "*HEX";
    EXPECT_EQ(c.written, sent);
    EXPECT_FALSE(fs::exists("new.dat"));
}

sim::Faults fault(void (*set)(sim::Faults &))
{
    sim::Faults f;
    set(f);
    return f;
}

const std::vector<std::string> Write = {"write", "data.dat"};
const std::vector<std::string> WriteNoBackup = {"write", "data.dat", "--no-backup"};
const std::vector<std::string> Verify = {"verify", "data.dat"};
const std::vector<std::string> Read = {"read", "new.dat"};

INSTANTIATE_TEST_SUITE_P(
    Faults, TransferFaults,
    ::testing::Values(
        FaultCase{"VerifyDifference",
                  {},
                  {},
                  0x10C2,
                  Verify,
                  ExitDifference,
                  "the radio differs from data.dat at radio address 0x10C2: it holds 0x",
                  false},
        FaultCase{"VerifySilent",
                  fault([](sim::Faults &f) { f.silent = true; }),
                  {},
                  -1,
                  Verify,
                  ExitRadio,
                  "no answer from the radio",
                  false},
        FaultCase{"VerifyBadChecksum",
                  fault([](sim::Faults &f) { f.badChecksumAt = 0x1010; }),
                  {},
                  -1,
                  Verify,
                  ExitRadio,
                  "bad data from the radio while it was read (Checksum error.)",
                  false},
        FaultCase{"ReadCutDump",
                  fault([](sim::Faults &f) { f.cutAfter = 100; }),
                  {},
                  -1,
                  Read,
                  ExitRadio,
                  "bad data from the radio while it was read",
                  false},
        FaultCase{"BackupBadChecksum",
                  fault([](sim::Faults &f) { f.badChecksumAt = 0x1C40; }),
                  {},
                  -1,
                  Write,
                  ExitRadio,
                  "nothing was written",
                  false},
        FaultCase{"WriteNoStore",
                  fault([](sim::Faults &f) { f.noStore = true; }),
                  {},
                  0x1000,
                  WriteNoBackup,
                  ExitNotConfirmed,
                  "the read-back differs from what was written at radio address 0x1000",
                  true},
        FaultCase{"WriteHangUp",
                  {},
                  LineFaults{3000, -1, false},
                  -1,
                  WriteNoBackup,
                  ExitRadio,
                  "the adapter was unplugged or the radio switched off during the transfer; the "
                  "radio is not programmed",
                  true}),
    [](const ::testing::TestParamInfo<FaultCase> &p) { return std::string(p.param.name); });

// SIGTERM or SIGINT at a tick of the transfer, and what the command then
// says of the radio.
enum Download { None, Partial, Whole };
struct StopCase {
    const char *name;
    std::vector<std::string> args;
    uint16_t tick;
    int signal;
    std::string what;
    Download download;  // what the radio got of the download
};

void PrintTo(const StopCase &c, std::ostream *os) { *os << c.name; }

class StoppedTransfers : public TransferCommandTest,
                         public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedTransfers, SayWhatTheRadioHolds)
{
    const StopCase &c = GetParam();
    MemoryRadio radio(ticks);
    const std::vector<uint8_t> before = radio.memory();
    const int signal = c.signal;
    ticks.at(static_cast<uint16_t>(ticks.tick + c.tick), [signal] { std::raise(signal); });
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--port", radio.devicePath()});
    CommandOutcome r = run(args);
    expectFailure(r, ExitRadio, c.what);
    bool sent = false, ended = false;
    size_t records = 0;
    for (const std::string &line : radio.received()) {
        sent = sent || line == "*HEX";
        ended = ended || line == ":00000001FF";
        if (line.compare(0, 3, ":10") == 0) {
            EXPECT_EQ(43u, line.size()) << line;  // stopped between two lines
            ++records;
        }
    }
    // Stopped at once: about a line every 3 ticks from the download's
    // start (tick 390 after the backup) up to the signal.
    if (c.download == Partial) {
        EXPECT_GT(records, 25u);
        EXPECT_LT(records, 45u);
    }
    EXPECT_EQ(c.download != None, sent);
    // A download stopped in the middle sends no end record.
    EXPECT_EQ(c.download == Whole, ended);
    if (c.download == None) {
        EXPECT_EQ(before, radio.memory());
    }
    // Signals are the program's own again.
    EXPECT_EQ(SIG_DFL, std::signal(SIGTERM, SIG_DFL));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StoppedTransfers,
    ::testing::Values(
        StopCase{"DuringTheBackup", Write, 150, SIGTERM,
                 "stopped by SIGTERM during the backup; the radio is unchanged", None},
        StopCase{"AfterTheBackup", Write, 300, SIGTERM,
                 "stopped by SIGTERM before anything was written; the radio is unchanged", None},
        StopCase{"DuringTheDownload", Write, 500, SIGINT,
                 "stopped by SIGINT while the radio was written; it is not programmed", Partial},
        StopCase{"DuringTheReadBack", WriteNoBackup, 850, SIGTERM,
                 "stopped by SIGTERM while the radio was read back; it was written but not "
                 "checked; run 'kv4720 verify data.dat'",
                 Whole},
        StopCase{"DuringARead", Read, 150, SIGTERM,
                 "stopped by SIGTERM while the radio was read; it is unchanged", None}),
    [](const ::testing::TestParamInfo<StopCase> &p) { return std::string(p.param.name); });

}  // namespace

// The port failures of the radio operations, as the connection doctor
// names them, on the invented clock: a line that hangs up (a real
// pseudo-terminal whose far end goes, and the emulator's line dying in the
// middle of a download), a port that cannot be opened, a radio that never
// answers; each error text told with the cause known so far; and the
// wake-up check.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "radio/radio.h"
#include "serial/portdef.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/memory_radio.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recording_console.h"
#include "tests/support/scratch_folder.h"

namespace {

using testsupport::LineFaults;
using testsupport::MemoryRadio;

// What an operation tells of its failure: each error text with the outcome
// known when it came, and how often the line was seen to hang up.
class Told : public radio::Observer {
  public:
    void error(const char *text, const radio::Result &sofar) override
    {
        errors.emplace_back(text, sofar.outcome);
    }
    void hungUp() override { ++hangUps; }

    std::vector<std::pair<std::string, radio::Outcome>> errors;
    int hangUps = 0;
};

class RadioDoctor : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.ok() && inScratch.ok());
        ::setenv("KV4720_COM1", "/nonexistent/com1", 1);
    }
    void TearDown() override { port1.close(); }

    // The doctor's line for a result.
    static std::string said(const radio::Port &port, const radio::Result &r)
    {
        platform::PortDiagnosis d;
        return radio::diagnose(port, r, d) ? d.line() : "(no port failure)";
    }

    FakeTicks ticks;
    testsupport::RecordingConsole screen;
    Told told;
    testsupport::ScratchFolder scratch{"kv4720-doctor"};
    testsupport::WorkingFolder inScratch{scratch.path()};
};

TEST_F(RadioDoctor, ALineThatHangsUpIsTheCauseWhateverFollows)
{
    // A terminal whose far end goes while the link waits for the dump's
    // echo: the serial layer sees the hang-up, the link tells it once.
    PtyPair pty(3);
    ASSERT_TRUE(pty.ok());
    ticks.at(uint16_t(ticks.tick + 100), [&pty] { pty.hangUp(); });
    const radio::Port port = radio::Port::path(pty.slave);
    radio_map image;
    const radio::Result r = radio::verifyImage(port, image, &told);
    EXPECT_EQ(r.outcome, radio::Outcome::HungUp);
    EXPECT_EQ(r.phase, radio::Phase::Verify);
    EXPECT_EQ(told.hangUps, 1);
    EXPECT_EQ(said(port, r), pty.slave +
                                 ": the adapter was unplugged or the radio switched off during "
                                 "the transfer; the radio is unchanged; reconnect it and verify "
                                 "again");

    // The emulator's line dies in the middle of a download: the rest of it
    // goes nowhere, the read-back finds the device gone, and the error text
    // of the read-back already knows why.
    MemoryRadio radio(ticks, {}, {}, LineFaults{3000, -1, false});
    told = Told();
    const radio::Port line = radio::Port::path(radio.devicePath());
    const radio::Result w = radio::writeImage(line, image, &told);
    EXPECT_TRUE(radio.hungUp());
    EXPECT_EQ(w.outcome, radio::Outcome::HungUp);
    EXPECT_EQ(w.phase, radio::Phase::ReadBack);
    EXPECT_EQ(w.osError, ENOENT);
    EXPECT_EQ(told.hangUps, 1);
    EXPECT_EQ(told.errors, (std::vector<std::pair<std::string, radio::Outcome>>{
                               {"Error of load(,1)", radio::Outcome::HungUp}}));
    EXPECT_EQ(said(line, w), radio.devicePath() +
                                 ": the adapter was unplugged or the radio switched off during "
                                 "the transfer; the radio is not programmed; reconnect it and "
                                 "write again");
}

TEST_F(RadioDoctor, EachErrorTextComesWithTheCauseSoFar)
{
    struct Case {
        const char *what;
        sim::Faults faults;
        bool busy;
        std::vector<std::pair<std::string, radio::Outcome>> errors;
        radio::Outcome outcome;
        std::string cause;
    };
    sim::Faults silent;
    silent.silent = true;
    sim::Faults noStore;
    noStore.noStore = true;
    const Case cases[] = {
        {"held",
         {},
         true,
         {{"Error of writeData()", radio::Outcome::PortUnavailable}},
         radio::Outcome::PortUnavailable,
         "held by another program"},
        {"silent",
         silent,
         false,
         {{"Error of load(,1)", radio::Outcome::NoAnswer}},
         radio::Outcome::NoAnswer,
         "no answer from the radio: is it switched on, in programming mode, and the cable "
         "seated? (waited "},
        // No port failure: nothing for the doctor.
        {"no store",
         noStore,
         false,
         {{"Data compare error.", radio::Outcome::NotConfirmed},
          {"Error of load(,1)", radio::Outcome::NotConfirmed}},
         radio::Outcome::NotConfirmed,
         "(no port failure)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRadio radio(ticks, c.faults);
        radio.setBusy(c.busy);
        told = Told();
        const radio::Port port = radio::Port::path(radio.devicePath());
        // Unlike what the radio holds, so that a radio that stores nothing
        // shows.
        radio_map image;
        reinterpret_cast<uint8_t *>(&image)[0] ^= 0x40;
        const radio::Result r = radio::writeImage(port, image, &told);
        EXPECT_EQ(told.errors, c.errors);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_NE(said(port, r).find(c.cause), std::string::npos) << said(port, r);
        port1.close();
    }
}

TEST_F(RadioDoctor, ANoAnswerSaysHowLongTheRadioWasWaitedFor)
{
    sim::Faults silent;
    silent.silent = true;
    MemoryRadio radio(ticks, silent);
    const radio::Port port = radio::Port::path(radio.devicePath());
    radio_map image;
    const unsigned before = ticks.elapsed;
    const radio::Result r = radio::readImage(port, image);
    EXPECT_EQ(r.outcome, radio::Outcome::NoAnswer);
    // The whole link, on the invented clock: from its start to its close.
    const double seconds = (ticks.elapsed - before) * 65536.0 / 1193182.0;
    EXPECT_NEAR(r.linkSeconds, seconds, 0.1);
    EXPECT_GT(r.linkSeconds, 10.0);
    char waited[32];
    std::snprintf(waited, sizeof waited, "(waited %.1f s)", r.linkSeconds);
    EXPECT_NE(said(port, r).find(waited), std::string::npos) << said(port, r);
}

TEST_F(RadioDoctor, TheCheckWakesTheRadioOnceAndChangesNothing)
{
    MemoryRadio radio(ticks);
    const std::vector<uint8_t> before = radio.memory();
    const radio::Port port = radio::Port::path(radio.devicePath());
    const radio::Result r = radio::checkRadio(port, &told);
    EXPECT_EQ(r.outcome, radio::Outcome::Done);
    EXPECT_GT(r.bytesReceived, 0u);
    EXPECT_EQ(radio.received(), (std::vector<std::string>{"", "@ASCII"}));
    EXPECT_EQ(radio.memory(), before);

    sim::Faults silent;
    silent.silent = true;
    MemoryRadio quiet(ticks, silent);
    const radio::Result q = radio::checkRadio(radio::Port::path(quiet.devicePath()));
    EXPECT_EQ(q.outcome, radio::Outcome::NoAnswer);
    EXPECT_EQ(q.phase, radio::Phase::Check);

    const radio::Result m = radio::checkRadio(radio::Port::path("/nonexistent/ttyUSB7"));
    EXPECT_EQ(m.outcome, radio::Outcome::PortUnavailable);
    EXPECT_EQ(m.osError, ENOENT);
    EXPECT_EQ(said(radio::Port::path("/nonexistent/ttyUSB7"), m)
                  .find("/nonexistent/ttyUSB7: no "
                        "such device; "),
              0u);
}

}  // namespace

#ifndef TESTS_SUPPORT_MEMORY_RADIO_H
#define TESTS_SUPPORT_MEMORY_RADIO_H

// A radio on the invented clock, inside the test's process: the emulator's
// monitor behind a serial line of 9600 baud, reached through the device a
// port opens. While a MemoryRadio lives, opening its device path (or the
// COM port useAsCom named) gives the port this line instead of a tty, so a
// whole transfer runs in milliseconds and every time-out is counted in
// ticks of the FakeTicks it was given.
//
// The line is paced on that clock in both directions: what the port writes
// leaves at 960 characters a second (outputQueued counts what has not yet
// gone, so tx_count() falls to 0 as on a line) and reaches the monitor a
// character at a time; the monitor's answer comes back at the same rate,
// with the pauses its faults ask for. Radio faults are the emulator's
// (sim::Faults); faults of the line itself are LineFaults.
//
// Several radios may live at once, each with its own device path (a fleet
// of radios on COM1 to COM4, say). The radio outlives each open and close
// of its device, as the emulator does; only one port may hold it at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/monitor.h"
#include "tests/support/fake_ticks.h"
#include "tests/support/sim_radio.h"

namespace testsupport {

// Faults of the line between the port and the radio.
struct LineFaults {
    long hangUpAfterHeard = -1;  // the line dies once the radio has heard this many bytes
    long hangUpAfterSent = -1;   // or once the radio has sent this many
    bool echo = false;           // every byte sent also comes straight back (a line
                                 // that echoes), ahead of the radio's own echo
};

class MemoryRadio {
  public:
    // With `memory` empty the radio starts as never programmed.
    explicit MemoryRadio(FakeTicks &clock, const sim::Faults &faults = {},
                         const std::vector<uint8_t> &memory = {}, const LineFaults &line = {});
    MemoryRadio(const MemoryRadio &) = delete;
    MemoryRadio &operator=(const MemoryRadio &) = delete;
    ~MemoryRadio();

    // The path that stands for this radio's line ("memory-radio:1", ...).
    const std::string &devicePath() const;
    // Makes COM port n of this process mean this radio.
    void useAsCom(int n) const;
    // While set, another program holds the device: opening it fails with
    // EBUSY.
    void setBusy(bool busy);

    std::vector<uint8_t> memory() const;
    // The monitor's events with the invented time of each (ns since the
    // clock was made): lines received ("RX *HEX"), stores, "END", and
    // "HANGUP" when the line died.
    std::vector<LogLine> log() const;
    // The texts of the log's "RX" lines, in order.
    std::vector<std::string> received() const;
    // After a hang-up the line is dead and the device gone: reads give
    // nothing, writes are swallowed and every later open fails (ENOENT).
    bool hungUp() const;

    struct Line;

  private:
    std::shared_ptr<Line> line;
};

}  // namespace testsupport

#endif

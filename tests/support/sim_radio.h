#ifndef TESTS_SUPPORT_SIM_RADIO_H
#define TESTS_SUPPORT_SIM_RADIO_H

// A kv4720-sim run for a test: started in its own scratch folder with its
// own terminal link, stopped when the object goes. Tests point a COM port
// at it, talk to it and then look at its memory file and its log.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace testsupport {

// One line of the emulator's log: its time stamp (CLOCK_MONOTONIC, ns) and
// its text ("RX *HEX", "SET 2007 FF", ...), control bytes shown as \xNN.
struct LogLine {
    uint64_t ns;
    std::string text;
};

// The texts of a log's "RX" lines, in order.
std::vector<std::string> receivedLines(const std::vector<LogLine> &log);
// The "RX" lines of a log's first download: from the one after "*HEX" to
// the end record.
std::vector<LogLine> downloadLines(const std::vector<LogLine> &log);

class SimRadio {
  public:
    // Starts the emulator with `options` (its fault switches). With
    // `memory` non-empty the radio starts with those bytes. Waits until the
    // terminal link exists; ok() tells whether that worked.
    explicit SimRadio(const std::vector<std::string> &options = {},
                      const std::vector<uint8_t> &memory = {});
    SimRadio(const SimRadio &) = delete;
    SimRadio &operator=(const SimRadio &) = delete;
    ~SimRadio();

    bool ok() const { return started; }
    // Makes COM port n of this process mean this radio.
    void useAsCom(int n) const;
    // Stops the emulator (its files stay until the object goes). Returns
    // its exit status.
    int stop();
    // Waits up to `seconds` for the emulator to end by itself.
    bool waitExit(double seconds);

    const std::string &folder() const { return scratch.path(); }
    const std::string &linkPath() const { return link; }
    std::vector<uint8_t> memory() const;
    std::vector<LogLine> log() const;
    // The texts of the log's "RX" lines, in order.
    std::vector<std::string> received() const;

  private:
    ScratchFolder scratch;  // goes last, after the emulator has stopped
    std::string link, memoryFile, logFile;
    int pid = -1;
    int status = -1;
    bool started = false;
};

// The emulator's memory before any programming (radio offsets 0x1000 to
// 0x1CBF, the image checksum last).
std::vector<uint8_t> defaultRadioMemory();

}  // namespace testsupport

#endif

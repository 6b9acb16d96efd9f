#ifndef SIM_MONITOR_H
#define SIM_MONITOR_H

// The radio's command monitor as the emulator plays it: bytes in, bytes
// out, over the radio's programming memory. It knows nothing of ports or
// clocks: a slow radio's pauses are marked in its reply, and PacedMonitor
// puts the reply on a 9600-baud line. The program around them keeps the
// files.
//
// It echoes every byte it receives. Lines end with a line feed (a carriage
// return before it is dropped). Commands:
//   "*DMP", then a range line "SSSSS,EEEEE,NN": the extended segment record
//       for segment 0x2000, one data record per NN bytes of the range, the
//       end record;
//   "*HEX", then records: data records are stored (a record whose checksum
//       does not add up is refused) until the end record;
//   "*SET": "ADRS = ", an address line (an offset in the segment at
//       0x20000), then "-> " and a value line, stored at the address (and
//       the next, for further values) until "."; every store is reported,
//       and one inside the memory changes it;
//   "*RST" and anything else: only echoed.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// The memory the monitor holds: radio offsets 0x1000 to 0x1CBF of the
// segment at 0x20000, that is absolute addresses 0x21000 to 0x21CBF.
const uint32_t MemoryBase = 0x21000;
const uint32_t MemorySize = 0xCC0;

// The image of a radio that has never been programmed: 50 default blocks,
// the default features and the image checksum in the last byte.
std::vector<uint8_t> defaultMemory();

// Faults to play, as a misbehaving radio would.
struct Faults {
    bool silent = false;          // no radio attached: nothing answered, nothing stored
    bool garbage = false;         // a radio at another speed: each byte answered by junk,
                                  // nothing understood or stored
    bool lowerCase = false;       // hex letters of dumped records in lower case
    bool noisePrompts = false;    // junk, with a false start, before each prompt
    bool noiseDump = false;       // junk, with a false start, before the dump
    bool noStore = false;         // answers as usual but keeps nothing sent to it
    bool blankFirstLine = false;  // a blank line before the dump's first data record
    long badChecksumAt = -1;      // dumped record at this offset: wrong checksum
    long badDataAt = -1;          // dumped record at this offset: first byte wrong, checksum of the
                                  // right one
    long cutAfter = -1;           // dump stops after this many data records
    long answerDelayMs = 0;       // each line's answer (the echo of its line feed and all that
                                  // follows) comes this much late
    long pauseAfter = -1;         // the dump falls silent after this many data records...
    long pauseMs = 0;             // ...for this long
};

// What the monitor sends back, in order, with the pauses of a slow radio.
struct Reply {
    struct Pause {
        size_t at;  // the byte at this offset, and all after it, go out...
        long ms;    // ...this much later
    };
    std::string bytes;
    std::vector<Pause> pauses;

    void pause(long ms)
    {
        if (ms > 0)
            pauses.push_back({bytes.size(), ms});
    }
};

class Monitor {
  public:
    Monitor(std::vector<uint8_t> &memory, const Faults &faults);

    // Takes one received byte and appends the answer to `out`.
    void receive(uint8_t c, Reply &out);

    // Told of every line received and every store, refusal and end of a
    // download, as one line of text ("RX *HEX", "SET 2007 FF", ...).
    std::function<void(const std::string &)> onEvent;
    // Set when a download has changed the memory (cleared by the owner).
    bool memoryChanged = false;

  private:
    enum State { Idle, Hex, DumpRange, SetAddress, SetValue };

    void line(const std::string &text, Reply &out);
    void command(const std::string &text, Reply &out);
    void storeRecord(const std::string &text);
    void dump(const std::string &range, Reply &out);
    void prompt(const char *text, Reply &out);
    void event(const std::string &text);
    void store(uint32_t absolute, uint8_t value);

    std::vector<uint8_t> &mem;
    Faults faults;
    State state = Idle;
    std::string pending;
    uint32_t segmentBase = 0;
    uint32_t setAddress = 0;
};

// The time of one character on the line: start bit, 8 data bits, stop bit
// at 9600 baud.
const uint64_t CharNs = 10ull * 1000000000ull / 9600;

// The monitor behind its serial line: what it hears at a moment it answers
// from then on, one character after the other at 9600 baud, with the
// pauses its reply asks for. Times are nanoseconds of any one clock.
class PacedMonitor {
  public:
    PacedMonitor(std::vector<uint8_t> &memory, const Faults &faults);

    // Takes a byte that reached the radio whole at `ns`.
    void receive(uint8_t c, uint64_t ns);
    // Moves onto `out` every byte of the answer that is whole on the line
    // by `ns`.
    void takeSent(uint64_t ns, std::string &out);
    // When the next byte of the answer is whole on the line; NothingDue
    // when no answer is waiting.
    uint64_t nextDue() const { return queue.empty() ? NothingDue : queue.front().first; }
    static constexpr uint64_t NothingDue = UINT64_MAX;

    Monitor monitor;

  private:
    std::deque<std::pair<uint64_t, char>> queue;  // each byte with when it is whole
    uint64_t lineFree = 0;                        // when the line is free for the next character
};

// Builds one Intel HEX record: type, 16-bit address and data, upper case,
// with its checksum; no line end.
std::string hexRecord(uint8_t type, uint16_t address, const uint8_t *data, size_t count);

}  // namespace sim

#endif

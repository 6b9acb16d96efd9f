#ifndef SIM_MONITOR_H
#define SIM_MONITOR_H

// The radio's command monitor as the emulator plays it: bytes in, bytes
// out, over the radio's programming memory. It knows nothing of ports or
// time; the program around it paces what it sends and keeps the files.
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
#include <functional>
#include <string>
#include <vector>

namespace sim {

// The memory the monitor holds: radio offsets 0x1000 to 0x1CBF of the
// segment at 0x20000, that is absolute addresses 0x21000 to 0x21CBF.
const uint32_t MemoryBase = 0x21000;
const uint32_t MemorySize = 0xCC0;

// The image of a radio that has never been programmed: 50 default blocks,
// the default features and the image checksum in the last byte.
std::vector<uint8_t> defaultMemory();

// Faults to play, as a misbehaving radio or line would.
struct Faults {
    bool silent = false;        // no radio attached: nothing answered, nothing stored
    bool lowerCase = false;     // hex letters of dumped records in lower case
    bool noisePrompts = false;  // junk, with a false start, before each prompt
    bool noiseDump = false;     // junk, with a false start, before the dump
    long badChecksumAt = -1;    // dumped record at this offset: wrong checksum
    long badDataAt =
        -1;  // dumped record at this offset: first byte wrong, checksum of the right one
    long cutAfter = -1;  // dump stops after this many data records
};

class Monitor {
  public:
    Monitor(std::vector<uint8_t> &memory, const Faults &faults);

    // Takes one received byte and appends the answer to `out`.
    void receive(uint8_t c, std::string &out);

    // Told of every line received and every store, refusal and end of a
    // download, as one line of text ("RX *HEX", "SET 2007 FF", ...).
    std::function<void(const std::string &)> onEvent;
    // Set when a download has changed the memory (cleared by the owner).
    bool memoryChanged = false;

  private:
    enum State { Idle, Hex, DumpRange, SetAddress, SetValue };

    void line(const std::string &text, std::string &out);
    void command(const std::string &text, std::string &out);
    void storeRecord(const std::string &text);
    void dump(const std::string &range, std::string &out);
    void prompt(const char *text, std::string &out);
    void event(const std::string &text);

    std::vector<uint8_t> &mem;
    Faults faults;
    State state = Idle;
    std::string pending;
    uint32_t segmentBase = 0;
    uint32_t setAddress = 0;
};

// Builds one Intel HEX record: type, 16-bit address and data, upper case,
// with its checksum; no line end.
std::string hexRecord(uint8_t type, uint16_t address, const uint8_t *data, size_t count);

}  // namespace sim

#endif

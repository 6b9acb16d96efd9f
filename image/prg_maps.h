#ifndef IMAGE_PRG_MAPS_H
#define IMAGE_PRG_MAPS_H

// The radio's programming memory, byte for byte: a radio_map of 3263 bytes,
// 50 systemMap blocks of 64 bytes (system i in bytes 0 to 43, call i in
// bytes 44 to 63) followed by the 63 bytes of radio_features. The image lies
// at radio offset 0x1000 of segment 0x2000; the byte after the features,
// radio offset 0x1CBF, is the image checksum, which is computed when the
// image is sent and is no member of the image.
//
// Packed bytes keep their values least significant bit first; they are
// plain bytes with accessors, so the image is the same on every host.
// Bits not named by an accessor are filler and stay 0.
//
// The conversions from the records cut values to the bits the image has;
// those back to the records (in records/prg_data.h, built here) replace
// values outside the records' ranges by 0.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "link/hex_records.h"  // the records, and decode()
#include "records/prg_data.h"

// One byte holding several small values.
struct packedByte {
    std::uint8_t value;

    unsigned bits(int first, int count) const { return (value >> first) & ((1u << count) - 1); }
    void setBits(int first, int count, unsigned bitsValue)
    {
        unsigned mask = ((1u << count) - 1) << first;
        value = std::uint8_t((value & ~mask) | ((bitsValue << first) & mask));
    }
};

// P1E: base repeater in bits 0 to 4, area in bit 7.
struct baseByte : packedByte {
    unsigned baseRepeaterNo() const { return bits(0, 5); }
    void baseRepeaterNo(unsigned v) { setBits(0, 5, v); }
    unsigned area() const { return bits(7, 1); }
    void area(unsigned v) { setBits(7, 1, v); }
};

// P1F: dispatch time-out code in bits 0 to 1, RIC time-out code in 2 to 3.
struct timeoutByte : packedByte {
    unsigned dispatchTot() const { return bits(0, 2); }
    void dispatchTot(unsigned v) { setBits(0, 2, v); }
    unsigned ricTot() const { return bits(2, 2); }
    void ricTot(unsigned v) { setBits(2, 2, v); }
};

// P2C: the call's type and options.
struct callOptionByte : packedByte {
    unsigned ric() const { return bits(0, 1); }
    void ric(unsigned v) { setBits(0, 1, v); }
    unsigned emergencyTone() const { return bits(1, 1); }
    void emergencyTone(unsigned v) { setBits(1, 1, v); }
    unsigned queing() const { return bits(2, 1); }
    void queing(unsigned v) { setBits(2, 1, v); }
    unsigned compander() const { return bits(5, 1); }
    void compander(unsigned v) { setBits(5, 1, v); }
};

// P2D: the call's system number; 0xFF = no call in the block.
struct callSystemByte {
    std::uint8_t system_number;
};

// P00: drop-out delay code in bits 0 to 2.
struct delayByte : packedByte {
    unsigned delay() const { return bits(0, 3); }
    void delay(unsigned v) { setBits(0, 3, v); }
};

// P01: adaptive scan queue size in bits 0 to 3.
struct scanQueueByte : packedByte {
    unsigned adaptiveScanQueueSize() const { return bits(0, 4); }
    void adaptiveScanQueueSize(unsigned v) { setBits(0, 4, v); }
};

// P02: connect tone in bit 0.
struct connectByte : packedByte {
    unsigned connect() const { return bits(0, 1); }
    void connect(unsigned v) { setBits(0, 1, v); }
};

// P03: test mode in bit 0.
struct testModeByte : packedByte {
    unsigned testMode() const { return bits(0, 1); }
    void testMode(unsigned v) { setBits(0, 1, v); }
};

// One 64-byte block: one trunked system and one call.
class systemMap {
  public:
    std::uint8_t ch_data_a[20];  // low 8 bits of channel i + 1
    std::uint8_t ch_data_b[10];  // flag nibbles, channel 2k high, 2k + 1 low
    baseByte P1E;
    timeoutByte P1F;
    std::uint8_t tx_inhibit[2];     // first and last bound; 0, 0 = none
    std::uint8_t preferredScan[4];  // system numbers; 0 = empty
    std::uint8_t P26_to_P2B[6];     // reserved, 0
    callOptionByte P2C;
    callSystemByte P2D;
    std::uint8_t tx_id;  // 0xFF = none
    std::uint8_t rx_id;  // 0xFF = none
    char call_name[16];  // two lines of 8, space padded

    systemMap();
    systemMap(const systemMap &other);
    explicit systemMap(const systemData &record);
    explicit systemMap(const callData &record);
    void init();

    // Copies every named field; reserved bytes and filler bits end 0.
    systemMap &operator=(const systemMap &other);
    // Resets the whole block, call part included, then fills the system part.
    systemMap &operator=(const systemData &record);
    // Fills the call part only, and only for a call with a system number
    // and a receive ID.
    systemMap &operator=(const callData &record);
};

// The radio-wide settings.
class radio_features {
  public:
    delayByte P00;
    scanQueueByte P01;
    connectByte P02;
    testModeByte P03;
    std::uint8_t OperatorLockInfo[4];  // always 0
    std::uint8_t P09_to_3f[55];        // reserved, 0

    radio_features();
    explicit radio_features(const featureData &record);
    void init();
};

// The whole image, as it is sent to and read from the radio.
class radio_map {
  public:
    systemMap system[SystemCount];
    radio_features features;

    // Writes the image to the radio on serial port comNo, then reads it
    // back and compares. 0 only if the radio then holds the image.
    int program(int comNo);
    // Reads the image from the radio; with compare non-zero it compares
    // with the image instead of overwriting it. 0 on success; on a failed
    // read the image may be partly overwritten.
    int load(int comNo, int compare);
    int verify(int comNo);
    // A diagnostic dump of the features in hexadecimal. Leaves the stream
    // in hexadecimal mode with the fill character '0'.
    std::ostream &display(std::ostream &os);
};

static_assert(sizeof(systemMap) == 64, "a system block is 64 bytes");
static_assert(offsetof(systemMap, ch_data_b) == 20, "");
static_assert(offsetof(systemMap, P1E) == 0x1E, "");
static_assert(offsetof(systemMap, P1F) == 0x1F, "");
static_assert(offsetof(systemMap, tx_inhibit) == 0x20, "");
static_assert(offsetof(systemMap, preferredScan) == 0x22, "");
static_assert(offsetof(systemMap, P26_to_P2B) == 0x26, "");
static_assert(offsetof(systemMap, P2C) == 0x2C, "");
static_assert(offsetof(systemMap, P2D) == 0x2D, "");
static_assert(offsetof(systemMap, tx_id) == 0x2E, "");
static_assert(offsetof(systemMap, rx_id) == 0x2F, "");
static_assert(offsetof(systemMap, call_name) == 0x30, "");
static_assert(sizeof(radio_features) == 63, "the features are 63 bytes");
static_assert(offsetof(radio_features, P01) == 1, "");
static_assert(offsetof(radio_features, P02) == 2, "");
static_assert(offsetof(radio_features, P03) == 3, "");
static_assert(offsetof(radio_features, OperatorLockInfo) == 4, "");
static_assert(offsetof(radio_features, P09_to_3f) == 8, "");
static_assert(sizeof(radio_map) == hexrec::ImageBytes, "the image is 3263 bytes");
static_assert(offsetof(radio_map, features) == 3200, "the features follow the 50 blocks");

// Parses data records from `is` into `anAry`, one record of 16 bytes for
// each address from `start` while below `end`; radio offset 0x1CBF (the
// image checksum) takes no place in `anAry`. With `compare` non-zero every
// byte is compared with what `anAry` holds before it is stored. Each
// failure is reported where it is found (image/report.h), the first
// difference with its address and both bytes. 0 on success, 1 on failure.
int toBin(char *anAry, int start, int end, std::istream &is, int compare);

// Parses a whole dump from the radio into `image`: the 200 records of the
// system blocks, then the 4 of the features, as toBin does with each part.
// 0 on success, 1 on failure.
int parseDump(radio_map &image, std::istream &is, int compare);

#endif

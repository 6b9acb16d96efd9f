#ifndef RECORDS_PRG_DATA_H
#define RECORDS_PRG_DATA_H

// The programming records of one radio: one featureData, 50 systemData and
// 50 callData. They are plain classes with public data; every class puts
// its fields to their defaults in init(), which the constructors call.
//
// Each class declares its fields once, in fields() (see field_list.h):
// defaults, copies, comparisons and the data file form follow from that
// list, and so do the editors' data records.
//
// write() and read() move a record to and from a data file, field by field,
// little-endian, exactly as wide as the fields (88, 158 and 34 bytes);
// reading checks no value. print() writes the record's part of the printed
// report. The conversions from and to the radio's memory image are members
// here but are built with the image (image/prg_maps.cpp).

#include <cstdint>
#include <iosfwd>

class fieldList;
class radio_features;
class systemMap;

// Number of system records and of call records in a data set.
const int SystemCount = 50;
const int CallCount = 50;

// Radio-wide features.
class featureData {
  public:
    char comments[80];           // NUL-terminated, up to 79 characters
    std::uint16_t dropOutDelay;  // code 0 to 7 (1 to 30 seconds)
    std::uint16_t features;      // bit 0 Test Mode, bit 1 Connect Tone
    std::int32_t asqs;           // adaptive scan queue size, 0 to 15
    char OperatorLockInfo[4];    // reserved: only init() touches it

    featureData();
    featureData(const featureData &other);
    explicit featureData(const radio_features &image);
    void init();

    // Copies every field but OperatorLockInfo.
    featureData &operator=(const featureData &other);
    // Takes the record back from the image; the comments line ends empty.
    featureData &operator=(const radio_features &image);
    // Compares every field but OperatorLockInfo.
    bool operator!=(const featureData &other) const;
    bool operator==(const featureData &other) const;

    std::ostream &write(std::ostream &os) const;
    std::istream &read(std::istream &is);
    std::ostream &print(std::ostream &os) const;

    // comments, dropOutDelay, features, asqs, OperatorLockInfo.
    static const fieldList &fields();

    // Bytes of one record in a data file.
    static const int FileSize = 88;
};

// One LTR trunked system; system number n is element n - 1.
class systemData {
  public:
    // One repeater of the system.
    struct channel {
        std::int32_t fccId;     // FCC channel 1 to 760; 0 = not used
        std::uint16_t ricFlag;  // non-zero = a RIC (phone) repeater

        // fccId, ricFlag.
        static const fieldList &fields();
    };

    std::int32_t area;              // area bit, 0 or 1
    std::int32_t base;              // base repeater 1 to 20; 0 = not in use
    std::uint16_t options;          // bit 0 = "-12.5 kHz Offset"
    channel channels[20];           // element i is repeater i + 1
    std::int32_t inhibit[2];        // transmit inhibit range, 0 = not set
    std::uint16_t ricTOT;           // RIC time-out code 0 to 3
    std::uint16_t dispatchTOT;      // dispatch time-out code 0 to 3
    std::int32_t preferredScan[4];  // system numbers 1 to 50, 0 = empty

    systemData();
    systemData(const systemData &other);
    void init();

    systemData &operator=(const systemData &other);
    // Takes the system part of an image block back; a block whose base
    // repeater is 0 or above 20 gives a record not in use.
    systemData &operator=(const systemMap &block);
    // Compares every field but the preferred scan list.
    bool operator!=(const systemData &other) const;
    bool operator==(const systemData &other) const;

    std::ostream &write(std::ostream &os) const;
    std::istream &read(std::istream &is);
    // Prints nothing for a system not in use (base 0).
    std::ostream &print(std::ostream &os, int systemNumber) const;

    // area, base, options, channels, inhibit, ricTOT, dispatchTOT,
    // preferredScan.
    static const fieldList &fields();

    static const int FileSize = 158;
};

// One call; call number n is element n - 1.
class callData {
  public:
    char cellLine1[9];          // first name line, up to 8 characters
    char cellLine2[9];          // second name line
    std::uint16_t systemType;   // 0 = Dispatch, 1 = RIC
    std::int32_t systemNumber;  // system 1 to 50; 0 = call not in use
    std::int32_t txId;          // 0 to 250, 0 = none
    std::int32_t rxId;          // 0 to 250, 0 = none
    std::uint16_t options;      // bit 0 Emergency Tone, 1 Queing, 2 Compander

    callData();
    callData(const callData &other);
    explicit callData(const systemMap &block);
    void init();

    // Copies the name lines as strings of at most 8 characters.
    callData &operator=(const callData &other);
    // Takes the call part of an image block back.
    callData &operator=(const systemMap &block);
    bool operator!=(const callData &other) const;
    bool operator==(const callData &other) const;

    std::ostream &write(std::ostream &os) const;
    std::istream &read(std::istream &is);
    // Prints nothing for a call not in use (system number 0).
    std::ostream &print(std::ostream &os, int index) const;

    // cellLine1, cellLine2, systemType, systemNumber, txId, rxId, options.
    static const fieldList &fields();

    static const int FileSize = 34;
};

// The data file form: the same as write().
std::ostream &operator<<(std::ostream &os, const featureData &record);
std::ostream &operator<<(std::ostream &os, const systemData &record);
std::ostream &operator<<(std::ostream &os, const callData &record);

#endif

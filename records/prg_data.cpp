#include "records/prg_data.h"

#include <cstddef>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

// ---- Data file fields -------------------------------------------------------

// Writes an unsigned value as `width` little-endian bytes.
void putLE(std::ostream &os, std::uint32_t value, int width)
{
    char bytes[4];
    for (int i = 0; i < width; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    os.write(bytes, width);
}

// Reads `width` little-endian bytes over `value`. A file that ends inside
// the field replaces only the bytes it holds; the rest keep the old value.
std::uint32_t getLE(std::istream &is, std::uint32_t value, int width)
{
    char bytes[4];
    is.read(bytes, width);
    std::streamsize got = is.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
        std::uint32_t mask = std::uint32_t(0xFF) << (8 * i);
        value = (value & ~mask) | (std::uint32_t(std::uint8_t(bytes[i])) << (8 * i));
    }
    return value;
}

void put(std::ostream &os, std::uint16_t value) { putLE(os, value, 2); }
void put(std::ostream &os, std::int32_t value) { putLE(os, std::uint32_t(value), 4); }
void put(std::ostream &os, const char *text, int width) { os.write(text, width); }

void get(std::istream &is, std::uint16_t &value) { value = std::uint16_t(getLE(is, value, 2)); }
void get(std::istream &is, std::int32_t &value)
{
    value = std::int32_t(getLE(is, std::uint32_t(value), 4));
}

// Reads a character array; a short file fills only its first bytes.
void get(std::istream &is, char *text, int width)
{
    char bytes[80];
    is.read(bytes, width);
    std::memcpy(text, bytes, std::size_t(is.gcount()));
}

// ---- Printed report ---------------------------------------------------------

const char *const dropOutTexts[] = {"1 second",   "2 seconds",  "4 seconds",  "8 seconds",
                                    "12 seconds", "16 seconds", "20 seconds", "30 seconds"};
const char *const ricTimeoutTexts[] = {"15 minutes", "30 minutes", "60 minutes", "None"};
const char *const dispatchTimeoutTexts[] = {"30 seconds", "1 minute", "2 minutes", "3 minutes"};
const char *const systemTypeTexts[] = {"Dispatch", "RIC"};

// The text of `code` in a table; a code the table has no text for (only a
// damaged or foreign data file holds one) gives no text at all.
template <std::size_t N> const char *tableText(const char *const (&table)[N], unsigned code)
{
    return code < N ? table[code] : "";
}

// A character array up to its terminator, never beyond the array.
std::string fieldText(const char *text, std::size_t width)
{
    return std::string(text, strnlen(text, width));
}

void padRight(std::ostream &os, const std::string &text, std::size_t width)
{
    os << text;
    if (text.size() < width)
        os << std::string(width - text.size(), ' ');
}

void padLeft(std::ostream &os, const std::string &text, std::size_t width)
{
    if (text.size() < width)
        os << std::string(width - text.size(), ' ');
    os << text;
}

// Puts a name line to its defaults: all spaces, a NUL in byte 0.
template <std::size_t N> void clearText(char (&text)[N])
{
    std::memset(text, ' ', N);
    text[0] = '\0';
}

// Copies a string of at most `width` bytes; the bytes after the source's
// terminator become NUL. Source and target may be the same array.
void copyText(char *target, const char *source, std::size_t width)
{
    std::size_t length = strnlen(source, width);
    std::memmove(target, source, length);
    std::memset(target + length, 0, width - length);
}

}  // namespace

// ---- featureData ------------------------------------------------------------

featureData::featureData() { init(); }

featureData::featureData(const featureData &other)
{
    init();
    *this = other;
}

void featureData::init()
{
    clearText(comments);
    dropOutDelay = 2;
    features = 4;
    asqs = 4;
    std::memset(OperatorLockInfo, 0, sizeof OperatorLockInfo);
}

featureData &featureData::operator=(const featureData &other)
{
    if (this == &other)
        return *this;
    copyText(comments, other.comments, sizeof comments);
    dropOutDelay = other.dropOutDelay;
    features = other.features;
    asqs = other.asqs;
    return *this;
}

bool featureData::operator!=(const featureData &other) const
{
    return std::strncmp(comments, other.comments, sizeof comments) != 0 ||
           dropOutDelay != other.dropOutDelay || features != other.features || asqs != other.asqs;
}

bool featureData::operator==(const featureData &other) const { return !(*this != other); }

std::ostream &featureData::write(std::ostream &os) const
{
    put(os, comments, sizeof comments);
    put(os, dropOutDelay);
    put(os, features);
    put(os, asqs);
    return os;
}

std::istream &featureData::read(std::istream &is)
{
    get(is, comments, sizeof comments);
    get(is, dropOutDelay);
    get(is, features);
    get(is, asqs);
    return is;
}

std::ostream &featureData::print(std::ostream &os) const
{
    os << "Radio Features\n\n";
    os << "Comments:  " << fieldText(comments, sizeof comments) << '\n';
    os << "Drop Out Delay:  " << tableText(dropOutTexts, dropOutDelay) << '\n';
    os << "Adaptive Scan Queue Size:  " << std::to_string(asqs) << '\n';
    os << "Features: ";
    if (features & 1)
        os << "Test Mode ";
    if (features & 2)
        os << "Connect Tone ";
    os << '\n';
    return os;
}

// ---- systemData -------------------------------------------------------------

systemData::systemData() { init(); }

systemData::systemData(const systemData &other)
{
    init();
    *this = other;
}

void systemData::init()
{
    area = 0;
    base = 0;
    options = 0;
    for (channel &c : channels) {
        c.fccId = 0;
        c.ricFlag = 0;
    }
    inhibit[0] = inhibit[1] = 0;
    ricTOT = 0;
    dispatchTOT = 3;
    for (std::int32_t &entry : preferredScan)
        entry = 0;
}

systemData &systemData::operator=(const systemData &other)
{
    if (this == &other)
        return *this;
    area = other.area;
    base = other.base;
    options = other.options;
    for (int i = 0; i < 20; ++i)
        channels[i] = other.channels[i];
    inhibit[0] = other.inhibit[0];
    inhibit[1] = other.inhibit[1];
    ricTOT = other.ricTOT;
    dispatchTOT = other.dispatchTOT;
    for (int j = 0; j < 4; ++j)
        preferredScan[j] = other.preferredScan[j];
    return *this;
}

bool systemData::operator!=(const systemData &other) const
{
    for (int i = 0; i < 20; ++i)
        if (channels[i].fccId != other.channels[i].fccId ||
            channels[i].ricFlag != other.channels[i].ricFlag)
            return true;
    return area != other.area || base != other.base || inhibit[0] != other.inhibit[0] ||
           inhibit[1] != other.inhibit[1] || ricTOT != other.ricTOT ||
           dispatchTOT != other.dispatchTOT || options != other.options;
}

bool systemData::operator==(const systemData &other) const { return !(*this != other); }

std::ostream &systemData::write(std::ostream &os) const
{
    put(os, area);
    put(os, base);
    put(os, options);
    for (const channel &c : channels) {
        put(os, c.fccId);
        put(os, c.ricFlag);
    }
    put(os, inhibit[0]);
    put(os, inhibit[1]);
    put(os, ricTOT);
    put(os, dispatchTOT);
    for (std::int32_t entry : preferredScan)
        put(os, entry);
    return os;
}

std::istream &systemData::read(std::istream &is)
{
    get(is, area);
    get(is, base);
    get(is, options);
    for (channel &c : channels) {
        get(is, c.fccId);
        get(is, c.ricFlag);
    }
    get(is, inhibit[0]);
    get(is, inhibit[1]);
    get(is, ricTOT);
    get(is, dispatchTOT);
    for (std::int32_t &entry : preferredScan)
        get(is, entry);
    return is;
}

std::ostream &systemData::print(std::ostream &os, int systemNumber) const
{
    if (base == 0)
        return os;
    os << "\n\n";
    os << "System " << std::to_string(systemNumber) << "  Area:  " << std::to_string(area)
       << "   Base:  " << std::to_string(base) << '\n';
    os << "RIC Timeout Time:  " << tableText(ricTimeoutTexts, ricTOT)
       << "   Dispatch Timeout Time:  " << tableText(dispatchTimeoutTexts, dispatchTOT) << '\n';
    if (options != 0) {
        os << "Options:";
        if (options & 1)
            os << "  -12.5 kHz Offset";
        if (options & 2)
            os << "  ";
        os << '\n';
    }
    if (inhibit[0] != 0)
        os << "Transmit Inhibit:  " << std::to_string(inhibit[0]) << " - "
           << std::to_string(inhibit[1]) << "   \n";
    // Summed wide so that entries from a damaged file cannot overflow.
    std::int64_t scanSum = 0;
    for (std::int32_t entry : preferredScan)
        scanSum += entry;
    if (scanSum != 0) {
        os << "Preferred Scan List:";
        for (std::int32_t entry : preferredScan)
            if (entry != 0)
                os << "  " << std::to_string(entry);
        os << '\n';
    }
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            int k = row + 1 + 5 * column;
            const channel &c = channels[k - 1];
            padLeft(os, std::to_string(k), 2);
            os << ". ";
            if (c.fccId != 0) {
                padLeft(os, std::to_string(c.fccId), 3);
                os << (c.ricFlag != 0 ? " RIC   " : "       ");
            } else {
                os << "          ";
            }
        }
        os << '\n';
    }
    return os;
}

// ---- callData ---------------------------------------------------------------

callData::callData() { init(); }

callData::callData(const callData &other)
{
    init();
    *this = other;
}

void callData::init()
{
    clearText(cellLine1);
    clearText(cellLine2);
    systemType = 0;
    systemNumber = 0;
    txId = 0;
    rxId = 0;
    options = 0;
}

callData &callData::operator=(const callData &other)
{
    if (this == &other)
        return *this;
    copyText(cellLine1, other.cellLine1, sizeof cellLine1);
    cellLine1[8] = '\0';
    copyText(cellLine2, other.cellLine2, sizeof cellLine2);
    cellLine2[8] = '\0';
    systemType = other.systemType;
    systemNumber = other.systemNumber;
    txId = other.txId;
    rxId = other.rxId;
    options = other.options;
    return *this;
}

bool callData::operator!=(const callData &other) const
{
    return std::strncmp(cellLine1, other.cellLine1, sizeof cellLine1) != 0 ||
           std::strncmp(cellLine2, other.cellLine2, sizeof cellLine2) != 0 ||
           systemType != other.systemType || systemNumber != other.systemNumber ||
           txId != other.txId || rxId != other.rxId || options != other.options;
}

bool callData::operator==(const callData &other) const { return !(*this != other); }

std::ostream &callData::write(std::ostream &os) const
{
    put(os, cellLine1, sizeof cellLine1);
    put(os, cellLine2, sizeof cellLine2);
    put(os, systemType);
    put(os, systemNumber);
    put(os, txId);
    put(os, rxId);
    put(os, options);
    return os;
}

std::istream &callData::read(std::istream &is)
{
    get(is, cellLine1, sizeof cellLine1);
    get(is, cellLine2, sizeof cellLine2);
    get(is, systemType);
    get(is, systemNumber);
    get(is, txId);
    get(is, rxId);
    get(is, options);
    return is;
}

std::ostream &callData::print(std::ostream &os, int index) const
{
    if (systemNumber == 0)
        return os;
    os << "\n\n";
    os << "Call ";
    padLeft(os, std::to_string(index), 2);
    os << ": [";
    padRight(os, fieldText(cellLine1, sizeof cellLine1), 8);
    os << "]  System #: " << std::to_string(systemNumber) << "  Tx ID: " << std::to_string(txId)
       << "  Rx ID: " << std::to_string(rxId) << '\n';
    os << "         [";
    padRight(os, fieldText(cellLine2, sizeof cellLine2), 8);
    os << "]  \n";
    os << "System Type:  " << tableText(systemTypeTexts, systemType) << '\n';
    os << "Options: ";
    if (options & 1)
        os << "Emergency Tone ";
    if (options & 2)
        os << "Queing ";
    if (options & 4)
        os << "Compander ";
    os << '\n';
    return os;
}

// ---- Data file insertion ----------------------------------------------------

std::ostream &operator<<(std::ostream &os, const featureData &record) { return record.write(os); }
std::ostream &operator<<(std::ostream &os, const systemData &record) { return record.write(os); }
std::ostream &operator<<(std::ostream &os, const callData &record) { return record.write(os); }

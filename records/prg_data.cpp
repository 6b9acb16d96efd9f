/*
 * Ties three record classes to constant field tables and runs their defaults, copies, comparisons
 * and data file form through them, while the printed report is written out by hand for each class.
 * Constructors set the defaults first, and the copy constructors then assign over them. The tables
 * of names serve both the field lists and the report, so a changed text shows up in both. A new
 * member needs a table line at its place in the file order, and code in print() if the report is
 * to show it.
 */
#include "records/prg_data.h"

#include "records/field_list.h"

#include <cstddef>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

// ---- Names of codes and bits ------------------------------------------------

// The report's texts of the codes, code 0 first.
constexpr const char *dropOutTexts[] = {"1 second",   "2 seconds",  "4 seconds",  "8 seconds",
                                        "12 seconds", "16 seconds", "20 seconds", "30 seconds"};
// The position is the stored code, so reordering the texts changes what existing files mean. The
// four entries match the range 0 to 3 given in the system list.
constexpr const char *ricTimeoutTexts[] = {"15 minutes", "30 minutes", "60 minutes", "None"};
constexpr const char *dispatchTimeoutTexts[] = {"30 seconds", "1 minute", "2 minutes", "3 minutes"};
constexpr const char *systemTypeTexts[] = {"Dispatch", "RIC"};

// The names of the bits that mean something, bit 0 first. Bit 2 of the
// features (set in the defaults) has no name but is kept like every bit.
constexpr const char *featureBits[] = {"Test Mode", "Connect Tone"};
constexpr const char *systemOptionBits[] = {"-12.5 kHz Offset"};
constexpr const char *callOptionBits[] = {"Emergency Tone", "Queing", "Compander"};

// ---- The field lists --------------------------------------------------------

constexpr fieldInfo featureFieldInfo[] = {
    textField<&featureData::comments>("comments", 79).copiesUpTo(80),
    numberField<&featureData::dropOutDelay>("dropOutDelay", 0, 7, 2).named(dropOutTexts),
    numberField<&featureData::features>("features", 0, 0xFFFF, 4).bits(featureBits),
    numberField<&featureData::asqs>("asqs", 0, 15, 4),
    reservedField<&featureData::OperatorLockInfo>("OperatorLockInfo"),
};

constexpr fieldInfo channelFieldInfo[] = {
    numberField<&systemData::channel::fccId>("fccId", 0, 760),
    numberField<&systemData::channel::ricFlag>("ricFlag", 0, 1),
};
// Must come before systemFieldInfo, whose channels line keeps this object's address. The list
// itself only points at channelFieldInfo, so both need static storage.
constexpr fieldList channelFieldList(channelFieldInfo);

// The order and the member types fix the file layout: 4 + 4 + 2 + 20 * (4 + 2) + 2 * 4 + 2 + 2 + 4
// * 4 = 158 bytes, which is systemData::FileSize. Moving or retyping a line makes older data files
// unreadable.
constexpr fieldInfo systemFieldInfo[] = {
    numberField<&systemData::area>("area", 0, 1),
    numberField<&systemData::base>("base", 0, 20),
    numberField<&systemData::options>("options", 0, 0xFFFF).bits(systemOptionBits),
    groupField<&systemData::channels>("channels", channelFieldList),
    numberField<&systemData::inhibit>("inhibit", 0, 250),
    numberField<&systemData::ricTOT>("ricTOT", 0, 3).named(ricTimeoutTexts),
    numberField<&systemData::dispatchTOT>("dispatchTOT", 0, 3, 3).named(dispatchTimeoutTexts),
    numberField<&systemData::preferredScan>("preferredScan", 0, 50).notCompared(),
};

// The name lines take 9 bytes each in the file, terminator included: 9 + 9 + 2 + 4 + 4 + 4 + 2 =
// 34, which is callData::FileSize.
constexpr fieldInfo callFieldInfo[] = {
    textField<&callData::cellLine1>("cellLine1", 8),
    textField<&callData::cellLine2>("cellLine2", 8),
    numberField<&callData::systemType>("systemType", 0, 1).named(systemTypeTexts),
    numberField<&callData::systemNumber>("systemNumber", 0, 50),
    numberField<&callData::txId>("txId", 0, 250),
    numberField<&callData::rxId>("rxId", 0, 250),
    numberField<&callData::options>("options", 0, 0xFFFF).bits(callOptionBits),
};

// Being constexpr, the three lists are ready before any constructor runs, so records with static
// storage can use them. This one stores 80 + 2 + 2 + 4 = 88 bytes; the reserved field adds none.
constexpr fieldList featureFieldList(featureFieldInfo);
constexpr fieldList systemFieldList(systemFieldInfo);
constexpr fieldList callFieldList(callFieldInfo);

// ---- Printed report ---------------------------------------------------------

// The text of `code` in a table; a code the table has no text for (only a
// damaged or foreign data file holds one) gives no text at all.
template <std::size_t N> const char *tableText(const char *const (&table)[N], unsigned code)
{
    return code < N ? table[code] : "";
}

// The names of the set bits, each followed by a space.
template <std::size_t N>
void printBits(std::ostream &os, const char *const (&names)[N], unsigned bits)
{
    // Bits from N upwards are not looked at. Features 6 has bits 1 and 2 set and prints only
    // "Connect Tone ".
    for (std::size_t bit = 0; bit < N; ++bit)
        if (bits & (1u << bit))
            os << names[bit] << ' ';
}

// A character array up to its terminator, never beyond the array.
std::string fieldText(const char *text, std::size_t width)
{
    // strnlen() stops at width, because read() can fill the array with bytes that hold no NUL.
    return std::string(text, strnlen(text, width));
}

// Pads only; a text longer than width is printed whole and pushes the rest of the line to the
// right.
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

}  // namespace

// ---- featureData ------------------------------------------------------------

featureData::featureData() { init(); }

featureData::featureData(const featureData &other)
{
    // Needed before the assignment: the copy skips OperatorLockInfo, which would otherwise stay
    // uninitialised.
    init();
    *this = other;
}

void featureData::init() { featureFieldList.init(this); }

featureData &featureData::operator=(const featureData &other)
{
    if (this != &other)
        featureFieldList.copy(this, &other);
    return *this;
}

bool featureData::operator!=(const featureData &other) const
{
    return featureFieldList.differ(this, &other, fieldSet::compared);
}

bool featureData::operator==(const featureData &other) const { return !(*this != other); }

std::ostream &featureData::write(std::ostream &os) const
{
    // These are raw bytes, so the stream should be in binary mode; a Windows text stream would put
    // a carriage return before each byte of value 10.
    featureFieldList.write(os, this);
    return os;
}

std::istream &featureData::read(std::istream &is)
{
    featureFieldList.read(is, this);
    return is;
}

const fieldList &featureData::fields() { return featureFieldList; }

// Numbers go through std::to_string() so that the stream's base and digit grouping settings do not
// alter the report.
std::ostream &featureData::print(std::ostream &os) const
{
    os << "Radio Features\n\n";
    os << "Comments:  " << fieldText(comments, sizeof comments) << '\n';
    os << "Drop Out Delay:  " << tableText(dropOutTexts, dropOutDelay) << '\n';
    os << "Adaptive Scan Queue Size:  " << std::to_string(asqs) << '\n';
    os << "Features: ";
    printBits(os, featureBits, features);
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

// Only dispatchTOT starts at a value other than 0: code 3, "3 minutes". Base starts at 0, so a
// fresh record counts as not in use.
void systemData::init() { systemFieldList.init(this); }

systemData &systemData::operator=(const systemData &other)
{
    if (this != &other)
        systemFieldList.copy(this, &other);
    return *this;
}

// Equal does not mean identical: two records that differ only in preferredScan compare equal,
// though copies and the data file carry that list.
bool systemData::operator!=(const systemData &other) const
{
    return systemFieldList.differ(this, &other, fieldSet::compared);
}

bool systemData::operator==(const systemData &other) const { return !(*this != other); }

std::ostream &systemData::write(std::ostream &os) const
{
    systemFieldList.write(os, this);
    return os;
}

std::istream &systemData::read(std::istream &is)
{
    systemFieldList.read(is, this);
    return is;
}

const fieldList &systemData::fields() { return systemFieldList; }

const fieldList &systemData::channel::fields() { return channelFieldList; }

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
            os << "  " << systemOptionBits[0];
        if (options & 2)
            os << "  ";
        os << '\n';
    }
    // The first number alone decides whether the range is printed.
    if (inhibit[0] != 0)
        os << "Transmit Inhibit:  " << std::to_string(inhibit[0]) << " - "
           << std::to_string(inhibit[1]) << "   \n";
    // Summed wide so that entries from a damaged file cannot overflow.
    std::int64_t scanSum = 0;
    for (std::int32_t entry : preferredScan)
        scanSum += entry;
    // With entries of 0 to 50 the sum is zero only when all four are empty, and then the heading
    // is left out too.
    if (scanSum != 0) {
        os << "Preferred Scan List:";
        for (std::int32_t entry : preferredScan)
            if (entry != 0)
                os << "  " << std::to_string(entry);
        os << '\n';
    }
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Repeaters run down the columns: row 0 shows 1, 6, 11 and 16, row 4 shows 5, 10, 15
            // and 20. k is the number printed, k - 1 its element.
            int k = row + 1 + 5 * column;
            const channel &c = channels[k - 1];
            padLeft(os, std::to_string(k), 2);
            os << ". ";
            if (c.fccId != 0) {
                padLeft(os, std::to_string(c.fccId), 3);
                os << (c.ricFlag != 0 ? " RIC   " : "       ");
            } else {
                // Ten blanks, as wide as the 3-digit channel plus the 7-character RIC mark, keep
                // the next column in line.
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

void callData::init() { callFieldList.init(this); }

// At most 8 of the 9 bytes of a name line are taken, so the copy ends in a NUL even when the
// source array, filled by read(), has none.
callData &callData::operator=(const callData &other)
{
    if (this != &other)
        callFieldList.copy(this, &other);
    return *this;
}

bool callData::operator!=(const callData &other) const
{
    return callFieldList.differ(this, &other, fieldSet::compared);
}

bool callData::operator==(const callData &other) const { return !(*this != other); }

std::ostream &callData::write(std::ostream &os) const
{
    callFieldList.write(os, this);
    return os;
}

std::istream &callData::read(std::istream &is)
{
    callFieldList.read(is, this);
    return is;
}

const fieldList &callData::fields() { return callFieldList; }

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
    // Nine blanks put this bracket under the one above: "Call " is 5 wide, the index 2 and ": " 2.
    os << "         [";
    padRight(os, fieldText(cellLine2, sizeof cellLine2), 8);
    os << "]  \n";
    os << "System Type:  " << tableText(systemTypeTexts, systemType) << '\n';
    os << "Options: ";
    // Options 5, bits 0 and 2, prints "Emergency Tone Compander ".
    printBits(os, callOptionBits, options);
    os << '\n';
    return os;
}

// ---- Data file insertion ----------------------------------------------------

std::ostream &operator<<(std::ostream &os, const featureData &record) { return record.write(os); }
// Inserts the binary file form, not the report; readable text comes from print(), which also needs
// the system number.
std::ostream &operator<<(std::ostream &os, const systemData &record) { return record.write(os); }
std::ostream &operator<<(std::ostream &os, const callData &record) { return record.write(os); }

/*
 * Converts between the radio's memory image and the editable records, and moves the image to and
 * from the radio as hex text. Assigning a systemData rebuilds a whole block and assigning a
 * callData then fills in its call fields, so systems go in before calls. For a transfer, program
 * sends the text and calls load to compare what the radio returns. load collects the reply in
 * memory, and parseDump passes it to toBin for the system blocks and then the features. With a
 * nonzero compare the image keeps its contents.
 */
#include "image/prg_maps.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <string>

#include "image/memory_stream.h"
#include "image/report.h"
#include "link/hex_records.h"
#include "link/transfer_link.h"
#include "platform/console.h"
#include "platform/safe_file.h"

namespace {

// The radio may set bits beside bit 0 of P03, the test mode byte.
const int TestModeOffset = hexrec::FeaturesStart + 3;

const std::size_t TextCapacity = 32000;  // record text sent to the radio
const std::size_t DumpCapacity = 20000;  // dump received from the radio
const int LineCapacity = 132;            // one received line and its NUL

// The 4-bit flag nibble of channel i in ch_data_b.
unsigned channelNibble(const systemMap &block, int i)
{
    // Two channels share a byte, the even one in the high half: 0xA5 in byte 0 gives 10 for
    // channel 0 and 5 for channel 1.
    std::uint8_t pair = block.ch_data_b[i / 2];
    return i % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

// A name line from the image: 8 characters, trailing spaces dropped.
void nameLineFromImage(char (&line)[9], const char *source)
{
    std::memcpy(line, source, 8);
    line[8] = '\0';
    // Scanning from the end keeps inner spaces: "AB C" padded to 8 gives "AB C", and a name of
    // spaces alone becomes empty.
    for (int j = 7; j >= 0 && line[j] == ' '; --j)
        line[j] = '\0';
}

// A name line into the image, space padded; an empty line leaves the
// image's bytes as they are.
void nameLineToImage(char *target, const char (&line)[9])
{
    if (line[0] == '\0')
        return;
    // The image holds no terminator: "ABC" is stored as its three letters and five spaces.
    std::size_t length = strnlen(line, 8);
    std::memcpy(target, line, length);
    std::memset(target + length, ' ', 8 - length);
}

// 0 for a value above `limit`, as the radio's values are taken back.
std::int32_t withinLimit(unsigned value, unsigned limit) { return value <= limit ? value : 0; }

// Clears any end-of-stream or failure state and goes back to the first
// character written.
void rewind(std::iostream &stream)
{
    stream.clear();
    stream.seekg(0);
}

// Copies the whole stream into a diagnostic file, saved as the data files
// are (so a FIFO or a device of that name is left alone); a file that
// cannot be written is skipped.
void copyToFile(std::iostream &stream, const char *name)
{
    // The copy leaves the read position at the end, so callers rewind again before they use the
    // stream.
    rewind(stream);
    std::string text(std::istreambuf_iterator<char>(stream), {});
    platform::replaceRegularFile(name, text);
}

}  // namespace

// ---- Image blocks -----------------------------------------------------------

systemMap::systemMap() { init(); }

systemMap::systemMap(const systemMap &other)
{
    init();
    *this = other;
}

systemMap::systemMap(const systemData &record)
{
    init();
    *this = record;
}

systemMap::systemMap(const callData &record)
{
    // Assigning a callData sets some of the fields and may return early, so the defaults must be
    // in place first.
    init();
    *this = record;
}

void systemMap::init()
{
    std::memset(ch_data_a, 0, sizeof ch_data_a);
    std::memset(ch_data_b, 0, sizeof ch_data_b);
    P1E.value = 0x00;
    P1F.value = 0x03;
    std::memset(tx_inhibit, 0, sizeof tx_inhibit);
    std::memset(preferredScan, 0, sizeof preferredScan);
    std::memset(P26_to_P2B, 0, sizeof P26_to_P2B);
    P2C.value = 0x00;
    // 0xFF stands for no value here and in the two ids: it is above the limits of 50 and 250, so
    // callData reads it back as 0.
    P2D.system_number = 0xFF;
    tx_id = 0xFF;
    rx_id = 0xFF;
    std::memset(call_name, ' ', sizeof call_name);
}

systemMap &systemMap::operator=(const systemMap &other)
{
    if (this == &other) {
        // init() below would wipe the source; copy from a copy instead.
        systemMap source(other);  // NOLINT(performance-unnecessary-copy-initialization)
        return *this = source;
    }
    // P26_to_P2B is not among the copies below, so the target gets zeros there whatever the source
    // holds.
    init();
    std::memcpy(ch_data_a, other.ch_data_a, sizeof ch_data_a);
    std::memcpy(ch_data_b, other.ch_data_b, sizeof ch_data_b);
    P1E.baseRepeaterNo(other.P1E.baseRepeaterNo());
    P1E.area(other.P1E.area());
    P1F.dispatchTot(other.P1F.dispatchTot());
    P1F.ricTot(other.P1F.ricTot());
    std::memcpy(tx_inhibit, other.tx_inhibit, sizeof tx_inhibit);
    std::memcpy(preferredScan, other.preferredScan, sizeof preferredScan);
    P2C.ric(other.P2C.ric());
    P2C.emergencyTone(other.P2C.emergencyTone());
    P2C.queing(other.P2C.queing());
    P2C.compander(other.P2C.compander());
    P2D.system_number = other.P2D.system_number;
    tx_id = other.tx_id;
    rx_id = other.rx_id;
    std::memcpy(call_name, other.call_name, sizeof call_name);
    return *this;
}

systemMap &systemMap::operator=(const systemData &record)
{
    // This resets the call fields as well, so a callData for the same block has to be assigned
    // afterwards.
    init();
    unsigned nibbles[20];
    for (int i = 0; i < 20; ++i) {
        // The number is split: its low 8 bits go to ch_data_a, bits 8 and 9 to the nibble, which
        // also takes 4 for the option and 8 for ricFlag. 600 gives 88 and 2; with both flags the
        // nibble is 14. Number 0 stores a nibble of 0, dropping its flags.
        std::uint32_t number = std::uint32_t(record.channels[i].fccId);
        ch_data_a[i] = std::uint8_t(number & 0xFF);
        nibbles[i] = number == 0 ? 0
                                 : ((number >> 8) & 3) + ((record.options & 1) ? 4 : 0) +
                                       (record.channels[i].ricFlag != 0 ? 8 : 0);
    }
    // The even channel takes the high half: nibbles 14 and 6 give 14 * 16 + 6 = 230.
    for (int k = 0; k < 10; ++k)
        ch_data_b[k] = std::uint8_t(nibbles[2 * k] * 16 + nibbles[2 * k + 1]);
    P1E.baseRepeaterNo(unsigned(record.base) & 0x1F);
    P1E.area(unsigned(record.area) & 1);
    P1F.ricTot(record.ricTOT & 3u);
    P1F.dispatchTot(record.dispatchTOT & 3u);
    // The pair is stored only when both values are nonzero; 10 and 0 leave both bytes at 0.
    if (record.inhibit[0] != 0 && record.inhibit[1] != 0) {
        tx_inhibit[0] = std::uint8_t(record.inhibit[0] & 0xFF);
        tx_inhibit[1] = std::uint8_t(record.inhibit[1] & 0xFF);
    }
    for (int j = 0; j < 4; ++j)
        preferredScan[j] = std::uint8_t(record.preferredScan[j] & 0xFF);
    return *this;
}

systemMap &systemMap::operator=(const callData &record)
{
    // A call without a system number or rxId leaves the block exactly as it was.
    if (record.systemNumber == 0 || record.rxId == 0)
        return *this;
    // The options are one bit each: 5 sets compander and emergencyTone and clears queing.
    P2C.compander((record.options >> 2) & 1u);
    P2C.queing((record.options >> 1) & 1u);
    P2C.emergencyTone(record.options & 1u);
    P2C.ric(record.systemType != 0 ? 1 : 0);
    P2D.system_number = std::uint8_t(record.systemNumber & 0xFF);
    tx_id = record.txId == 0 ? 0xFF : std::uint8_t(record.txId & 0xFF);
    rx_id = std::uint8_t(record.rxId & 0xFF);
    nameLineToImage(call_name, record.cellLine1);
    nameLineToImage(call_name + 8, record.cellLine2);
    return *this;
}

radio_features::radio_features() { init(); }

radio_features::radio_features(const featureData &record)
{
    init();
    P00.delay(record.dropOutDelay & 7u);
    P01.adaptiveScanQueueSize(unsigned(record.asqs) & 15);
    // Bit 1 of features is connect and bit 0 is testMode, so 2 gives connect alone. The
    // featureData assignment packs them back the same way.
    P02.connect((record.features & 2) ? 1 : 0);
    P03.testMode((record.features & 1) ? 1 : 0);
}

void radio_features::init()
{
    P00.value = 0x02;
    P01.value = 0x04;
    P02.value = 0x01;
    P03.value = 0x00;
    std::memset(OperatorLockInfo, 0, sizeof OperatorLockInfo);
    std::memset(P09_to_3f, 0, sizeof P09_to_3f);
}

// ---- Records taken back from the image ----------------------------------------

featureData::featureData(const radio_features &image)
{
    init();
    *this = image;
}

featureData &featureData::operator=(const radio_features &image)
{
    init();
    dropOutDelay = std::uint16_t(image.P00.delay());
    features = std::uint16_t((image.P02.connect() ? 2 : 0) + (image.P03.testMode() ? 1 : 0));
    asqs = std::int32_t(image.P01.adaptiveScanQueueSize());
    return *this;
}

systemData &systemData::operator=(const systemMap &block)
{
    init();
    unsigned repeater = block.P1E.baseRepeaterNo();
    // The field can hold up to 31, but 1 to 20 count as a system in use. Otherwise the record
    // keeps its defaults and the rest of the block is ignored.
    if (repeater == 0 || repeater > 20)
        return *this;
    base = std::int32_t(repeater);
    area = std::int32_t(block.P1E.area());
    int lastInUse = -1;
    for (int i = 0; i < 20; ++i) {
        unsigned nibble = channelNibble(block, i);
        // Reverses the split: a low byte of 88 and a nibble of 14 give 88 + 512 = 600.
        unsigned number = block.ch_data_a[i] + ((nibble & 1) ? 256 : 0) + ((nibble & 2) ? 512 : 0);
        channels[i].fccId = withinLimit(number, 760);
        channels[i].ricFlag = (nibble & 8) ? 1 : 0;
        // The test uses the number as stored, so a channel whose number is above 760 reads back as
        // 0 but still counts as in use.
        if (number != 0)
            lastInUse = i;
    }
    inhibit[0] = withinLimit(block.tx_inhibit[0], 250);
    inhibit[1] = withinLimit(block.tx_inhibit[1], 250);
    ricTOT = std::uint16_t(block.P1F.ricTot());
    dispatchTOT = std::uint16_t(block.P1F.dispatchTot());
    // The offset option is kept in every channel's nibble; a system without
    // channels counts as having it.
    options = lastInUse < 0 ? 1 : (channelNibble(block, lastInUse) >> 2) & 1;
    // The limit applies to the low six bits, while the whole byte is kept: 133 has low bits 5 and
    // stays 133, but 51 becomes 0.
    for (int j = 0; j < 4; ++j)
        preferredScan[j] = (block.preferredScan[j] & 0x3F) <= 50 ? block.preferredScan[j] : 0;
    return *this;
}

callData::callData(const systemMap &block)
{
    init();
    *this = block;
}

callData &callData::operator=(const systemMap &block)
{
    init();
    nameLineFromImage(cellLine1, block.call_name);
    nameLineFromImage(cellLine2, block.call_name + 8);
    systemType = std::uint16_t(block.P2C.ric());
    systemNumber = withinLimit(block.P2D.system_number, 50);
    txId = withinLimit(block.tx_id, 250);
    rxId = withinLimit(block.rx_id, 250);
    // Builds the same bit layout that the assignment to systemMap takes apart.
    options = std::uint16_t(block.P2C.emergencyTone() + 2 * block.P2C.queing() +
                            4 * block.P2C.compander());
    return *this;
}

// ---- Hex transfer -------------------------------------------------------------

int radio_map::program(int comNo)
{
    int result;
    {
        // The inner scope frees the text buffer before load allocates its own.
        fixedBuffer text(TextCapacity);
        if (!text.allocated())
            return 1;
        std::iostream stream(&text);
        // The object is sent as raw bytes, so the member order and sizes of radio_map are the
        // radio's memory layout; a virtual function or an added member would shift it.
        hexrec::writeImageText(stream, reinterpret_cast<const std::uint8_t *>(this));
        copyToFile(stream, "write.hex");
        rewind(stream);
        result = transferLink().writeData(stream, comNo);
        if (result != 0)
            reportError("Error of writeData()");
    }
    // The write counts as successful only once the data read back matches this image.
    if (result == 0) {
        result = load(comNo, 1);
        if (result != 0)
            reportError("Error of load(,1)");
    }
    return result;
}

int radio_map::load(int comNo, int compare)
{
    platform::console().gotoXY(1, 3);
    fixedBuffer dump(DumpCapacity);
    if (!dump.allocated())
        return 1;
    std::iostream stream(&dump);
    int result = transferLink().readData(stream, comNo);
    if (result != 0)
        return result;
    // Saved before parsing, so the received text can be inspected even when the parse fails.
    copyToFile(stream, "read.hex");
    rewind(stream);
    return parseDump(*this, stream, compare);
}

int radio_map::verify(int comNo) { return load(comNo, 1); }

std::ostream &radio_map::display(std::ostream &os)
{
    os << std::hex;
    os << "sizeof( radio_map ) = 0x" << sizeof(radio_map) << '\n';
    os << '\n';
    os << "Radio Features = " << sizeof(radio_features) << '\n';
    os << std::setfill('0');
    os << "       ";
    for (int column = 0; column < 16; ++column)
        os << std::setw(2) << column << ' ';
    const std::uint8_t *bytes = reinterpret_cast<const std::uint8_t *>(&features);
    for (std::size_t n = 0; n < sizeof features; ++n) {
        if (n % 16 == 0)
            os << '\n' << std::setw(4) << n << ":  ";
        // The cast prints a number; a std::uint8_t would be written as a character.
        os << std::setw(2) << unsigned(bytes[n]) << ' ';
    }
    os << '\n';
    return os;
}

int parseDump(radio_map &image, std::istream &is, int compare)
{
    // Both calls read the same stream, so the features are taken from the lines that follow the
    // system blocks. A failure in the first part skips the second.
    int result = toBin(reinterpret_cast<char *>(image.system), hexrec::ImageStart,
                       hexrec::FeaturesStart - 1, is, compare);
    if (result == 0)
        result = toBin(reinterpret_cast<char *>(&image.features), hexrec::FeaturesStart,
                       hexrec::ChecksumOffset, is, compare);
    return result;
}

int toBin(char *anAry, int start, int end, std::istream &is, int compare)
{
    if (is.fail()) {
        reportError("Stream error");
        return 1;
    }
    char *out = anAry;
    // Only the first address of a record is tested against end, so a record starting before end is
    // handled whole.
    for (int address = start; address < end; address += hexrec::RecordBytes) {
        // A fresh, zeroed line each time: a short line reads as empty
        // fields, never as the rest of an earlier line. A line too long
        // for the buffer fails the read like a missing one.
        char line[LineCapacity] = {};
        if (!is.getline(line, LineCapacity))
            return 1;
        hexrec::normaliseLine(line);

        // On a mismatch the received line and the expected header are shown one above the other,
        // and a key is awaited before the error is reported.
        if (!hexrec::hasHeader(line, unsigned(address))) {
            char header[hexrec::HeaderLength + 1];
            hexrec::recordHeader(header, unsigned(address));
            platform::console().write(line);
            platform::console().write("\n");
            platform::console().write(header);
            platform::console().write("\n");
            platform::console().write("Press any key to continue.\n");
            platform::console().waitKey();
            reportError("Invalid address returned.");
            return 1;
        }

        std::uint8_t bytes[hexrec::RecordBytes];
        const bool checksumGood = hexrec::decodeRecord(line, unsigned(address), bytes);
        for (int i = 0; i < hexrec::RecordBytes; ++i) {
            unsigned value = bytes[i];
            int offset = address + i;
            // The image's checksum byte is neither stored nor compared, and out does not advance
            // for it.
            if (offset == hexrec::ChecksumOffset)
                continue;
            // Masking comes before the comparison, so 0x81 from the radio matches an image byte of
            // 1.
            if (offset == TestModeOffset)
                value &= 1;
            // The cast matters where char is signed: 0xFF would otherwise turn into a huge
            // unsigned value and never match.
            if (compare != 0 && value != static_cast<unsigned char>(*out)) {
                reportDifference(unsigned(offset), value, static_cast<unsigned char>(*out));
                reportError("Data compare error.");
                return 1;
            }
            *out++ = char(value);
        }
        // Checked after the bytes were handled: when reading, the record is already in the image
        // at this point, and when comparing, a differing byte is reported before a wrong checksum.
        if (!checksumGood) {
            reportError("Checksum error.");
            return 1;
        }
    }
    return 0;
}

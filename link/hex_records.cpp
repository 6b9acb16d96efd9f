/*
 * Turns image bytes into Intel HEX lines and received lines back into bytes. Outgoing,
 * writeImageText walks the image in record-sized steps and dataRecord formats each step with its
 * checksum. Incoming, a line needs normaliseLine before hasHeader, and hasHeader before
 * decodeRecord, which sums the address it is given and does not read the one in the line.
 */
#include "link/hex_records.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace hexrec {
namespace {

// The bytes of a data record's header that count in its checksum.
unsigned headerSum(unsigned address)
{
    // The record type is 0 and adds nothing; address 0x1CB0 gives 0x10 + 0x1C + 0xB0 = 0xDC.
    return RecordBytes + ((address >> 8) & 0xFF) + (address & 0xFF);
}

// Writes the header and its terminator into at least HeaderLength + 1
// characters.
void putHeader(char *out, unsigned address)
{
    std::snprintf(out, HeaderLength + 1, ":10%04X00", address & 0xFFFF);
}

}  // namespace

void recordHeader(char (&header)[HeaderLength + 1], unsigned address)
{
    putHeader(header, address);
}

std::uint8_t recordChecksum(unsigned address, const std::uint8_t *bytes)
{
    unsigned sum = headerSum(address);
    for (int i = 0; i < RecordBytes; ++i)
        sum += bytes[i];
    // A sum whose low byte is 0 gives 0x100, which the cast cuts to 0.
    return std::uint8_t(0x100 - (sum & 0xFF));
}

std::string dataRecord(unsigned address, const std::uint8_t *bytes)
{
    char line[RecordLength + 1];
    putHeader(line, address);
    char *digits = line + HeaderLength;
    // Each snprintf also writes a terminator, which the next pair overwrites; the last one takes
    // the extra character of line.
    for (int i = 0; i < RecordBytes; ++i, digits += 2)
        std::snprintf(digits, 3, "%02X", unsigned(bytes[i]));
    std::snprintf(digits, 3, "%02X", unsigned(recordChecksum(address, bytes)));
    return std::string(line, RecordLength);
}

std::uint8_t imageChecksum(const std::uint8_t *bytes, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t n = 0; n < size; ++n)
        sum += bytes[n];
    return std::uint8_t(0xFF - (sum & 0xFF));
}

void writeImageText(std::ostream &os, const std::uint8_t *image)
{
    std::uint8_t record[RecordBytes];
    os << SegmentRecord << '\n';
    for (int offset = 0; offset < ImageBytes; offset += RecordBytes) {
        // 3263 is 203 * 16 + 15, so the last pass, at offset 3248 (address 0x1CB0), copies 15
        // bytes.
        const int count = ImageBytes - offset < RecordBytes ? ImageBytes - offset : RecordBytes;
        std::memcpy(record, image + offset, std::size_t(count));
        // Only the last record is short of a byte: the checksum fills it.
        if (count < RecordBytes)
            record[count] = imageChecksum(image, ImageBytes);
        os << dataRecord(unsigned(ImageStart + offset), record) << '\n';
    }
    os << EndRecord << '\n';
}

bool isEndRecord(const char *line)
{
    return std::strncmp(line, EndRecord, sizeof EndRecord - 1) == 0;
}

void normaliseLine(char *line)
{
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\r')
        line[--length] = '\0';
    // The cast matters because toupper is undefined for negative values other than EOF, which a
    // plain char may hold.
    for (std::size_t i = 0; i < length; ++i)
        line[i] = char(std::toupper(static_cast<unsigned char>(line[i])));
}

bool hasHeader(const char *line, unsigned address)
{
    char header[HeaderLength + 1];
    recordHeader(header, address);
    return std::strncmp(line, header, HeaderLength) == 0;
}

bool decodeRecord(const char *line, unsigned address, std::uint8_t (&bytes)[RecordBytes])
{
    unsigned sum = headerSum(address);
    for (int i = 0; i < RecordBytes; ++i) {
        bytes[i] = std::uint8_t(decode(line, HeaderLength + 2 * i, 2) & 0xFF);
        sum += bytes[i];
    }
    // The checksum is the negated sum, so adding it brings the low byte to 0 when the line is
    // intact.
    sum += unsigned(decode(line, HeaderLength + 2 * RecordBytes, 2)) & 0xFF;
    return (sum & 0xFF) == 0;
}

}  // namespace hexrec

long decode(const char *line, int offset, int len)
{
    const char *from = line + offset;
    // The copy ends the text after len characters; strtol on the line itself would run on into the
    // following digits.
    std::string digits(from, strnlen(from, len > 0 ? std::size_t(len) : 0));
    return std::strtol(digits.c_str(), nullptr, 16);
}

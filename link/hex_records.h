#ifndef LINK_HEX_RECORDS_H
#define LINK_HEX_RECORDS_H

// The Intel HEX records in which the radio's monitor takes and gives its
// memory: the record lines, their checksums, the two fixed records around
// the data, and where the image lies among the record addresses. Pure text
// work: nothing here touches a port, a file or the screen.
//
// The image's 3263 bytes and its checksum byte fill radio offsets 0x1000 to
// 0x1CBF of segment 0x2000, 16 bytes a data record: the 50 system blocks
// from 0x1000, the features from 0x1C80, the image checksum at 0x1CBF as
// the 16th byte of the record at 0x1CB0. Every hexadecimal digit written is
// upper case and zero-padded; lines read may be in any case and may end in
// a carriage return.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace hexrec {

// The extended segment address record for segment 0x2000, which comes
// first, and the end-of-file record, which comes last.
inline constexpr char SegmentRecord[] = ":020000022000DC";
inline constexpr char EndRecord[] = ":00000001FF";
// The first address of the segment: record addresses are offsets from it.
const unsigned SegmentBase = 0x20000;

// Radio offsets of the image.
const int ImageStart = 0x1000;                       // the first system block
const int FeaturesStart = 0x1C80;                    // the features
const int ChecksumOffset = 0x1CBF;                   // the image checksum
const int ImageEnd = 0x1CC0;                         // just past the checksum
const int ImageBytes = ChecksumOffset - ImageStart;  // 3263, the checksum apart

// Data records: 16 bytes each, 204 of them for the whole image.
const int RecordBytes = 16;
const int DataRecords = (ImageEnd - ImageStart) / RecordBytes;
// ":10", four address digits, "00": what a line must start with.
const int HeaderLength = 9;
// The header, 32 data digits and 2 checksum digits.
const int RecordLength = HeaderLength + 2 * RecordBytes + 2;

// The header of the data record at `address` (its low 16 bits).
void recordHeader(char (&header)[HeaderLength + 1], unsigned address);

// The record checksum: the two's complement of the 8-bit sum of the byte
// count, both address bytes, the record type (0) and the 16 data bytes.
std::uint8_t recordChecksum(unsigned address, const std::uint8_t *bytes);

// The data record line (without a line end) for 16 bytes at `address`.
std::string dataRecord(unsigned address, const std::uint8_t *bytes);

// The image checksum: 0xFF minus the 8-bit sum of the bytes, so that the
// bytes and their checksum sum to 0xFF.
std::uint8_t imageChecksum(const std::uint8_t *bytes, std::size_t size);

// The whole text for the ImageBytes bytes at `image`: the segment record,
// the 204 data records (the image checksum in the last), the end record,
// each line ended by a line feed.
void writeImageText(std::ostream &os, const std::uint8_t *image);

// Whether the line starts with the end record.
bool isEndRecord(const char *line);

// Makes a received line comparable: drops a carriage return at its end and
// turns it to upper case, in place.
void normaliseLine(char *line);

// Whether a normalised line starts with the header of the record at
// `address`.
bool hasHeader(const char *line, unsigned address);

// The 16 data bytes of a data record line whose header has been checked,
// each from its two characters as decode() converts them, low 8 bits kept:
// true when the line's checksum holds for them and the header's address.
// `line` is a line buffer of at least RecordLength characters whatever the
// length of its text, zero-filled beyond the line read (so that the digits
// missing from a short line count as 0).
bool decodeRecord(const char *line, unsigned address, std::uint8_t (&bytes)[RecordBytes]);

}  // namespace hexrec

// The value of `len` hexadecimal characters of `line` from `offset`, as
// strtol converts them (blanks, a sign, up to the first non-digit; 0 if
// there is none). Stops early at the end of the string.
long decode(const char *line, int offset, int len);

#endif

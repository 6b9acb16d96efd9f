// Lines of any content as the dump parser takes them apart: normalised,
// checked for the header of the address they name, decoded. A line with a
// header written again from its bytes must decode to the same bytes with a
// good checksum, and a well-formed record must come back character for
// character.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/hex_records.h"

namespace {

// Whether the line is a data record as the codec writes it.
bool wellFormed(const char *line, bool checksumGood)
{
    if (!checksumGood || std::strlen(line) != std::size_t(hexrec::RecordLength))
        return false;
    for (const char *p = line + 1; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F')))
            return false;
    return true;
}

void checkLine(const char *text, std::size_t length)
{
    // The parser's line buffer: at most 131 characters, zero beyond.
    char line[132] = {};
    std::memcpy(line, text, length < 131 ? length : 131);
    hexrec::normaliseLine(line);
    hexrec::isEndRecord(line);
    const unsigned address = unsigned(decode(line, 3, 4)) & 0xFFFF;
    if (!hexrec::hasHeader(line, address))
        return;
    std::uint8_t bytes[hexrec::RecordBytes];
    const bool good = hexrec::decodeRecord(line, address, bytes);

    const std::string again = hexrec::dataRecord(address, bytes);
    char copy[132] = {};
    std::memcpy(copy, again.data(), again.size());
    std::uint8_t bytesAgain[hexrec::RecordBytes];
    if (!hexrec::hasHeader(copy, address) || !hexrec::decodeRecord(copy, address, bytesAgain) ||
        std::memcmp(bytes, bytesAgain, sizeof bytes) != 0)
        std::abort();
    if (wellFormed(line, good) && again != line)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            checkLine(text + start, i - start);
            start = i + 1;
        }
    }
    return 0;
}

/*
 * Plays the radio's side of a serial programming session, including the faults it is told to play.
 * Each received byte is echoed into a Reply and gathered into a line; a finished line either
 * starts a command or is read according to the state the last command left. Downloads and single
 * settings write the caller's memory vector through one range check, and dumps read the same
 * vector back as Intel HEX records. PacedMonitor then gives every reply byte the time at which it
 * is whole on the line, and releases the bytes as the caller's clock reaches those times.
 */
#include "sim/monitor.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

const uint32_t SegmentAddress = 0x20000;
// The literal is split because a hex escape takes every hex digit that follows: "\x01A" would be
// the single character 0x1A.
const char PromptNoise[] = "#\x01"
                           "A";             // ends in a false start of "ADRS = "
const char DumpNoise[] = "?\x7f\r\n:0200";  // ends in a false start of the segment record

// Succeeds only if all `len` characters exist and are hex digits of either case. After a bad digit
// `value` holds the digits read so far, so callers must test the result first.
bool parseHex(const std::string &text, size_t from, size_t len, uint32_t &value)
{
    if (from + len > text.size() || len == 0)
        return false;
    value = 0;
    for (size_t i = from; i < from + len; ++i) {
        int c = std::toupper(static_cast<unsigned char>(text[i]));
        int digit = std::isdigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void lower(std::string &s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Overwrites the two hex digits at `at` with `value`.
void setHexByte(std::string &s, size_t at, unsigned value)
{
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
    s.replace(at, 2, digits);
}

}  // namespace

// The 50 blocks of 64 bytes fill offsets 0 to 3199, the features start at 3200, and the checksum
// takes the last byte, 3263.
std::vector<uint8_t> defaultMemory()
{
    std::vector<uint8_t> m(MemorySize, 0);
    for (int block = 0; block < 50; ++block) {
        uint8_t *b = &m[block * 64];
        b[31] = 0x03;                  // dispatch time-out code 3
        b[45] = b[46] = b[47] = 0xFF;  // no call: system, transmit and receive ID
        for (int i = 48; i < 64; ++i)
            b[i] = ' ';  // the call's name
    }
    uint8_t *f = &m[3200];
    f[0] = 0x02;  // drop-out delay
    f[1] = 0x04;  // adaptive scan queue size
    f[2] = 0x01;  // connect tone
    unsigned sum = 0;
    for (uint32_t i = 0; i + 1 < MemorySize; ++i)
        sum += m[i];
    // Makes the low byte of the sum over the whole image 0xFF: if the other bytes sum to 0x1234,
    // this one is 0xCB. It must be computed after every other byte is set.
    m[MemorySize - 1] = static_cast<uint8_t>(0xFF - (sum & 0xFF));
    return m;
}

std::string hexRecord(uint8_t type, uint16_t address, const uint8_t *data, size_t count)
{
    char text[16];
    std::string r = ":";
    unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(text, sizeof text, "%02X%04X%02X", static_cast<unsigned>(count & 0xFF), address,
                  type);
    r += text;
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%02X", data[i]);
        r += text;
        sum += data[i];
    }
    // The checksum brings the sum of all the record's bytes to 0 modulo 256. Data 20 00 of type 2
    // at address 0 sum to 0x24, giving DC and ":020000022000DC". The outer mask turns 0x100 into
    // 00 when the sum's low byte is already 0.
    std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    r += text;
    return r;
}

// The memory is held by reference, so the vector must outlive the monitor and keep at least
// MemorySize bytes; the faults are copied.
Monitor::Monitor(std::vector<uint8_t> &memory, const Faults &f) : mem(memory), faults(f) {}

void Monitor::event(const std::string &text)
{
    if (onEvent)
        onEvent(text);
}

void Monitor::receive(uint8_t c, Reply &out)
{
    if (c == '\n')
        out.pause(faults.answerDelayMs);
    if (faults.garbage)
        out.bytes.push_back(static_cast<char>(~c));  // never a character the link awaits
    else if (!faults.silent)
        out.bytes.push_back(static_cast<char>(c));
    if (c != '\n') {
        // Characters beyond 512 are still echoed but left out of the line, so input without a line
        // feed cannot grow the buffer for ever.
        if (pending.size() < 512)
            pending.push_back(static_cast<char>(c));
    } else {
        std::string text;
        text.swap(pending);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        line(text, out);
    }
}

void Monitor::prompt(const char *text, Reply &out)
{
    if (faults.noisePrompts)
        out.bytes += PromptNoise;
    out.bytes += text;
}

// Both downloads and "*SET" values come through here. An address outside the memory is ignored
// without a report, and memoryChanged is set even when the byte already had this value.
void Monitor::store(uint32_t absolute, uint8_t value)
{
    if (faults.noStore || absolute < MemoryBase || absolute >= MemoryBase + MemorySize)
        return;
    mem[absolute - MemoryBase] = value;
    memoryChanged = true;
}

void Monitor::line(const std::string &text, Reply &out)
{
    event("RX " + text);
    if (faults.silent || faults.garbage)
        return;  // no radio that understands: nothing is stored or answered
    // A line starting with '*' is a command in every state, so it also breaks off an unfinished
    // download or setting.
    if (!text.empty() && text[0] == '*') {
        command(upper(text), out);
        return;
    }
    switch (state) {
    case Hex:
        if (!text.empty() && text[0] == ':')
            storeRecord(text);
        break;
    case DumpRange:
        // One "*DMP" accepts one range line, well formed or not; another dump needs the command
        // again.
        state = Idle;
        dump(text, out);
        break;
    case SetAddress: {
        uint32_t a;
        if (parseHex(text, 0, text.size(), a) && a <= 0xFFFF) {
            setAddress = a;
            state = SetValue;
            prompt("-> ", out);
        } else {
            state = Idle;
        }
        break;
    }
    case SetValue: {
        uint32_t v;
        if (text == ".") {
            state = Idle;
        } else if (parseHex(text, 0, text.size(), v) && v <= 0xFF) {
            store(SegmentAddress + setAddress, static_cast<uint8_t>(v));
            char ev[32];
            std::snprintf(ev, sizeof ev, "SET %04X %02X", static_cast<unsigned>(setAddress),
                          static_cast<unsigned>(v));
            event(ev);
            // Successive values fill successive addresses, and 0xFFFF wraps to 0, which keeps the
            // offset within the segment.
            setAddress = (setAddress + 1) & 0xFFFF;
            prompt("-> ", out);
        } else {
            state = Idle;
        }
        break;
    }
    case Idle: break;
    }
}

void Monitor::command(const std::string &text, Reply &out)
{
    state = Idle;
    if (text == "*HEX") {
        state = Hex;
        // Without a segment record, data records address 0 to 0xFFFF plus their length, all below
        // MemoryBase, so nothing of them is kept.
        segmentBase = 0;
    } else if (text == "*DMP") {
        state = DumpRange;
    } else if (text == "*SET") {
        state = SetAddress;
        prompt("ADRS = ", out);
    }
}

// Positions in the text: ':' at 0, count at 1, address at 3, type at 7, data from 9, then the
// checksum. A refused record leaves the download running, and nothing is stored before the
// checksum has been tested.
void Monitor::storeRecord(const std::string &text)
{
    uint32_t count, address, type, value;
    if (!parseHex(text, 1, 2, count) || !parseHex(text, 3, 4, address) ||
        !parseHex(text, 7, 2, type) || text.size() < 11 + 2 * count) {
        event("REFUSED " + text);
        return;
    }
    std::vector<uint8_t> data(count);
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    for (uint32_t i = 0; i < count; ++i) {
        parseHex(text, 9 + 2 * i, 2, value);
        data[i] = static_cast<uint8_t>(value);
        sum += value;
    }
    uint32_t checksum;
    if (!parseHex(text, 9 + 2 * count, 2, checksum) || ((sum + checksum) & 0xFF) != 0) {
        event("REFUSED " + text);
        return;
    }
    if (type == 0x02 && count == 2) {
        // The segment counts in units of 16 bytes: data 20 00 give 0x2000 * 16 = 0x20000.
        segmentBase = ((static_cast<uint32_t>(data[0]) << 8) | data[1]) * 16;
    } else if (type == 0x01) {
        state = Idle;
        event("END");
    } else if (type == 0x00) {
        for (uint32_t i = 0; i < count; ++i)
            store(segmentBase + address + i, data[i]);
    }
}

void Monitor::dump(const std::string &range, Reply &out)
{
    uint32_t start, end, per;
    // Fixed columns, all in hex: "21000,21CBF,40" asks for 64 bytes per record. The step is
    // limited to 0xFF because a record's count is one byte, and a step of 0 would never end the
    // loop. A bad range gets no answer beyond its echo.
    if (range.size() < 14 || range[5] != ',' || range[11] != ',' || !parseHex(range, 0, 5, start) ||
        !parseHex(range, 6, 5, end) || !parseHex(range, 12, range.size() - 12, per) || per == 0 ||
        per > 0xFF || end < start)
        return;
    if (faults.noiseDump)
        out.bytes += DumpNoise;
    const uint8_t segment[2] = {0x20, 0x00};
    out.bytes += hexRecord(0x02, 0, segment, 2) + "\r\n";
    if (faults.blankFirstLine)
        out.bytes += "\r\n";
    long records = 0;
    for (uint32_t a = start; a <= end; a += per, ++records) {
        // A cut dump also lacks its end record; with cutAfter 0 only the segment record goes out.
        if (faults.cutAfter >= 0 && records >= faults.cutAfter)
            return;
        if (records == faults.pauseAfter)
            out.pause(faults.pauseMs);
        // The last record is shortened to fit: 3264 bytes in steps of 255 make 12 full records and
        // one of 204.
        uint32_t count = (end - a + 1) < per ? (end - a + 1) : per;
        std::vector<uint8_t> data(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t at = a + i;
            data[i] =
                (at >= MemoryBase && at < MemoryBase + MemorySize) ? mem[at - MemoryBase] : 0xFF;
        }
        uint16_t offset = static_cast<uint16_t>(a - SegmentAddress);
        long where = static_cast<long>(offset);
        std::string r = hexRecord(0x00, offset, data.data(), count);
        // A byte spoilt on the way: the checksum still belongs to the right one.
        if (where == faults.badDataAt)
            setHexByte(r, 9, data[0] ^ 0x01u);
        if (where == faults.badChecksumAt) {
            uint32_t c = 0;
            parseHex(r, r.size() - 2, 2, c);
            setHexByte(r, r.size() - 2, c + 1);
        }
        // Must follow the two faults above, since setHexByte writes upper-case digits.
        if (faults.lowerCase)
            lower(r);
        out.bytes += r + "\r\n";
    }
    std::string endRecord = hexRecord(0x01, 0, nullptr, 0);
    if (faults.lowerCase)
        lower(endRecord);
    out.bytes += endRecord + "\r\n";
}

PacedMonitor::PacedMonitor(std::vector<uint8_t> &memory, const Faults &faults)
    : monitor(memory, faults)
{
}

void PacedMonitor::receive(uint8_t c, uint64_t ns)
{
    Reply reply;
    monitor.receive(c, reply);
    auto pause = reply.pauses.begin();
    for (size_t i = 0; i < reply.bytes.size(); ++i) {
        // The line was idle: the answer starts now.
        if (lineFree < ns)
            lineFree = ns;
        // Pauses were recorded in order of position, so one pass over them suffices. Those at this
        // byte delay it and, through lineFree, everything queued later.
        for (; pause != reply.pauses.end() && pause->at == i; ++pause)
            lineFree += static_cast<uint64_t>(pause->ms) * 1000000ull;
        // The stored time is the end of the character: a byte answered at 0 on an idle line is
        // whole at 1041666 ns.
        lineFree += CharNs;
        queue.emplace_back(lineFree, reply.bytes[i]);
    }
}

void PacedMonitor::takeSent(uint64_t ns, std::string &out)
{
    // lineFree never goes back, so the queue is in order of time and the first byte not yet due
    // ends the search.
    while (!queue.empty() && queue.front().first <= ns) {
        out.push_back(queue.front().second);
        queue.pop_front();
    }
}

}  // namespace sim

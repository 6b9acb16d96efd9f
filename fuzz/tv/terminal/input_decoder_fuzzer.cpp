// Feeds the terminal input decoder arbitrary bytes in arbitrary chunks and
// time steps. Whatever arrives, the decoder must keep its memory bounded
// and, once input stops, give up everything it holds within its delay.

#include "input_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tvb::InputDecoder decoder;
    tvb::InputEvent ev;
    int64_t now = 0;
    size_t pos = 0;
    // Each chunk starts with a control byte: its low five bits give the
    // chunk's length, its high three the time passed before it arrives.
    while (pos < size) {
        const uint8_t control = data[pos++];
        size_t len = control & 0x1F;
        if (len > size - pos)
            len = size - pos;
        now += (control >> 5) * 7;
        decoder.feed(reinterpret_cast<const char *>(data + pos), len, now);
        pos += len;
        while (decoder.next(ev, now)) {
        }
    }
    now += 1000;
    while (decoder.next(ev, now)) {
    }
    if (decoder.msUntilDue(now + 1000) != -1)
        abort();
    return 0;
}

#ifndef TV_TERMINAL_INPUT_DECODER_H
#define TV_TERMINAL_INPUT_DECODER_H

// Turns the bytes a terminal sends into the framework's input events: keys
// with their classic codes, xterm mouse reports, UTF-8 text as CP437.
//
// The decoder does no I/O and reads no clock. The caller feeds it bytes and
// tells it the time, in milliseconds from any fixed origin; the only thing
// time decides is whether a lone ESC (or the unfinished start of a longer
// sequence) is the Esc key or the Alt prefix of what comes next: once no
// byte has arrived for escDelayMs, what is held is taken as it stands.
//
// Any byte string is accepted: sequences it does not know, malformed or
// overlong ones are dropped, never stored without bound.

#include "backend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tvb {

class InputDecoder {
  public:
    // Short enough not to be noticed after Esc, long enough for the rest of
    // a sequence to follow its ESC even over a slow link.
    static const int defaultEscDelayMs = 20;

    explicit InputDecoder(int escDelayMs = defaultEscDelayMs) : escDelay(escDelayMs) {}

    // Adds bytes that arrived at time nowMs.
    void feed(const char *bytes, size_t n, int64_t nowMs);

    // Takes the next event decoded by time nowMs; false when there is none.
    bool next(InputEvent &ev, int64_t nowMs);

    // Milliseconds from nowMs until held bytes are due to be taken as they
    // stand (0: already due), or -1 when nothing is held.
    int msUntilDue(int64_t nowMs) const;

    // Forgets every byte and event not yet taken, as after a fresh start.
    void clear();

  private:
    // Decodes what is held; with `flush` an unfinished sequence at the end
    // is taken as it stands instead of waiting for more.
    void decode(bool flush);
    // Decodes one item from the front of `held`; returns the bytes used, or
    // 0 when the item is unfinished (never 0 when flush is set).
    size_t decodeOne(const unsigned char *p, size_t n, bool flush);
    size_t decodeEscape(const unsigned char *p, size_t n, bool flush);
    size_t decodeCsi(const unsigned char *p, size_t n);
    size_t decodeSs3(const unsigned char *p, size_t n);
    size_t decodeX10Mouse(const unsigned char *p, size_t n);
    size_t decodeText(const unsigned char *p, size_t n, bool flush, uint16_t state);
    void finishSequence(const int *params, int count, unsigned char final, bool ss3, char marker);
    void mouse(int code, int x, int y, bool release);

    void pushKey(uint16_t keyCode, uint16_t state);

    int escDelay;
    std::string held;              // bytes not yet decoded (an unfinished sequence)
    int64_t lastByteMs = 0;        // when the last byte arrived
    std::deque<InputEvent> ready;  // decoded, not yet taken
    bool skipping = false;         // inside an overlong sequence, dropping it
    uint8_t buttonsDown = 0;       // mouse buttons held, as the reports left them
};

}  // namespace tvb

#endif

#ifndef TV_TERMINAL_CP437_H
#define TV_TERMINAL_CP437_H

// Code page 437, the character set of the framework's screen cells, against
// Unicode: the terminal shows every cell as the UTF-8 of its character, and
// text typed on the terminal arrives as UTF-8 to be turned back into CP437.

#include <cstdint>

namespace tvb {

// The UTF-8 bytes (NUL-terminated, 1 to 3 bytes) that show CP437 character
// `ch`. All 256 codes are glyphs, 0x01-0x1F and 0x7F included; 0x00 shows
// as a space.
const char *cp437ToUtf8(uint8_t ch);

// The CP437 code of Unicode code point `cp`, or 0 when code page 437 has no
// such character. Code points below 0x80 are themselves; above, only the
// characters of codes 0x80-0xFF are found (the glyphs of the control codes
// are never typed as text).
uint8_t unicodeToCp437(uint32_t cp);

}  // namespace tvb

#endif

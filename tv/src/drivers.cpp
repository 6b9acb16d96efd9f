/*
 * Composes rows of screen cells in a draw buffer and translates between key codes and characters.
 * The buffer methods stop at maxViewWidth, so text that is too long is cut rather than written
 * past the row. A '~' in a label marks its shortcut letter: moveCStr switches colour there, hotKey
 * reads the letter and cstrlen leaves the marks out of the width.
 */
#include <tvision/drivers.h>

#include <cctype>
#include <cstring>

// A cell word holds the character in the low byte, the attribute in the high.
static inline ushort cellChar(ushort cell, uchar c) { return ushort((cell & 0xFF00) | c); }
static inline ushort cellAttr(ushort cell, uchar a) { return ushort((cell & 0x00FF) | (a << 8)); }

// A zero c keeps the characters already there and a zero attr keeps their colours, so one call can
// change either half of the cells alone.
void TDrawBuffer::moveChar(ushort indent, char c, ushort attr, ushort count)
{
    if (indent >= maxViewWidth)
        return;
    ushort *p = data + indent;
    ushort *end = data + maxViewWidth;
    for (; count && p < end; --count, ++p) {
        if (c)
            *p = cellChar(*p, uchar(c));
        if (attr)
            *p = cellAttr(*p, uchar(attr));
    }
}

void TDrawBuffer::moveStr(ushort indent, const char *str, ushort attr)
{
    if (indent >= maxViewWidth)
        return;
    ushort *p = data + indent;
    ushort *end = data + maxViewWidth;
    for (; *str && p < end; ++str, ++p) {
        *p = cellChar(*p, uchar(*str));
        if (attr)
            *p = cellAttr(*p, uchar(attr));
    }
}

// Starts in the low byte of attrs and swaps to the other byte at each '~', which takes no cell.
// With attrs 0x1E17, "~F~ile" gives F in 0x1E and ile in 0x17.
void TDrawBuffer::moveCStr(ushort indent, const char *str, ushort attrs)
{
    if (indent >= maxViewWidth)
        return;
    ushort *p = data + indent;
    ushort *end = data + maxViewWidth;
    uchar attr = uchar(attrs);
    for (; *str && p < end; ++str) {
        if (*str == '~') {
            attr = (attr == uchar(attrs)) ? uchar(attrs >> 8) : uchar(attrs);
            continue;
        }
        *p++ = ushort(uchar(*str) | (attr << 8));
    }
}

void TDrawBuffer::moveBuf(ushort indent, const void *source, ushort attr, ushort count)
{
    if (indent >= maxViewWidth)
        return;
    const uchar *s = static_cast<const uchar *>(source);
    ushort *p = data + indent;
    ushort *end = data + maxViewWidth;
    for (; count && p < end; --count, ++p, ++s) {
        *p = cellChar(*p, *s);
        if (attr)
            *p = cellAttr(*p, uchar(attr));
    }
}

// Unlike the move methods, this stores a zero attribute too.
void TDrawBuffer::putAttribute(ushort indent, ushort attr)
{
    if (indent < maxViewWidth)
        data[indent] = cellAttr(data[indent], uchar(attr));
}

void TDrawBuffer::putChar(ushort indent, ushort c)
{
    if (indent < maxViewWidth)
        data[indent] = cellChar(data[indent], uchar(c));
}

// Looks at the low byte only: 0x13 becomes kbLeft whatever the scan code, and a code not in the
// table comes back unchanged.
ushort ctrlToArrow(ushort keyCode)
{
    static const uchar ctrlCodes[] = {0x13, 0x04, 0x05, 0x18, 0x01, 0x06,
                                      0x07, 0x16, 0x12, 0x03, 0x08};
    static const ushort arrowCodes[] = {kbLeft, kbRight, kbUp,   kbDown, kbHome, kbEnd,
                                        kbDel,  kbIns,   kbPgUp, kbPgDn, kbBack};
    for (size_t i = 0; i < sizeof(ctrlCodes); i++)
        if ((keyCode & 0x00FF) == ctrlCodes[i])
            return arrowCodes[i];
    return keyCode;
}

// Scan codes of the letters A to Z on the PC keyboard.
static const uchar letterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Alt+1 ... Alt+9, Alt+0, Alt+-, Alt+= are scan codes 0x78 to 0x83.
static const char altDigits[] = "1234567890-=";

ushort getAltCode(char ch)
{
    if (ch == 0)
        return 0;
    if (uchar(ch) == 0xF0)
        return kbAltSpace;
    int up = toupper(uchar(ch));
    if (up >= 'A' && up <= 'Z')
        return ushort(letterScans[up - 'A'] << 8);
    // strchr also finds the closing zero of the string, which is why a zero ch is turned away
    // first. '1' gives 0x7800, '=' gives 0x8300.
    const char *d = strchr(altDigits, ch);
    if (d)
        return ushort((0x78 + (d - altDigits)) << 8);
    return 0;
}

char getAltChar(ushort keyCode)
{
    if (keyCode == kbAltSpace)
        return char(0xF0);
    // A non-zero low byte means the key typed a character, so it is no Alt combination.
    if (keyCode & 0x00FF)
        return 0;
    uchar scan = uchar(keyCode >> 8);
    for (int i = 0; i < 26; i++)
        if (letterScans[i] == scan)
            return char('A' + i);
    if (scan >= 0x78 && scan <= 0x83)
        return altDigits[scan - 0x78];
    return 0;
}

// Gives 0 for a null string, for one without '~' and for one whose first '~' ends it.
char hotKey(const char *s)
{
    const char *p = s ? strchr(s, '~') : nullptr;
    return p ? char(toupper(uchar(p[1]))) : 0;
}

int cstrlen(const char *s)
{
    int n = 0;
    for (; *s; ++s)
        if (*s != '~')
            n++;
    return n;
}

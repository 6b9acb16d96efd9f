#include "input_decoder.h"

#include "cp437.h"

#include <tvision/tkeys.h>

#include <algorithm>

namespace tvb {
namespace {

const uint16_t kbShiftBoth = kbLeftShift | kbRightShift;

// Longest control sequence held while waiting for its end; anything longer
// is no key of ours and is dropped.
const size_t maxSequence = 256;
const int maxParams = 4;

// A key and what it becomes with Shift, Ctrl or Alt held (0: no code of
// its own, the plain code is reported with the shift state).
struct KeyDef {
    uint16_t plain, shift, ctrl, alt;
};

const KeyDef keyUp{kbUp, 0, 0, 0}, keyDown{kbDown, 0, 0, 0}, keyLeft{kbLeft, 0, kbCtrlLeft, 0},
    keyRight{kbRight, 0, kbCtrlRight, 0}, keyHome{kbHome, 0, kbCtrlHome, 0},
    keyEnd{kbEnd, 0, kbCtrlEnd, 0}, keyPgUp{kbPgUp, 0, kbCtrlPgUp, 0},
    keyPgDn{kbPgDn, 0, kbCtrlPgDn, 0}, keyIns{kbIns, kbShiftIns, kbCtrlIns, 0},
    keyDel{kbDel, kbShiftDel, kbCtrlDel, 0};

// F1 is 0, F12 is 11.
KeyDef functionKey(int i)
{
    if (i < 10)
        return {uint16_t(kbF1 + i * 0x100), uint16_t(kbShiftF1 + i * 0x100),
                uint16_t(kbCtrlF1 + i * 0x100), uint16_t(kbAltF1 + i * 0x100)};
    int j = i - 10;
    return {uint16_t(kbF11 + j * 0x100), uint16_t(kbShiftF11 + j * 0x100),
            uint16_t(kbCtrlF11 + j * 0x100), uint16_t(kbAltF11 + j * 0x100)};
}

uint16_t pick(const KeyDef &k, uint16_t state)
{
    if ((state & kbCtrlShift) && k.ctrl)
        return k.ctrl;
    if ((state & kbAltShift) && k.alt)
        return k.alt;
    if ((state & kbShiftBoth) && k.shift)
        return k.shift;
    return k.plain;
}

// The shift state of an xterm modifier parameter (1 + Shift 1, Alt 2,
// Ctrl 4, Meta 8, which we take as Alt).
uint16_t modifierState(int param)
{
    if (param < 2)
        return 0;
    int m = param - 1;
    uint16_t state = 0;
    if (m & 1)
        state |= kbShiftBoth;
    if (m & (2 | 8))
        state |= kbAltShift;
    if (m & 4)
        state |= kbCtrlShift;
    return state;
}

// The key of a single byte below 0x80 typed on its own.
uint16_t byteKey(unsigned char b)
{
    switch (b) {
    case 0x00: return kbNoKey;
    case 0x08:
    case 0x7F: return kbBack;
    case 0x09: return kbTab;
    case 0x0A:
    case 0x0D: return kbEnter;
    case 0x1B: return kbEsc;
    default: return b;
    }
}

// The Alt code of a character typed with Alt, or 0 when it has none.
uint16_t altCode(unsigned char c)
{
    static const unsigned char row1[] = "QWERTYUIOP";
    static const unsigned char row2[] = "ASDFGHJKL";
    static const unsigned char row3[] = "ZXCVBNM";
    if (c == ' ')
        return kbAltSpace;
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    for (int i = 0; row1[i]; ++i)
        if (row1[i] == c)
            return uint16_t(kbAltQ + i * 0x100);
    for (int i = 0; row2[i]; ++i)
        if (row2[i] == c)
            return uint16_t(kbAltA + i * 0x100);
    for (int i = 0; row3[i]; ++i)
        if (row3[i] == c)
            return uint16_t(kbAltZ + i * 0x100);
    if (c >= '1' && c <= '9')
        return uint16_t(kbAlt1 + (c - '1') * 0x100);
    if (c == '0')
        return kbAlt0;
    if (c == '-')
        return kbAltMinus;
    if (c == '=')
        return kbAltEqual;
    return 0;
}

// Keys of "ESC [ n ~": 1 Home, 2 Ins, 3 Del, 4 End, 5 PgUp, 6 PgDn, 7 Home
// and 8 End (rxvt), 11-15 F1-F5, 17-21 F6-F10, 23 and 24 F11 and F12.
const KeyDef *tildeKey(int n, KeyDef &fkey)
{
    switch (n) {
    case 1:
    case 7: return &keyHome;
    case 2: return &keyIns;
    case 3: return &keyDel;
    case 4:
    case 8: return &keyEnd;
    case 5: return &keyPgUp;
    case 6: return &keyPgDn;
    }
    static const int fkeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int i = 0; i < 12; ++i)
        if (fkeys[i] == n) {
            fkey = functionKey(i);
            return &fkey;
        }
    return nullptr;
}

// Unmodified "ESC [ n ~" numbers that rxvt and PuTTY send for Shift+F1 to
// Shift+F10; -1 when n is none of them. (The Linux console and xterm send
// 23 and 24 for F11 and F12, which therefore read as Shift+F1 and
// Shift+F2; the console's Shift+F1 to Shift+F8 are 25 to 34.)
int shiftedFunctionKey(int n)
{
    static const int codes[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 10; ++i)
        if (codes[i] == n)
            return i;
    return -1;
}

// Keys of the final letter of "ESC [ ... X" and "ESC O ... X".
const KeyDef *letterKey(unsigned char final, KeyDef &fkey)
{
    switch (final) {
    case 'A': return &keyUp;
    case 'B': return &keyDown;
    case 'C': return &keyRight;
    case 'D': return &keyLeft;
    case 'H': return &keyHome;
    case 'F': return &keyEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': fkey = functionKey(final - 'P'); return &fkey;
    }
    return nullptr;
}

// The application keypad ("ESC O x"): + and - as the keypad keys, the rest
// as the characters they print.
uint16_t keypadKey(unsigned char final)
{
    switch (final) {
    case 'k': return kbGrayPlus;
    case 'm': return kbGrayMinus;
    case 'j': return '*';
    case 'o': return '/';
    case 'n': return '.';
    case 'l': return ',';
    case 'X': return '=';
    case 'M': return kbEnter;
    }
    if (final >= 'p' && final <= 'y')
        return uint16_t('0' + (final - 'p'));
    return 0;
}

}  // namespace

void InputDecoder::feed(const char *bytes, size_t n, int64_t nowMs)
{
    if (n == 0)
        return;
    // What waited longer than the delay is taken as it stands before the
    // new bytes join it (the caller may have been too busy to ask).
    if (!held.empty() && nowMs - lastByteMs >= escDelay)
        decode(true);
    held.append(bytes, n);
    lastByteMs = nowMs;
    decode(false);
}

bool InputDecoder::next(InputEvent &ev, int64_t nowMs)
{
    if (ready.empty() && !held.empty() && nowMs - lastByteMs >= escDelay)
        decode(true);
    if (ready.empty())
        return false;
    ev = ready.front();
    ready.pop_front();
    return true;
}

int InputDecoder::msUntilDue(int64_t nowMs) const
{
    if (held.empty())
        return -1;
    int64_t left = lastByteMs + escDelay - nowMs;
    return left > 0 ? int(left) : 0;
}

void InputDecoder::clear()
{
    held.clear();
    ready.clear();
    skipping = false;
    buttonsDown = 0;
}

void InputDecoder::decode(bool flush)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(held.data());
    size_t n = held.size(), pos = 0;
    while (pos < n) {
        size_t used = decodeOne(p + pos, n - pos, flush);
        if (used == 0)
            break;
        pos += used;
    }
    held.erase(0, pos);
}

size_t InputDecoder::decodeOne(const unsigned char *p, size_t n, bool flush)
{
    if (skipping) {
        // The rest of an overlong sequence: up to and with its final byte.
        if (p[0] >= 0x20 && p[0] <= 0x7E) {
            skipping = p[0] <= 0x3F;
            return 1;
        }
        skipping = false;
    }
    if (p[0] == 0x1B)
        return decodeEscape(p, n, flush);
    if (p[0] < 0x80) {
        pushKey(byteKey(p[0]), 0);
        return 1;
    }
    return decodeText(p, n, flush, 0);
}

size_t InputDecoder::decodeEscape(const unsigned char *p, size_t n, bool flush)
{
    if (n < 2) {
        if (!flush)
            return 0;
        pushKey(kbEsc, 0);
        return 1;
    }
    unsigned char c = p[1];
    if (c == 0x1B) {
        pushKey(kbEsc, 0);
        return 1;
    }
    if (c >= 0x80) {
        size_t used = decodeText(p + 1, n - 1, flush, kbAltShift);
        return used ? used + 1 : 0;
    }
    if (c == '[' || c == 'O') {
        size_t used = c == '[' ? decodeCsi(p, n) : decodeSs3(p, n);
        if (used || !flush)
            return used;
        // Nothing followed in time: Alt with the bracket or the letter.
    }
    uint16_t code = altCode(c);
    pushKey(code ? code : byteKey(c), kbAltShift);
    return 2;
}

size_t InputDecoder::decodeCsi(const unsigned char *p, size_t n)
{
    if (n < 3)
        return 0;
    if (p[2] == 'M')
        return decodeX10Mouse(p, n);
    if (p[2] == '[') {
        // Linux console F1-F5: "ESC [ [ A" to "ESC [ [ E".
        if (n < 4)
            return 0;
        if (p[3] >= 'A' && p[3] <= 'E')
            pushKey(functionKey(p[3] - 'A').plain, 0);
        return 4;
    }
    size_t i = 2;
    char marker = 0;
    if (p[i] == '<' || p[i] == '=' || p[i] == '>' || p[i] == '?')
        marker = char(p[i++]);
    int params[maxParams] = {0, 0, 0, 0};
    int count = 0, current = -1;
    bool unknown = false;
    for (; i < n; ++i) {
        if (i >= maxSequence) {
            skipping = true;
            return i;
        }
        unsigned char c = p[i];
        if (c >= '0' && c <= '9') {
            current = std::min((current < 0 ? 0 : current) * 10 + (c - '0'), 99999);
        } else if (c == ';') {
            if (count < maxParams)
                params[count++] = current < 0 ? 0 : current;
            else
                unknown = true;
            current = -1;
        } else if (c == '$' && !marker) {
            // rxvt ends Shift+editing keys with '$' ("ESC [ 2 $").
            break;
        } else if (c >= 0x20 && c <= 0x3F) {
            unknown = true;  // intermediates or parameters we do not use
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        } else {
            return i;  // not part of a sequence: drop what came before it
        }
    }
    if (i >= n)
        return 0;
    if (current >= 0 || count > 0) {
        if (count < maxParams)
            params[count++] = current < 0 ? 0 : current;
        else
            unknown = true;
    }
    if (!unknown)
        finishSequence(params, count, p[i], false, marker);
    return i + 1;
}

size_t InputDecoder::decodeSs3(const unsigned char *p, size_t n)
{
    // "ESC O" with an optional modifier digit ("ESC O 5 A") and a final.
    size_t i = 2;
    int param = -1;
    while (i < n && p[i] >= '0' && p[i] <= '9' && i < 4) {
        param = (param < 0 ? 0 : param) * 10 + (p[i] - '0');
        ++i;
    }
    if (i >= n)
        return 0;
    if (p[i] < 0x40 || p[i] > 0x7E)
        return i;
    int params[1] = {param};
    finishSequence(params, param < 0 ? 0 : 1, p[i], true, 0);
    return i + 1;
}

size_t InputDecoder::decodeX10Mouse(const unsigned char *p, size_t n)
{
    // "ESC [ M b x y", each value + 32, coordinates 1-based.
    if (n < 6)
        return 0;
    if (p[3] >= 32 && p[4] > 32 && p[5] > 32)
        mouse(p[3] - 32, p[4] - 33, p[5] - 33, false);
    return 6;
}

size_t InputDecoder::decodeText(const unsigned char *p, size_t n, bool flush, uint16_t state)
{
    unsigned char b = p[0];
    size_t len = b >= 0xC2 && b <= 0xDF   ? 2
                 : b >= 0xE0 && b <= 0xEF ? 3
                 : b >= 0xF0 && b <= 0xF4 ? 4
                                          : 0;
    if (len == 0)
        return 1;
    uint32_t cp = b & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if (i >= n)
            return flush ? i : 0;
        if ((p[i] & 0xC0) != 0x80)
            return i;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (!overlong && cp <= 0x10FFFF)
        pushKey(unicodeToCp437(cp), state);
    return len;
}

void InputDecoder::finishSequence(const int *params, int count, unsigned char final, bool ss3,
                                  char marker)
{
    if (marker == '<') {
        if ((final == 'M' || final == 'm') && count >= 3)
            mouse(params[0], params[1] - 1, params[2] - 1, final == 'm');
        return;
    }
    if (marker)
        return;
    KeyDef fkey{};
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (count < 1)
            return;
        uint16_t state = modifierState(count >= 2 ? params[1] : 0);
        if (final == '^')
            state |= kbCtrlShift;
        if (final == '$')
            state |= kbShiftBoth;
        if (final == '@')
            state |= kbCtrlShift | kbShiftBoth;
        int shifted = shiftedFunctionKey(params[0]);
        if (count == 1 && final == '~' && shifted >= 0) {
            pushKey(functionKey(shifted).shift, kbShiftBoth);
            return;
        }
        if (const KeyDef *k = tildeKey(params[0], fkey))
            pushKey(pick(*k, state), state);
        return;
    }
    int mod = ss3 ? (count >= 1 ? params[0] : 0) : (count >= 2 ? params[count - 1] : 0);
    uint16_t state = modifierState(mod);
    if (const KeyDef *k = letterKey(final, fkey)) {
        pushKey(pick(*k, state), state);
    } else if (!ss3 && final == 'Z') {
        pushKey(kbShiftTab, state | kbShiftBoth);
    } else if (final >= 'a' && final <= 'd') {
        // rxvt: "ESC [ a" is Shift+Up, "ESC O a" Ctrl+Up, and so on.
        const KeyDef *arrows[] = {&keyUp, &keyDown, &keyRight, &keyLeft};
        uint16_t st = ss3 ? kbCtrlShift : kbShiftBoth;
        pushKey(pick(*arrows[final - 'a'], st), st);
    } else if (ss3) {
        pushKey(keypadKey(final), state);
    }
}

void InputDecoder::mouse(int code, int x, int y, bool release)
{
    InputEvent ev;
    ev.x = int16_t(std::clamp(x, 0, 32767));
    ev.y = int16_t(std::clamp(y, 0, 32767));
    if (code & 4)
        ev.controlKeyState |= kbShiftBoth;
    if (code & 8)
        ev.controlKeyState |= kbAltShift;
    if (code & 16)
        ev.controlKeyState |= kbCtrlShift;
    int button = code & 3;
    if (code & 64) {
        if (button > 1 || release)
            return;  // sideways wheel, or a wheel "release" some terminals send
        ev.kind = InputEvent::Wheel;
        ev.wheel = button == 0 ? -1 : 1;
    } else if (code & 32) {
        ev.kind = InputEvent::MouseMove;
    } else {
        static const uint8_t bits[4] = {1, 4, 2, 0};
        uint8_t bit = bits[button];
        if (release || button == 3) {
            // An X10 release does not say which button: all are up.
            buttonsDown = button == 3 ? 0 : uint8_t(buttonsDown & ~bit);
            ev.kind = InputEvent::MouseUp;
        } else {
            buttonsDown |= bit;
            ev.kind = InputEvent::MouseDown;
        }
    }
    ev.buttons = buttonsDown;
    ready.push_back(ev);
}

void InputDecoder::pushKey(uint16_t keyCode, uint16_t state)
{
    if (keyCode == kbNoKey)
        return;
    InputEvent ev;
    ev.kind = InputEvent::Key;
    ev.keyCode = keyCode;
    ev.charCode = uint8_t(keyCode & 0xFF);
    ev.scanCode = uint8_t(keyCode >> 8);
    ev.controlKeyState = state;
    ready.push_back(ev);
}

}  // namespace tvb

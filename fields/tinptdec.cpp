/*
 * Implements three input fields that show a value as text and exchange it with a dialog's record
 * in binary: a whole number, a yes/no letter and a fixed-point number. setData turns the record's
 * value into text, the user edits that text, and getData parses it again, so the text is the only
 * copy of the value. The two numeric fields filter keys through numericKey and check their range
 * in valid, while getData limits a value only to 32 bits. On a stream the range follows the base
 * field's data, and read must take the items in the order write put them.
 */
#define Uses_TView
#define Uses_TEvent
#define Uses_TKeys
#define Uses_TStreamableClass
#define Uses_opstream
#define Uses_ipstream
#define Uses_MsgBox
#include <tvision/tv.h>

#include "fields/tinptdec.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Pins a value to the nearest 32-bit limit instead of letting the cast wrap: 3000000000 becomes
// 2147483647.
std::int32_t clampToInt32(long long v)
{
    return std::int32_t(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

// A text read as a number the way atol reads it (leading blanks, a sign,
// the digits up to the first other character; no digits give 0), kept
// within 32 bits.
std::int32_t textValue(const char *s) { return clampToInt32(std::strtoll(s, nullptr, 10)); }

// What the numeric fields do with a key before their base sees it. Letters
// are left to the dialog, whose hot keys may want them; Tab and Enter leave
// the field only when its value is in range. Returns True when the base
// should handle the event.
Boolean numericKey(TView &field, TEvent &event)
{
    if (!(field.state & sfSelected) || event.what != evKeyDown)
        return True;
    uchar ch = event.keyDown.charScan.charCode;
    // The event is not cleared, so a letter is kept out of the text yet stays live for the dialog.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return False;
    ushort key = ctrlToArrow(event.keyDown.keyCode);
    // cmQuit only stands for a command that valid does not wave through, as it does cmValid and
    // cmCancel; nothing quits. Clearing the key keeps the focus in the field.
    if ((key == kbTab || key == kbEnter) && !field.valid(cmQuit)) {
        field.clearEvent(event);
        return False;
    }
    return True;
}

// The range message: the field takes the focus, the user is told the
// range, and the whole text is selected for retyping. Always False.
Boolean refuseRange(TInputField &field, const char *lo, const char *hi)
{
    // The check may run while another control has the focus, for instance when OK is pressed, so
    // the field is selected before the message appears.
    field.select();
    // Whole-number limits have at most 11 characters each, which makes a message of at most 47.
    char msg[80];
    std::snprintf(msg, sizeof msg, "Number must be from %s to %s.", lo, hi);
    messageBox(msg, mfError | mfOKButton);
    field.selectAll(True);
    return False;
}

// The range of a numeric field on an object stream, as two longs (4 bytes
// each).
void readRange(ipstream &is, std::int32_t &lo, std::int32_t &hi)
{
    // Read through long because that is the type write sends; the fields themselves are 32 bits
    // wide.
    long l = 0, h = 0;
    is >> l >> h;
    lo = std::int32_t(l);
    hi = std::int32_t(h);
}

// The checks that come before the range: Cancel and the framework's
// validity query always pass, and an empty text counts as "0".
Boolean needsRangeCheck(TInputField &field, ushort command)
{
    if (command == cmValid || command == cmCancel)
        return False;
    // Writes the "0" into the field itself. An empty field with a range of 1 to 50 is thus
    // refused, while one whose range includes 0 passes.
    if (field.data[0] == 0 && field.maxLen > 0) {
        field.data[0] = '0';
        field.data[1] = 0;
    }
    return True;
}

}  // namespace

// ---- TInputNum ---------------------------------------------------------

const char *const TInputNum::name = "TInputNum";

TInputNum::TInputNum(const TRect &bounds, int aMaxLen, long aMin, long aMax)
    : TInputField(bounds, aMaxLen), min(clampToInt32(aMin)), max(clampToInt32(aMax))
{
    options |= ofZeroAsBlank;
}

// The limits are placeholders until read fills them from the stream.
TInputNum::TInputNum(StreamableInit) : TInputField(streamableInit), min(0), max(0) {}

ushort TInputNum::dataSize() { return sizeof(std::int32_t); }

void TInputNum::getData(void *rec)
{
    // Stores the value without a range check; that is left to valid. It is copied bytewise because
    // records are packed, so rec need not be aligned for a 32-bit integer.
    std::int32_t v = textValue(data);
    std::memcpy(rec, &v, sizeof v);
}

void TInputNum::setData(void *rec)
{
    std::int32_t v;
    std::memcpy(&v, rec, sizeof v);
    if (v == 0 && (options & ofZeroAsBlank))
        setText("");
    else
        setText(std::to_string(v).c_str());
    selectAll(True);
}

void TInputNum::draw()
{
    // Drawing changes the text: one that reads as zero is emptied, including the "0" that
    // needsRangeCheck puts in. The cursor and selection go back to 0 because they could point past
    // the end of the emptied text.
    if ((options & ofZeroAsBlank) && textValue(data) == 0) {
        data[0] = 0;
        curPos = selStart = selEnd = 0;
    }
    TInputField::draw();
}

void TInputNum::handleEvent(TEvent &event)
{
    if (numericKey(*this, event))
        TInputField::handleEvent(event);
}

Boolean TInputNum::valid(ushort command)
{
    if (needsRangeCheck(*this, command)) {
        std::int32_t v = textValue(data);
        if (v < min || v > max)
            return refuseRange(*this, std::to_string(min).c_str(), std::to_string(max).c_str());
    }
    // Goes straight to TView::valid, bypassing the direct base's version.
    return TView::valid(command);
}

void TInputNum::write(opstream &os)
{
    TInputField::write(os);
    os << long(min) << long(max);
}

void *TInputNum::read(ipstream &is)
{
    TInputField::read(is);
    readRange(is, min, max);
    return this;
}

TStreamable *TInputNum::build() { return new TInputNum(streamableInit); }

// Registers the class under its name so that a stream can recreate it: build makes an empty
// object, then read fills it.
TStreamableClass RInputNum(TInputNum::name, TInputNum::build, __DELTA(TInputNum));

// ---- TInputYN ----------------------------------------------------------

const char *const TInputYN::name = "TInputYN";

TInputYN::TInputYN(const TRect &bounds) : TInputField(bounds, 2) {}

TInputYN::TInputYN(StreamableInit) : TInputField(streamableInit) {}

ushort TInputYN::dataSize() { return sizeof(Boolean); }

void TInputYN::getData(void *rec)
{
    // Anything but a capital Y counts as no, an empty text included.
    Boolean v = Boolean(data[0] == 'Y');
    std::memcpy(rec, &v, sizeof v);
}

void TInputYN::setData(void *rec)
{
    Boolean v;
    std::memcpy(&v, rec, sizeof v);
    setText(v ? "Y" : "N");
    curPos = selStart = selEnd = 0;
    selectAll(True);
}

void TInputYN::draw()
{
    curPos = selStart = selEnd = 0;
    // An empty field is shown as N, which agrees with what getData would store.
    if (data[0] == 0)
        setText("N");
    if (data[0] != 0)
        data[1] = 0;
    TInputField::draw();
}

void TInputYN::handleEvent(TEvent &event)
{
    if ((state & sfSelected) && event.what == evKeyDown) {
        uchar ch = event.keyDown.charScan.charCode;
        // Folds lower case to capitals, so y, Y, t and T all set Y, and n, N, f and F all set N.
        // Space switches between the two.
        if (ch >= 'a' && ch <= 'z')
            ch = uchar(ch - 'a' + 'A');
        const char *letter = nullptr;
        if (ch == 'Y' || ch == 'T')
            letter = "Y";
        else if (ch == 'N' || ch == 'F')
            letter = "N";
        else if (ch == ' ')
            letter = data[0] == 'Y' ? "N" : "Y";
        // The letter replaces the whole text, and clearing the event keeps the base from inserting
        // the key a second time. Keys that choose no letter go on to the base.
        if (letter) {
            setText(letter);
            drawView();
            clearEvent(event);
            return;
        }
    }
    TInputField::handleEvent(event);
}

TStreamable *TInputYN::build() { return new TInputYN(streamableInit); }

TStreamableClass RInputYN(TInputYN::name, TInputYN::build, __DELTA(TInputYN));

// ---- TInputFixed -------------------------------------------------------

const char *const TInputFixed::name = "TInputFixed";

namespace {

// Limits the number of decimals to 0 through maxDecimals, for constructor arguments, ldtoa and
// stream data alike.
int decimalsOf(long dec)
{
    return int(std::max(0L, std::min(dec, long(TInputFixed::maxDecimals))));
}

long long powerOfTen(int n)
{
    long long p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}  // namespace

TInputFixed::TInputFixed(const TRect &bounds, int aMaxLen, long aMin, long aMax, int aDec)
    : TInputField(bounds, aMaxLen), min(clampToInt32(aMin)), max(clampToInt32(aMax)),
      dec(std::int16_t(decimalsOf(aDec)))
{
}

TInputFixed::TInputFixed(StreamableInit) : TInputField(streamableInit), min(0), max(0), dec(0) {}

// Writes val with its last places digits after the point: 5 with 2 places is padded to "005" and
// gives "0.05", and -1250 gives "-12.50". With 0 places the point remains, so 7 gives "7.". aStr
// needs room for ldtoaSize characters.
char *TInputFixed::ldtoa(char *aStr, long val, int places)
{
    int d = decimalsOf(places);
    // Negating in unsigned arithmetic also works for the most negative long, whose magnitude does
    // not fit in a long.
    unsigned long long mag = val < 0 ? 0ULL - (unsigned long long)val : (unsigned long long)val;
    // The magnitude's digits, zero-padded on the left to at least d + 1.
    char raw[ldtoaSize];
    std::snprintf(raw, sizeof raw, "%llu", mag);
    int rawLen = int(std::strlen(raw));
    int pad = d + 1 > rawLen ? d + 1 - rawLen : 0;
    char digits[ldtoaSize + 10];
    std::memset(digits, '0', size_t(pad));
    std::memcpy(digits + pad, raw, size_t(rawLen) + 1);
    int whole = int(std::strlen(digits)) - d;
    char *p = aStr;
    if (val < 0)
        *p++ = '-';
    std::memcpy(p, digits, whole);
    p += whole;
    *p++ = '.';
    std::memcpy(p, digits + whole, d);
    p[d] = 0;
    return aStr;
}

ushort TInputFixed::dataSize() { return sizeof(std::int32_t); }

// Splits the text at the first point and scales the whole part: with 2 decimals "12.345" gives 12
// * 100 + 34 = 1234. Surplus decimals are cut off, not rounded.
void TInputFixed::getData(void *rec)
{
    const char *point = std::strchr(data, '.');
    std::string whole = point ? std::string(data, size_t(point - data)) : std::string(data);
    std::string fraction;
    if (point)
        for (const char *p = point + 1; *p && *p != '.' && int(fraction.size()) < dec; ++p)
            fraction += *p;
    // Pads on the right so that the digits keep their weight: with 2 decimals the "5" of "12.5"
    // becomes "50", not 5 hundredths.
    fraction.append(dec - fraction.size(), '0');

    // The sign is taken from the text because the whole part of "-0.50" is 0 and loses it; the
    // fraction is then subtracted, giving -50.
    const char *first = data;
    while (std::isspace(uchar(*first)))
        ++first;
    long long f = dec ? textValue(fraction.c_str()) : 0;
    long long v = textValue(whole.c_str()) * powerOfTen(dec) + (*first == '-' ? -f : f);
    std::int32_t value = clampToInt32(v);
    // With two decimals the stored value is made even, moving towards zero: 1235 becomes 1234 and
    // -1235 becomes -1234.
    if (dec == 2)
        value = value / 2 * 2;
    std::memcpy(rec, &value, sizeof value);
}

void TInputFixed::setData(void *rec)
{
    std::int32_t v;
    std::memcpy(&v, rec, sizeof v);
    char text[ldtoaSize];
    // Zero is shown in full, as "0.00" with 2 decimals, and not as a blank as in TInputNum.
    setText(ldtoa(text, v, dec));
    selectAll(True);
}

void TInputFixed::handleEvent(TEvent &event)
{
    if (numericKey(*this, event))
        TInputField::handleEvent(event);
}

Boolean TInputFixed::valid(ushort command)
{
    if (needsRangeCheck(*this, command)) {
        std::int32_t v;
        // Checks the value getData would store, after cutting and scaling. The limits are in the
        // same scaled units: a min of 100 with 2 decimals means 1.00 and is shown that way in the
        // message.
        getData(&v);
        if (v < min || v > max) {
            char lo[ldtoaSize], hi[ldtoaSize];
            return refuseRange(*this, ldtoa(lo, min, dec), ldtoa(hi, max, dec));
        }
    }
    return TView::valid(command);
}

void TInputFixed::write(opstream &os)
{
    TInputField::write(os);
    os << long(min) << long(max);
    os.writeWord(std::uint16_t(dec));
}

void *TInputFixed::read(ipstream &is)
{
    TInputField::read(is);
    readRange(is, min, max);
    // Passing through a signed 16-bit type keeps a negative count negative, so that it becomes 0
    // and not maxDecimals.
    dec = std::int16_t(decimalsOf(std::int16_t(is.readWord())));
    return this;
}

TStreamable *TInputFixed::build() { return new TInputFixed(streamableInit); }

TStreamableClass RInputFixed(TInputFixed::name, TInputFixed::build, __DELTA(TInputFixed));

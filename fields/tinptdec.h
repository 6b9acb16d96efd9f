#ifndef FIELDS_TINPTDEC_H
#define FIELDS_TINPTDEC_H

// Typed fields on TInputField: a whole number in a range, a yes/no letter
// and a fixed-point number. Each exchanges a typed value as its data record
// and is registered with the stream registry under its own name.
//
// The numeric fields check their range in valid(): when the dialog closes
// with anything but Cancel, and when the user leaves the field with Tab or
// Enter. A value out of range shows "Number must be from <min> to <max>."
// in an error box, focuses the field, selects its text and refuses.
// Letters typed into a numeric field are left to the dialog (its hot keys).

#include "fields/tinptfld.h"

#include <cstdint>

// Options bit of a TInputNum: a value of 0 is shown as an empty field. Set
// by the constructor; an owner may clear it to have 0 shown as "0". It
// travels with the options word when the field is streamed.
const ushort ofZeroAsBlank = 0x1000;

// A whole number from min to max, exchanged as a 32-bit signed integer.
class TInputNum : public TInputField {
  public:
    TInputNum(const TRect &bounds, int aMaxLen, long aMin, long aMax);

    Boolean valid(ushort command) override;
    // Empties the text when zero-as-blank is set and the text is worth 0.
    void draw() override;
    ushort dataSize() override;
    // The text read as a number (leading blanks, a sign, digits).
    void getData(void *rec) override;
    // The value in decimal (0 as an empty text with zero-as-blank), cut to
    // the field's length when it does not fit; selects all.
    void setData(void *rec) override;
    void handleEvent(TEvent &event) override;

    std::int32_t min;
    std::int32_t max;

  protected:
    TInputNum(StreamableInit);
    void write(opstream &) override;
    void *read(ipstream &) override;

  private:
    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

// A yes/no letter, exchanged as a 16-bit Boolean: "Y" is 1, anything else
// 0. Y or T sets "Y", N or F sets "N", Space toggles. It always shows one
// letter ("N" for an empty text) with the cursor on it and no selection.
class TInputYN : public TInputField {
  public:
    TInputYN(const TRect &bounds);

    void draw() override;
    ushort dataSize() override;
    void getData(void *rec) override;
    void setData(void *rec) override;
    void handleEvent(TEvent &event) override;

  protected:
    TInputYN(StreamableInit);

  private:
    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

// A decimal number with dec decimals, exchanged as a 32-bit signed integer
// scaled by 10 to the power dec (with dec 2, 1234 is 12.34). min and max
// are in the same scaled units. With dec 2 the value read is made even.
// A negative value is shown with a leading "-" and read back with its sign.
class TInputFixed : public TInputField {
  public:
    TInputFixed(const TRect &bounds, int aMaxLen, long aMin, long aMax, int aDec);

    Boolean valid(ushort command) override;
    ushort dataSize() override;
    // Splits the text at its point: integer part, then the first dec digits
    // of the fraction, padded with zeros; a second point ends the fraction.
    void getData(void *rec) override;
    void setData(void *rec) override;
    void handleEvent(TEvent &event) override;

    // Writes the text of the scaled value val with dec decimals into aStr
    // ("0.05" for 5 with 2 decimals, "7." for 7 with none) and returns
    // aStr. aStr needs room for ldtoaSize characters.
    char *ldtoa(char *aStr, long val, int dec);

    // The most decimals a 32-bit scaled value can carry; a larger count is
    // taken as this one.
    static const int maxDecimals = 9;
    // Room ldtoa needs: sign, the digits of a long, the point, terminator.
    static const int ldtoaSize = 32;

    std::int32_t min;
    std::int32_t max;
    std::int16_t dec;

  protected:
    TInputFixed(StreamableInit);
    void write(opstream &) override;
    void *read(ipstream &) override;

  private:
    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

#endif

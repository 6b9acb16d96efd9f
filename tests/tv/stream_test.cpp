// Object streams: the byte layout of numbers, strings and object pointers,
// views written and read back by their registered names, and damaged
// streams that must fail cleanly.

#define Uses_TStreamableClass
#define Uses_opstream
#define Uses_ipstream
#define Uses_fpstream
#include "tv_fixture.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Gives the whole buffer, whatever an ipstream has already read from it.
std::string bytes(std::stringbuf &sb) { return sb.str(); }

TEST(Streams, NumbersAndStringsAreLittleEndianWithLengthBytes)
{
    // One buffer serves both streams, since it keeps separate places for writing and reading.
    std::stringbuf sb;
    opstream os(&sb);
    os.writeByte(0x12);
    os.writeWord(0x3456);
    os.writeLong(0x789ABCDE);
    // An int takes two bytes in the stream and a long four, whatever their size in memory: -2
    // becomes FE FF and -3 becomes FD FF FF FF. An int outside 16 bits would not survive.
    os << int(-2) << short(7) << long(-3);
    os.writeString("ab");
    // A null string is the single byte FF and an empty one the single byte 00, so the two stay
    // distinct when read.
    os.writeString(nullptr);
    os.writeString("");
    ASSERT_TRUE(os.good());
    const unsigned char expected[] = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0x07,
                                      0x00, 0xFD, 0xFF, 0xFF, 0xFF, 0x02, 'a',  'b',  0xFF, 0x00};
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(expected), sizeof(expected)), bytes(sb));

    ipstream is(&sb);
    EXPECT_EQ(0x12, is.readByte());
    EXPECT_EQ(0x3456, is.readWord());
    EXPECT_EQ(0x789ABCDEu, is.readLong());
    int i;
    short sh;
    long l;
    is >> i >> sh >> l;
    // The two bytes are widened with their sign; otherwise this would be 65534.
    EXPECT_EQ(-2, i);
    EXPECT_EQ(7, sh);
    EXPECT_EQ(-3, l);
    // This form allocates the string, and the caller frees it with delete[].
    char *s = is.readString();
    EXPECT_STREQ("ab", s);
    delete[] s;
    EXPECT_EQ(nullptr, is.readString());
    char buf[4];
    EXPECT_STREQ("", is.readString(buf, sizeof(buf)));
    EXPECT_TRUE(is.good());
    // All 20 bytes are used up by now, yet the stream stays good until a read goes past the end.
    is.readByte();
    EXPECT_FALSE(is.good());
}

TEST(Streams, StringThatDoesNotFitFails)
{
    std::stringbuf sb;
    opstream os(&sb);
    os.writeString("abcd");
    ipstream is(&sb);
    // Four characters and the terminator need five bytes, one more than there is.
    char buf[4];
    EXPECT_EQ(nullptr, is.readString(buf, sizeof(buf)));
    EXPECT_FALSE(is.good());
}

TEST(Streams, LongStringIsCutToTheLengthByte)
{
    std::string longText(300, 'x');
    std::stringbuf sb;
    opstream os(&sb);
    os.writeString(longText.c_str());
    ipstream is(&sb);
    char *s = is.readString();
    // The length byte FF already means a null string, so 254 is the longest length it can hold.
    EXPECT_EQ(std::string(254, 'x'), s);
    delete[] s;
}

TEST_F(TvTest, ObjectPointersAreNullBackReferenceOrObject)
{
    TStaticText *t = new TStaticText(TRect(1, 2, 11, 3), "Hi");
    std::stringbuf sb;
    opstream os(&sb);
    // The cast gives the null pointer a type, which the choice of operator needs.
    os << static_cast<TView *>(nullptr) << t << t;
    std::string out = bytes(sb);
    ASSERT_GE(out.size(), 2u);
    // Tag 00 is a null pointer and tag 02 an object, written as "[", its name with a length byte,
    // its data and "]".
    EXPECT_EQ('\x00', out[0]);
    EXPECT_EQ('\x02', out[1]);
    EXPECT_EQ(std::string("[\x0BTStaticText", 13), out.substr(2, 13));
    // The view part: origin, size, cursor as 16-bit pairs.
    EXPECT_EQ(std::string("\x01\x00\x02\x00\x0A\x00\x01\x00\x00\x00\x00\x00", 12),
              out.substr(15, 12));
    // The second t is tag 01 and the 16-bit index of an object already written. The index is 0, so
    // the null pointer before it took no number.
    EXPECT_EQ(std::string("\x02Hi]\x01\x00\x00", 7), out.substr(out.size() - 7));

    ipstream is(&sb);
    TView *a = nullptr, *b = nullptr, *c = nullptr;
    is >> a >> b >> c;
    EXPECT_EQ(nullptr, a);
    ASSERT_NE(nullptr, b);
    // The back reference gives the same object again and not a second copy, so it is destroyed
    // once below.
    EXPECT_EQ(b, c);
    EXPECT_TRUE(is.good());
    TStaticText *read = dynamic_cast<TStaticText *>(b);
    ASSERT_NE(nullptr, read);
    char text[256];
    read->getText(text);
    EXPECT_STREQ("Hi", text);
    EXPECT_EQ(t->getBounds(), read->getBounds());
    TObject::destroy(t);
    TObject::destroy(read);
}

// A dialog with every control, for writing and reading back.
TDialog *sampleDialog()
{
    TDialog *d = new TDialog(TRect(5, 3, 55, 18), "Stream");
    TInputLine *name = new TInputLine(TRect(10, 2, 30, 3), 12);
    d->insert(name);
    d->insert(new TLabel(TRect(2, 2, 9, 3), "~N~ame", name));
    d->insert(new TCheckBoxes(TRect(3, 4, 20, 6),
                              new TSItem("~F~irst", new TSItem("~S~econd", nullptr))));
    d->insert(
        new TRadioButtons(TRect(22, 4, 40, 7),
                          new TSItem("~L~ow", new TSItem("~M~id", new TSItem("~H~igh", nullptr)))));
    d->insert(new TStaticText(TRect(3, 8, 40, 9), "\x03Some text"));
    d->insert(new TButton(TRect(3, 11, 13, 13), "O~K~", cmOK, bfDefault));
    d->insert(new TButton(TRect(15, 11, 25, 13), "Cancel", cmCancel, bfNormal));
    d->helpCtx = 321;
    // Twelve bytes of input line, then a word for the check boxes and a word for the radio
    // buttons, in order of insertion. 2 ticks the second box as bit 1, but picks the third radio
    // button as an index.
    unsigned char rec[16] = {'J', 'o', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x02, 0x00};
    d->setData(rec);
    return d;
}

std::string written(TView *v)
{
    std::stringbuf sb;
    opstream os(&sb);
    os << v;
    // ASSERT_TRUE can't be used here, since it returns without a value.
    EXPECT_TRUE(os.good());
    return sb.str();
}

TEST_F(TvTest, DialogWrittenAndReadBackIsEqual)
{
    TDialog *d = sampleDialog();
    std::string first = written(d);

    std::stringbuf sb(first);
    ipstream is(&sb);
    TDialog *back = nullptr;
    is >> back;
    ASSERT_TRUE(is.good());
    ASSERT_NE(nullptr, back);
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(first, written(back));

    // A field left out by both writing and reading would still give equal bytes, so some are
    // checked by value.
    EXPECT_STREQ("Stream", back->title);
    EXPECT_EQ(321, back->helpCtx);
    EXPECT_EQ(d->dataSize(), back->dataSize());
    unsigned char a[16], b[16];
    d->getData(a);
    back->getData(b);
    EXPECT_EQ(0, memcmp(a, b, sizeof(a)));
    // The frame is the dialog's first subview, the input line its second.
    EXPECT_EQ(back->last, back->frame);
    EXPECT_NE(nullptr, dynamic_cast<TInputLine *>(back->last->prev()));

    // Shown on the desktop, both look the same.
    TProgram::deskTop->insert(d);
    std::string screenA = h.screenText();
    // The first dialog leaves before its copy comes, so each is drawn alone on the desktop.
    TObject::destroy(d);
    TProgram::deskTop->insert(back);
    EXPECT_EQ(screenA, h.screenText());
    TObject::destroy(back);
}

TEST_F(TvTest, LabelLinkIsTheReadControl)
{
    TDialog *d = sampleDialog();
    std::stringbuf sb(written(d));
    // The original is gone before the copy is read, so the label's link can only lead to the
    // control that was read.
    TObject::destroy(d);
    ipstream is(&sb);
    TDialog *back = nullptr;
    is >> back;
    ASSERT_NE(nullptr, back);
    TProgram::deskTop->insert(back);
    // The read dialog has the focus where the written one had it.
    TView *before = back->current;
    EXPECT_NE(nullptr, dynamic_cast<TButton *>(before));
    TView *focused = nullptr;
    // The keys are queued first because execView returns only when the dialog ends. The action
    // runs between them, while the dialog still has its focus, and Esc then ends it.
    h.key(kbAltN).action([&] { focused = back->current; }).key(kbEsc);
    TProgram::deskTop->execView(back);
    // Alt+N focuses the read input line through the read label.
    EXPECT_NE(nullptr, dynamic_cast<TInputLine *>(focused));
    TObject::destroy(back);
}

// A view of this program's own, registered the usual way.
class TCounter : public TView {
  public:
    TCounter(const TRect &r, long n) : TView(r), count(n) {}
    long count;
    static const char *const name;
    // Makes an empty object for the reader, which then fills it through read().
    static TStreamable *build() { return new TCounter(streamableInit); }

  protected:
    TCounter(StreamableInit) : TView(streamableInit), count(0) {}
    void write(opstream &os) override
    {
        // The base part goes first, and read() must take the parts in the same order, since
        // nothing in the stream tells them apart.
        TView::write(os);
        os << count;
    }
    void *read(ipstream &is) override
    {
        TView::read(is);
        is >> count;
        return this;
    }

  private:
    const char *streamableName() const override { return name; }
};

const char *const TCounter::name = "TCounter";
// The constructor registers the class before main runs, so the name can be found by the first test
// that reads.
TStreamableClass RCounter(TCounter::name, TCounter::build, __DELTA(TCounter));

// The same without a registration.
class TStray : public TCounter {
  public:
    TStray(const TRect &r) : TCounter(r, 1) {}

  private:
    // The inherited write() would work, but this name is not registered, so writing the object
    // fails the stream.
    const char *streamableName() const override { return "TStray"; }
};

TEST(Streams, OwnClassesByTheirRegisteredNames)
{
    THeadless h;
    // 123456 needs more than 16 bits, so a count cut to a word would show.
    TCounter c(TRect(0, 0, 5, 1), 123456);
    std::stringbuf sb;
    opstream os(&sb);
    os << &c;
    ipstream is(&sb);
    TCounter *back = nullptr;
    is >> back;
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(123456, back->count);
    delete back;

    TStray stray(TRect(0, 0, 5, 1));
    std::stringbuf sb2;
    opstream os2(&sb2);
    os2 << &stray;
    EXPECT_FALSE(os2.good());
}

TEST(Streams, UnknownNameAndWrongClassGiveNothing)
{
    THeadless h;
    std::stringbuf unknown(std::string("\x02[\x07TNobody]", 11));
    ipstream is(&unknown);
    // A pointer that is not null to begin with shows that the reader itself stores the null.
    TView *v = reinterpret_cast<TView *>(1);
    is >> v;
    EXPECT_EQ(nullptr, v);
    EXPECT_FALSE(is.good());

    TStaticText t(TRect(0, 0, 5, 1), "x");
    std::stringbuf sb;
    opstream os(&sb);
    os << &t;
    ipstream is2(&sb);
    // TStaticText is registered and can be read, but it is not a TButton, so the result is null
    // and the stream fails.
    TButton *b = reinterpret_cast<TButton *>(1);
    is2 >> b;
    EXPECT_EQ(nullptr, b);
    EXPECT_FALSE(is2.good());
}

TEST_F(TvTest, EveryTruncationOfADialogStreamFailsCleanly)
{
    TDialog *d = sampleDialog();
    std::string full = written(d);
    TObject::destroy(d);
    // Starts with an empty stream and stops one byte short of the whole, where only the closing
    // "]" is missing.
    for (size_t n = 0; n < full.size(); n++) {
        std::stringbuf sb(full.substr(0, n));
        ipstream is(&sb);
        TDialog *back = nullptr;
        is >> back;
        EXPECT_FALSE(is.good()) << "cut at " << n;
        if (back)
            TObject::destroy(back);
    }
}

TEST_F(TvTest, FileStreamsRoundTrip)
{
    // mkstemp writes the real name over the X's, so this must be an array that can be changed.
    char path[] = "/tmp/tvstreamXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    TDialog *d = sampleDialog();
    std::string expected = written(d);
    {
        // The block ends the stream's life, which writes out and closes the file before it is
        // opened for reading.
        ofpstream out(path);
        ASSERT_TRUE(out.good());
        out << static_cast<TView *>(d);
    }
    TObject::destroy(d);
    {
        fpstream in(path, std::ios::in);
        ASSERT_TRUE(in.good());
        TDialog *back = nullptr;
        in >> back;
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(expected, written(back));
        TObject::destroy(back);
    }
    unlink(path);
    // The file has just been removed, so opening it must fail.
    ifpstream missing(path);
    EXPECT_FALSE(missing.good());
}

}  // namespace

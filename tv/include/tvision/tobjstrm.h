// Object streams: binary streams of little-endian numbers, length-prefixed
// strings and whole objects. An object is written as its registered class
// name followed by the class's own data, and read back by looking the name
// up in the registry of streamable classes, building an empty object and
// letting it read its data.
//
// Layout on the stream: char 1 byte, short and int 2 bytes, long 4 bytes,
// all little-endian. A string is a length byte (0 to 254) and its bytes; a
// null string is the byte 0xFF. An object pointer is 0x00 for null, 0x01
// and a 16-bit index for an object already written to (read from) this
// stream, or 0x02 followed by the object: '[', its name as a string, its
// data, ']'.
//
// Each class is declared once its Uses_ macro is defined (see uses.h); the
// header may be read again with more of them.

#include <tvision/uses.h>

#ifndef TVISION_TOBJSTRM_H
#define TVISION_TOBJSTRM_H

#include <tvision/ttypes.h>
#include <cstddef>
#include <fstream>
#include <ios>
#include <map>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

class opstream;
class ipstream;
class TStreamable;
class TStreamableClass;

// Passed to the constructor that builds an empty object for reading; that
// constructor must do no work of its own.
class StreamableInit {};
extern StreamableInit streamableInit;

typedef TStreamable *(*BUILDER)();

// Our registry hands back the TStreamable pointer that build() made, so no
// offset between a class and its TStreamable part is needed; __DELTA only
// keeps the usual registration line compiling.
#define __DELTA(d) 0

// Forces a registration object of another file to be linked in.
// s names a declaration, which no parentheses may enclose.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define __link(s)                                                                                  \
    extern TStreamableClass s;                                                                     \
    [[maybe_unused]] static const void *const __link_##s = &s;
// NOLINTEND(bugprone-macro-parentheses)
#endif

#if defined(Uses_TStreamable) && !defined(TVISION_CLASS_TStreamable)
#define TVISION_CLASS_TStreamable
// Base of every class that can be written to and read from an object
// stream. A streamable class names itself, writes its data, and reads the
// same data into an object built by its registered build function.
class TStreamable {
    friend class opstream;
    friend class ipstream;

  public:
    virtual ~TStreamable() {}

  private:
    virtual const char *streamableName() const = 0;
    // True for an object that a failed read left without anyone to own it
    // (a view not inserted anywhere); the stream then deletes it.
    virtual bool streamOrphan() const { return false; }

  protected:
    // Returns the object as the most-derived class's this pointer.
    virtual void *read(ipstream &) = 0;
    virtual void write(opstream &) = 0;
};
#endif

#if defined(Uses_TStreamableClass) && !defined(TVISION_CLASS_TStreamableClass)
#define TVISION_CLASS_TStreamableClass
// Registration of one streamable class: constructing a TStreamableClass
// object (usually a global) enters name and build function in the registry.
class TStreamableClass {
  public:
    TStreamableClass(const char *aName, BUILDER aBuild, int aDelta);
    // The registered class of that name, or 0.
    TV_PROJECT_ONLY static const TStreamableClass *lookup(const char *aName);

    const char *name;
    BUILDER build;
    int delta;
};
#endif

#if defined(Uses_pstream) && !defined(TVISION_CLASS_pstream)
#define TVISION_CLASS_pstream
// The state of a stream: good until a read or write fails, a string does
// not fit, a class is not registered or a file does not open.
class pstream {
  public:
    enum StreamableError { peNotRegistered = 1, peInvalidType = 2 };
    enum PointerTypes { ptNull, ptIndexed, ptObject };

    explicit pstream(std::streambuf *sb);
    virtual ~pstream();

    int rdstate() const { return state; }
    int eof() const { return state & std::ios::eofbit; }
    int fail() const { return state & (std::ios::failbit | std::ios::badbit); }
    int bad() const { return state & std::ios::badbit; }
    int good() const { return state == 0; }
    void clear(int aState = 0) { state = aState; }
    explicit operator bool() const { return !fail(); }
    int operator!() const { return fail(); }
    std::streambuf *rdbuf() const { return bp; }

  protected:
    pstream();
    void init(std::streambuf *sb);
    void setstate(int aState) { state |= aState; }
    void error(StreamableError);

    std::streambuf *bp;
    int state;
};
#endif

#if defined(Uses_ipstream) && !defined(TVISION_CLASS_ipstream)
#define TVISION_CLASS_ipstream
// Reading side.
class ipstream : virtual public pstream {
  public:
    explicit ipstream(std::streambuf *sb);
    ~ipstream() override;

    std::streampos tellg();
    // Moving the read position forgets the objects read so far.
    ipstream &seekg(std::streampos pos);
    ipstream &seekg(std::streamoff off, std::ios::seekdir dir);

    uchar readByte();
    void readBytes(void *data, size_t sz);
    ushort readWord();
    TV_PROJECT_ONLY uint32_t readLong();
    // A string allocated with new[] (0 for the null string).
    char *readString();
    // Reads a string into buf; fails (leaving an empty string) when it does
    // not fit into maxLen bytes with its terminator.
    char *readString(char *buf, unsigned maxLen);

    // Reads an object written with opstream::writeObject (0 on any error).
    // A back reference gives the same object again: whoever took it first
    // owns it.
    TStreamable *readObject();
    // Marks the stream failed because obj, just read, was not of the class
    // the caller expected; deletes obj when it was built by that read.
    void discard(TStreamable *obj);
    void *readData(const TStreamableClass *c, TStreamable *mem);

    friend ipstream &operator>>(ipstream &, signed char &);
    friend ipstream &operator>>(ipstream &, unsigned char &);
    friend ipstream &operator>>(ipstream &, char &);
    friend ipstream &operator>>(ipstream &, signed short &);
    friend ipstream &operator>>(ipstream &, unsigned short &);
    friend ipstream &operator>>(ipstream &, signed int &);
    friend ipstream &operator>>(ipstream &, unsigned int &);
    friend ipstream &operator>>(ipstream &, signed long &);
    friend ipstream &operator>>(ipstream &, unsigned long &);
    friend ipstream &operator>>(ipstream &, TStreamable &);

  protected:
    ipstream();
    const TStreamableClass *readPrefix();
    void readSuffix();

  private:
    void dropOrphans(size_t from, TStreamable *keep);

    std::vector<TStreamable *> objs;
    bool lastFresh = false;
    int depth = 0;
};
#endif

#if defined(Uses_opstream) && !defined(TVISION_CLASS_opstream)
#define TVISION_CLASS_opstream
// Writing side.
class opstream : virtual public pstream {
  public:
    explicit opstream(std::streambuf *sb);
    ~opstream() override;

    std::streampos tellp();
    // Moving the write position forgets the objects written so far.
    opstream &seekp(std::streampos pos);
    opstream &seekp(std::streamoff off, std::ios::seekdir dir);
    opstream &flush();

    void writeByte(uchar ch);
    void writeBytes(const void *data, size_t sz);
    void writeWord(ushort us);
    TV_PROJECT_ONLY void writeLong(uint32_t ul);
    // A length byte and the text (at most 254 bytes); 0 writes the null string.
    void writeString(const char *str);

    void writeObject(const TStreamable *t);
    void writeData(TStreamable &t);

    friend opstream &operator<<(opstream &, signed char);
    friend opstream &operator<<(opstream &, unsigned char);
    friend opstream &operator<<(opstream &, char);
    friend opstream &operator<<(opstream &, signed short);
    friend opstream &operator<<(opstream &, unsigned short);
    friend opstream &operator<<(opstream &, signed int);
    friend opstream &operator<<(opstream &, unsigned int);
    friend opstream &operator<<(opstream &, signed long);
    friend opstream &operator<<(opstream &, unsigned long);
    friend opstream &operator<<(opstream &, TStreamable &);

  protected:
    opstream();
    void writePrefix(const TStreamable &t);
    void writeSuffix(const TStreamable &t);

  private:
    std::map<const TStreamable *, ushort> objs;
};
#endif

// Objects by pointer, for any streamable class: 0 (null), a back reference
// or the object itself. Reading an object of an unexpected class gives 0.
#if defined(Uses_TStreamable) && defined(Uses_opstream) && !defined(TVISION_STREAM_OUT_POINTERS)
#define TVISION_STREAM_OUT_POINTERS
template <class T, typename std::enable_if<std::is_base_of<TStreamable, T>::value, int>::type = 0>
inline opstream &operator<<(opstream &os, T *t)
{
    os.writeObject(t);
    return os;
}
#endif

#if defined(Uses_TStreamable) && defined(Uses_ipstream) && !defined(TVISION_STREAM_IN_POINTERS)
#define TVISION_STREAM_IN_POINTERS
template <class T, typename std::enable_if<std::is_base_of<TStreamable, T>::value, int>::type = 0>
inline ipstream &operator>>(ipstream &is, T *&t)
{
    TStreamable *s = is.readObject();
    t = dynamic_cast<T *>(s);
    if (s && !t)
        is.discard(s);
    return is;
}
#endif

#if defined(Uses_iopstream) && !defined(TVISION_CLASS_iopstream)
#define TVISION_CLASS_iopstream
// Reading and writing on one stream.
class iopstream : public ipstream, public opstream {
  public:
    explicit iopstream(std::streambuf *sb);
    ~iopstream() override;

  protected:
    iopstream();
};
#endif

#if defined(Uses_fpbase) && !defined(TVISION_CLASS_fpbase)
#define TVISION_CLASS_fpbase
// The file underneath the file streams; binary mode is always added.
class fpbase : virtual public pstream {
  public:
    fpbase();
    fpbase(const char *name, std::ios::openmode omode);
    ~fpbase() override;
    void open(const char *name, std::ios::openmode omode);
    void close();
    int is_open() const { return buf.is_open(); }
    std::filebuf *rdbuf() { return &buf; }

  private:
    std::filebuf buf;
};
#endif

#if defined(Uses_ifpstream) && !defined(TVISION_CLASS_ifpstream)
#define TVISION_CLASS_ifpstream
// A file to read objects from.
class ifpstream : public fpbase, public ipstream {
  public:
    ifpstream();
    ifpstream(const char *name, std::ios::openmode omode = std::ios::in);
    ~ifpstream() override;
    void open(const char *name, std::ios::openmode omode = std::ios::in);
};
#endif

#if defined(Uses_ofpstream) && !defined(TVISION_CLASS_ofpstream)
#define TVISION_CLASS_ofpstream
// A file to write objects to.
class ofpstream : public fpbase, public opstream {
  public:
    ofpstream();
    ofpstream(const char *name, std::ios::openmode omode = std::ios::out);
    ~ofpstream() override;
    void open(const char *name, std::ios::openmode omode = std::ios::out);
};
#endif

#if defined(Uses_fpstream) && !defined(TVISION_CLASS_fpstream)
#define TVISION_CLASS_fpstream
// A file to read and write objects.
class fpstream : public fpbase, public iopstream {
  public:
    fpstream();
    fpstream(const char *name, std::ios::openmode omode);
    ~fpstream() override;
    void open(const char *name, std::ios::openmode omode);
};
#endif

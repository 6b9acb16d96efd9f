/*
 * Writes objects to a stream buffer and builds them again from it, finding each class by name in a
 * registry that TStreamableClass objects fill as they are constructed. An object sent by pointer
 * goes out as a tag byte, '[', its class name, its own data and ']'. Both sides enter it in objs
 * before its data, so a pointer met again travels as an index, and shared or circular references
 * come back intact. Errors gather in state bits: once a read has failed, later reads yield zeros,
 * so a caller can test fail() once at the end.
 */
#include <tvision/tobjstrm.h>

#include <cstring>
#include <map>
#include <string>

StreamableInit streamableInit;

// ---- Registry --------------------------------------------------------------

// Built on first use, because registrations run during static
// initialisation in no particular order.
static std::map<std::string, const TStreamableClass *> &registry()
{
    static std::map<std::string, const TStreamableClass *> classes;
    return classes;
}

TStreamableClass::TStreamableClass(const char *aName, BUILDER aBuild, int aDelta)
    : name(aName), build(aBuild), delta(aDelta)
{
    // The map holds this object's address, so the object must live as long as lookups are made.
    // emplace() keeps the first entry when a name is registered twice.
    registry().emplace(aName, this);
}

const TStreamableClass *TStreamableClass::lookup(const char *aName)
{
    auto it = registry().find(aName);
    return it == registry().end() ? 0 : it->second;
}

// ---- pstream ---------------------------------------------------------------

pstream::pstream(std::streambuf *sb) : bp(nullptr), state(0) { init(sb); }

pstream::pstream() : bp(nullptr), state(0) {}

pstream::~pstream() {}

void pstream::init(std::streambuf *sb)
{
    bp = sb;
    state = sb ? 0 : std::ios::badbit;
}

void pstream::error(StreamableError) { setstate(std::ios::failbit); }

// Moves the position of sb for `which`; false when it cannot.
static bool seekTo(std::streambuf *sb, std::streamoff off, std::ios::seekdir dir,
                   std::ios::openmode which)
{
    return sb && sb->pubseekoff(off, dir, which) != std::streampos(-1);
}

// ---- ipstream --------------------------------------------------------------

ipstream::ipstream(std::streambuf *sb) { init(sb); }

ipstream::ipstream() {}

ipstream::~ipstream() {}

std::streampos ipstream::tellg()
{
    if (!bp)
        return std::streampos(-1);
    return bp->pubseekoff(0, std::ios::cur, std::ios::in);
}

ipstream &ipstream::seekg(std::streampos pos) { return seekg(std::streamoff(pos), std::ios::beg); }

ipstream &ipstream::seekg(std::streamoff off, std::ios::seekdir dir)
{
    // Numbering starts again at 0 after a seek. seekp() does the same, so a record written after a
    // seek should also be reached by a seek, or its indexes would point at other objects.
    objs.clear();
    if (!seekTo(bp, off, dir, std::ios::in))
        setstate(std::ios::failbit);
    return *this;
}

uchar ipstream::readByte()
{
    if (!bp || fail())
        return 0;
    // sbumpc() gives 0 to 255 or eof, so an int is needed to tell a 0xFF byte from the end of the
    // data.
    int c = bp->sbumpc();
    if (c == std::char_traits<char>::eof()) {
        setstate(std::ios::eofbit | std::ios::failbit);
        return 0;
    }
    return uchar(c);
}

void ipstream::readBytes(void *data, size_t sz)
{
    if (sz == 0)
        return;
    std::streamsize n = 0;
    if (bp && !fail())
        n = bp->sgetn(static_cast<char *>(data), std::streamsize(sz));
    // On a short read the rest is zeroed, so that no caller sees uninitialised bytes: with sz 4
    // and one byte left, n is 1 and three bytes are cleared. After an earlier failure n stays 0
    // and the whole buffer is cleared.
    if (n < std::streamsize(sz)) {
        setstate(std::ios::eofbit | std::ios::failbit);
        memset(static_cast<char *>(data) + n, 0, sz - size_t(n));
    }
}

ushort ipstream::readWord()
{
    uchar b[2];
    readBytes(b, 2);
    return ushort(b[0] | (b[1] << 8));
}

uint32_t ipstream::readLong()
{
    uchar b[4];
    readBytes(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// The caller owns the result and frees it with delete[]. Null means that a null string was written
// or the length could not be read; if the text itself breaks off, the buffer still comes back,
// padded with zeros.
char *ipstream::readString()
{
    uchar len = readByte();
    if (fail() || len == 0xFF)
        return nullptr;
    char *buf = new char[len + 1];
    readBytes(buf, len);
    buf[len] = 0;
    return buf;
}

char *ipstream::readString(char *buf, unsigned maxLen)
{
    if (maxLen == 0)
        return nullptr;
    buf[0] = 0;
    uchar len = readByte();
    if (fail())
        return nullptr;
    if (len == 0xFF)
        return buf;
    // One place is kept for the terminator: with maxLen 10, a length of 9 fits and 10 is refused
    // with its text left unread.
    if (len >= maxLen) {
        setstate(std::ios::failbit);
        return nullptr;
    }
    readBytes(buf, len);
    buf[len] = 0;
    return buf;
}

const TStreamableClass *ipstream::readPrefix()
{
    if (readByte() != '[') {
        error(peInvalidType);
        return nullptr;
    }
    char name[256];
    if (!readString(name, sizeof(name)))
        return nullptr;
    const TStreamableClass *pc = TStreamableClass::lookup(name);
    if (!pc)
        error(peNotRegistered);
    return pc;
}

void ipstream::readSuffix()
{
    if (readByte() != ']')
        error(peInvalidType);
}

void *ipstream::readData(const TStreamableClass *, TStreamable *mem) { return mem->read(*this); }

// Reads one pointer: the tag selects null, an object met before, or a new one. A null result is
// therefore not an error by itself; fail() tells the two apart.
TStreamable *ipstream::readObject()
{
    lastFresh = false;
    uchar ch = readByte();
    if (fail())
        return nullptr;
    switch (ch) {
    case ptNull: return nullptr;
    case ptIndexed: {
        ushort index = readWord();
        if (fail() || index >= objs.size()) {
            error(peInvalidType);
            return nullptr;
        }
        return objs[index];
    }
    case ptObject: {
        const TStreamableClass *pc = readPrefix();
        if (!pc)
            return nullptr;
        TStreamable *mem = pc->build();
        // Entered before its data is read, so that the data may refer to it.
        size_t slot = objs.size();
        objs.push_back(mem);
        // depth counts the calls nested through the objects' own read(). Only the outermost may
        // clean up, because until then an enclosing object may still take hold of what was built.
        depth++;
        readData(pc, mem);
        readSuffix();
        depth--;
        if (depth == 0 && fail())
            dropOrphans(slot + 1, mem);
        // Nested calls have overwritten lastFresh, so it is set last. The table is checked because
        // a seek or discard() during the read could have removed mem from it.
        lastFresh = objs.size() > slot && objs[slot] == mem;
        return mem;
    }
    default: error(peInvalidType); return nullptr;
    }
}

// After a failed read, the objects it built that nobody took (a view read
// as another's reference before the stream broke off) are deleted; keep is
// the object handed to the caller.
void ipstream::dropOrphans(size_t from, TStreamable *keep)
{
    // Gathered first and deleted afterwards, so that each object is asked streamOrphan() before
    // any of them is destroyed here.
    std::vector<TStreamable *> orphans;
    for (size_t i = from; i < objs.size(); i++) {
        TStreamable *o = objs[i];
        if (o && o != keep && o->streamOrphan())
            orphans.push_back(o);
        // The stream has failed: nothing read later may refer back to these.
        objs[i] = nullptr;
    }
    for (TStreamable *o : orphans)
        delete o;
}

// Refuses the object the last readObject() returned. It is deleted only if that call built it; one
// reached through an index belongs to an earlier reader. Its table entry is cleared so that no
// later index yields a dangling pointer.
void ipstream::discard(TStreamable *obj)
{
    setstate(std::ios::failbit);
    if (lastFresh && obj) {
        for (auto &o : objs)
            if (o == obj)
                o = nullptr;
        delete obj;
    }
    lastFresh = false;
}

ipstream &operator>>(ipstream &ps, signed char &ch)
{
    ch = static_cast<signed char>(ps.readByte());
    return ps;
}
ipstream &operator>>(ipstream &ps, unsigned char &ch)
{
    ch = ps.readByte();
    return ps;
}
ipstream &operator>>(ipstream &ps, char &ch)
{
    ch = static_cast<char>(ps.readByte());
    return ps;
}
ipstream &operator>>(ipstream &ps, signed short &sh)
{
    sh = static_cast<short>(ps.readWord());
    return ps;
}
ipstream &operator>>(ipstream &ps, unsigned short &sh)
{
    sh = ps.readWord();
    return ps;
}
ipstream &operator>>(ipstream &ps, signed int &i)
{
    // An int travels as 16 bits; the cast to short restores its sign, so 0xFFFE becomes -2 and not
    // 65534.
    i = static_cast<short>(ps.readWord());
    return ps;
}
ipstream &operator>>(ipstream &ps, unsigned int &i)
{
    i = ps.readWord();
    return ps;
}
ipstream &operator>>(ipstream &ps, signed long &l)
{
    l = static_cast<int32_t>(ps.readLong());
    return ps;
}
ipstream &operator>>(ipstream &ps, unsigned long &l)
{
    l = ps.readLong();
    return ps;
}

ipstream &operator>>(ipstream &ps, TStreamable &t)
{
    // Fills an object that already exists, so there is no tag byte and nothing is built; the
    // counterpart is operator<< for a reference, which calls writeData() directly.
    const TStreamableClass *pc = ps.readPrefix();
    if (pc) {
        ps.readData(pc, &t);
        ps.readSuffix();
    }
    return ps;
}

// ---- opstream --------------------------------------------------------------

opstream::opstream(std::streambuf *sb) { init(sb); }

opstream::opstream() {}

opstream::~opstream() {}

std::streampos opstream::tellp()
{
    if (!bp)
        return std::streampos(-1);
    return bp->pubseekoff(0, std::ios::cur, std::ios::out);
}

opstream &opstream::seekp(std::streampos pos) { return seekp(std::streamoff(pos), std::ios::beg); }

opstream &opstream::seekp(std::streamoff off, std::ios::seekdir dir)
{
    objs.clear();
    if (!seekTo(bp, off, dir, std::ios::out))
        setstate(std::ios::failbit);
    return *this;
}

opstream &opstream::flush()
{
    if (bp && bp->pubsync() == -1)
        setstate(std::ios::badbit);
    return *this;
}

void opstream::writeByte(uchar ch)
{
    if (!bp || bp->sputc(char(ch)) == std::char_traits<char>::eof())
        setstate(std::ios::badbit);
}

void opstream::writeBytes(const void *data, size_t sz)
{
    if (sz == 0)
        return;
    if (!bp ||
        bp->sputn(static_cast<const char *>(data), std::streamsize(sz)) != std::streamsize(sz))
        setstate(std::ios::badbit);
}

void opstream::writeWord(ushort us)
{
    uchar b[2] = {uchar(us), uchar(us >> 8)};
    writeBytes(b, 2);
}

void opstream::writeLong(uint32_t ul)
{
    uchar b[4] = {uchar(ul), uchar(ul >> 8), uchar(ul >> 16), uchar(ul >> 24)};
    writeBytes(b, 4);
}

void opstream::writeString(const char *str)
{
    if (!str) {
        writeByte(0xFF);
        return;
    }
    // The length byte holds at most 254 (255 marks the null string), so a
    // longer text is cut rather than written with a wrong length.
    size_t len = strlen(str);
    if (len > 254)
        len = 254;
    writeByte(uchar(len));
    writeBytes(str, len);
}

void opstream::writePrefix(const TStreamable &t)
{
    writeByte('[');
    writeString(t.streamableName());
}

void opstream::writeSuffix(const TStreamable &) { writeByte(']'); }

void opstream::writeData(TStreamable &t)
{
    if (!TStreamableClass::lookup(t.streamableName())) {
        error(peNotRegistered);
        return;
    }
    // The number is the table's size before the entry, 0 for the first object. It is entered
    // before t.write(), so that data pointing back at t is written as an index instead of
    // recursing without end.
    objs.emplace(&t, ushort(objs.size()));
    writePrefix(t);
    t.write(*this);
    writeSuffix(t);
}

void opstream::writeObject(const TStreamable *t)
{
    if (!t) {
        writeByte(ptNull);
        return;
    }
    // Objects are known by address, so each must stay alive until the writing is done; a new one
    // at a freed address would be taken for the old.
    auto it = objs.find(t);
    if (it != objs.end()) {
        writeByte(ptIndexed);
        writeWord(it->second);
        return;
    }
    writeByte(ptObject);
    writeData(*const_cast<TStreamable *>(t));
}

opstream &operator<<(opstream &ps, signed char ch)
{
    ps.writeByte(uchar(ch));
    return ps;
}
opstream &operator<<(opstream &ps, unsigned char ch)
{
    ps.writeByte(ch);
    return ps;
}
opstream &operator<<(opstream &ps, char ch)
{
    ps.writeByte(uchar(ch));
    return ps;
}
opstream &operator<<(opstream &ps, signed short sh)
{
    ps.writeWord(ushort(sh));
    return ps;
}
opstream &operator<<(opstream &ps, unsigned short sh)
{
    ps.writeWord(sh);
    return ps;
}
opstream &operator<<(opstream &ps, signed int i)
{
    // Keeps the low 16 bits: 70000 would go out as 4464.
    ps.writeWord(ushort(i));
    return ps;
}
opstream &operator<<(opstream &ps, unsigned int i)
{
    ps.writeWord(ushort(i));
    return ps;
}
opstream &operator<<(opstream &ps, signed long l)
{
    ps.writeLong(uint32_t(l));
    return ps;
}
opstream &operator<<(opstream &ps, unsigned long l)
{
    ps.writeLong(uint32_t(l));
    return ps;
}

opstream &operator<<(opstream &ps, TStreamable &t)
{
    ps.writeData(t);
    return ps;
}

// ---- iopstream and the file streams ------------------------------------------

iopstream::iopstream(std::streambuf *sb) { init(sb); }

iopstream::iopstream() {}

iopstream::~iopstream() {}

fpbase::fpbase() { init(&buf); }

fpbase::fpbase(const char *name, std::ios::openmode omode)
{
    init(&buf);
    open(name, omode);
}

fpbase::~fpbase() { close(); }

void fpbase::open(const char *name, std::ios::openmode omode)
{
    // Binary mode keeps the platform from translating newline bytes. A second open() without
    // close() fails and leaves the first file open.
    if (buf.is_open() || !name || !buf.open(name, omode | std::ios::binary))
        setstate(std::ios::failbit);
    else
        clear();
}

void fpbase::close()
{
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (buf.is_open() && !buf.close())
        setstate(std::ios::failbit);
}

ifpstream::ifpstream() {}

ifpstream::ifpstream(const char *name, std::ios::openmode omode)
    : fpbase(name, omode | std::ios::in)
{
}

ifpstream::~ifpstream() {}

void ifpstream::open(const char *name, std::ios::openmode omode)
{
    fpbase::open(name, omode | std::ios::in);
}

ofpstream::ofpstream() {}

// With out alone the file is emptied on opening; add in or app to keep its contents.
ofpstream::ofpstream(const char *name, std::ios::openmode omode)
    : fpbase(name, omode | std::ios::out)
{
}

ofpstream::~ofpstream() {}

void ofpstream::open(const char *name, std::ios::openmode omode)
{
    fpbase::open(name, omode | std::ios::out);
}

fpstream::fpstream() {}

fpstream::fpstream(const char *name, std::ios::openmode omode) : fpbase(name, omode) {}

fpstream::~fpstream() {}

void fpstream::open(const char *name, std::ios::openmode omode) { fpbase::open(name, omode); }

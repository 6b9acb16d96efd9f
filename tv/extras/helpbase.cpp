/*
 * Stores help topics in a file and reads them back: a 12-byte header comes first, then the topic
 * records, then an index record that maps context numbers to topic positions. Opening a file
 * checks the header, loads the index and test-reads the topics it points to; getTopic later seeks
 * to one position and reads that topic. For writing, contexts are queued with
 * recordPositionInIndex before putTopic appends the topic at indexPos, and finish then puts the
 * index after the last topic and fills in the header. A topic keeps its text unwrapped and derives
 * its lines on demand, guarded by laidOut.
 */
#include <tvision/helpbase.h>
#include <tvision/tobjstrm.h>

#include <algorithm>
#include <cstring>

namespace {

const uint32_t helpSignature = 0x46484246;  // "FBHF"
// Three 32-bit values: the signature, the byte count after the first eight bytes, and the index
// position. It is also the starting indexPos, so the first topic of a new file lands right behind
// the header.
const long headerSize = 12;
const char *const topicName = "THelpTopic";
const char *const indexName = "THelpIndex";
// Pointer type byte of an object written in full, and the brackets round it.
const uchar ptObjectByte = 0x02, recordOpen = '[', recordClose = ']';

long remaining(ipstream &is, long end) { return end - long(is.tellg()); }

}  // namespace

// ---- THelpTopic ----------------------------------------------------------

THelpTopic::THelpTopic() : width(0), laidOut(False) {}

void THelpTopic::addParagraph(Boolean wrap, const std::string &text)
{
    paragraphs.push_back(TParagraph{wrap, text});
    // The line table holds offsets into the old text, so it must be rebuilt before the next use.
    laidOut = False;
}

void THelpTopic::addCrossRef(const TCrossRef &ref) { crossRefs.push_back(ref); }

size_t THelpTopic::textLength() const
{
    size_t n = 0;
    for (const TParagraph &p : paragraphs)
        n += p.text.size();
    return n;
}

void THelpTopic::setWidth(int aWidth)
{
    aWidth = std::max(aWidth, 1);
    if (aWidth != width)
        laidOut = False;
    width = aWidth;
}

// Splits every paragraph into lines: a line ends at a line end (not
// shown) or, in a wrapping paragraph, after the last blank at or before
// the width (a blank just past the last column goes with the line, so a
// word that ends at the width stays on it); a line with no such blank
// after its first character is cut at the width.
void THelpTopic::layOut()
{
    if (laidOut)
        return;
    lines.clear();
    // Line starts count from the first character of the first paragraph, as if the paragraphs were
    // joined. Cross reference offsets use the same numbering, less one.
    size_t base = 0;
    // The width is 0 until setWidth is called; with w at 0 the cut could fall on pos itself and
    // the loop would never move on.
    const size_t w = size_t(std::max(width, 1));
    for (const TParagraph &p : paragraphs) {
        const std::string &t = p.text;
        size_t pos = 0;
        while (pos < t.size()) {
            size_t nl = t.find('\n', pos);
            if (nl == std::string::npos)
                nl = t.size();
            if (p.wrap && nl - pos > w) {
                // With w = 4, "ab cd ef" is searched back from index 4 to the blank at 2, giving
                // the line "ab ". With w = 5 the blank at index 5 is taken too, so the line is "ab
                // cd ", one longer than the width. Reading t[pos + w] stays in range because nl is
                // beyond it.
                size_t cut = pos + w;
                for (size_t i = pos + w; i > pos; --i)
                    if (t[i] == ' ') {
                        cut = i + 1;
                        break;
                    }
                lines.push_back(Line{base + pos, cut - pos});
                pos = cut;
            } else {
                lines.push_back(Line{base + pos, nl - pos});
                pos = nl + 1;
            }
        }
        base += t.size();
    }
    laidOut = True;
}

int THelpTopic::numLines()
{
    layOut();
    return int(lines.size());
}

char *THelpTopic::getLine(int line, char *buffer, int bufLen)
{
    if (bufLen <= 0)
        return buffer;
    // Emptied before the range check, so a line number outside 1 to numLines gives an empty
    // string.
    buffer[0] = 0;
    layOut();
    if (line < 1 || size_t(line) > lines.size())
        return buffer;
    const Line &l = lines[size_t(line) - 1];
    size_t n = std::min(l.length, size_t(bufLen - 1));
    // The line may span no paragraph boundary: lines are made per paragraph.
    size_t start = l.start;
    // Turns the joined offset back into a paragraph and a place in it, by taking off the length of
    // the paragraphs passed on the way.
    for (const TParagraph &p : paragraphs) {
        if (start < p.text.size()) {
            memcpy(buffer, p.text.data() + start, n);
            break;
        }
        start -= p.text.size();
    }
    buffer[n] = 0;
    return buffer;
}

void THelpTopic::getCrossRef(int i, TPoint &loc, uchar &length, int &ref)
{
    layOut();
    if (i < 0 || size_t(i) >= crossRefs.size()) {
        loc.x = loc.y = 0;
        length = 0;
        ref = 0;
        return;
    }
    const TCrossRef &c = crossRefs[size_t(i)];
    // Offsets in references count from 1. For lines starting at 0, 6 and 12, offset 9 gives at =
    // 8; upper_bound stops at the line starting at 12, so the line before it is the one, and loc
    // becomes x = 2, y = 2.
    size_t at = size_t(std::max(c.offset, 1) - 1);
    auto it = std::upper_bound(lines.begin(), lines.end(), at,
                               [](size_t v, const Line &l) { return v < l.start; });
    size_t lineIndex = it == lines.begin() ? 0 : size_t(it - lines.begin()) - 1;
    loc.y = int(lineIndex) + 1;
    loc.x = lines.empty() ? 0 : int(at - lines[lineIndex].start);
    length = c.length;
    ref = c.ref;
}

void THelpTopic::write(opstream &os) const
{
    os.writeWord(ushort(paragraphs.size()));
    for (const TParagraph &p : paragraphs) {
        os.writeWord(ushort(p.text.size()));
        os.writeWord(ushort(p.wrap ? 1 : 0));
        os.writeBytes(p.text.data(), p.text.size());
    }
    os.writeWord(ushort(crossRefs.size()));
    for (const TCrossRef &c : crossRefs) {
        os.writeWord(ushort(c.ref));
        os.writeWord(ushort(c.offset));
        os.writeByte(c.length);
    }
}

Boolean THelpTopic::read(ipstream &is, long end)
{
    paragraphs.clear();
    crossRefs.clear();
    laidOut = False;
    // Taken as signed, so a stored count above 32767 turns negative and is refused.
    int count = int16_t(is.readWord());
    if (is.fail() || count < 0)
        return False;
    for (int i = 0; i < count; ++i) {
        ushort size = is.readWord();
        int16_t wrap = int16_t(is.readWord());
        // Checked before the buffer is made, so a size that runs past the end of the file is
        // refused without reading.
        if (is.fail() || size > remaining(is, end))
            return False;
        std::string text(size, '\0');
        is.readBytes(&text[0], size);
        if (is.fail())
            return False;
        paragraphs.push_back(TParagraph{Boolean(wrap != 0), std::move(text)});
    }
    int refs = int16_t(is.readWord());
    // Each reference takes five bytes.
    if (is.fail() || refs < 0 || long(refs) * 5 > remaining(is, end))
        return False;
    const size_t total = textLength();
    for (int i = 0; i < refs; ++i) {
        TCrossRef c;
        c.ref = ushort(is.readWord());
        c.offset = int16_t(is.readWord());
        c.length = is.readByte();
        // A reference must lie wholly inside the text: in a topic of 10 characters, offset 8 with
        // length 3 just fits (7 + 3), while offset 9 with length 3 is refused.
        if (is.fail() || c.offset < 1 || size_t(c.offset) - 1 + c.length > total)
            return False;
        crossRefs.push_back(c);
    }
    return True;
}

// ---- THelpIndex ----------------------------------------------------------

long THelpIndex::position(int context) const
{
    if (context < 0 || size_t(context) >= index.size())
        return -1;
    return index[size_t(context)];
}

void THelpIndex::add(int context, long pos)
{
    if (context < 0)
        return;
    // Gaps are filled with -1, which position also returns for contexts out of range: adding
    // context 5 to an empty index makes six entries, with 0 to 4 unset. Adding a context again
    // replaces its position.
    if (size_t(context) >= index.size())
        index.resize(size_t(context) + 1, -1);
    index[size_t(context)] = pos;
}

void THelpIndex::write(opstream &os) const
{
    os.writeWord(ushort(index.size()));
    for (long pos : index)
        os.writeLong(uint32_t(int32_t(pos)));
}

Boolean THelpIndex::read(ipstream &is)
{
    index.clear();
    ushort count = is.readWord();
    for (ushort i = 0; i < count && !is.fail(); ++i)
        index.push_back(int32_t(is.readLong()));
    return Boolean(!is.fail());
}

// ---- THelpFile -----------------------------------------------------------

THelpFile::THelpFile(fpstream &s)
    : stream(&s), index(new THelpIndex), modified(False), indexPos(headerSize), status(hfOK),
      fileSize(0)
{
    if (!s.is_open()) {
        status = hfNoFile;
        return;
    }
    s.seekg(0, std::ios::end);
    fileSize = long(s.tellg());
    if (s.fail() || fileSize <= 0) {
        // Nothing there: a new file for writing, unusable for reading.
        s.clear();
        fileSize = 0;
        status = hfBadFormat;
        return;
    }
    // Stays set through the checks below, so each early return leaves the file closed to getTopic.
    status = hfBadFormat;
    if (fileSize < headerSize)
        return;
    s.seekg(0);
    uint32_t signature = s.readLong();
    uint32_t size = s.readLong();
    uint32_t where = s.readLong();
    if (s.fail() || signature != helpSignature || long(size) > fileSize - 8 ||
        long(where) < headerSize || long(where) >= fileSize)
        return;
    indexPos = long(where);
    s.seekg(indexPos);
    if (!readRecordStart(indexName) || !index->read(s) || !readRecordEnd())
        return;
    // Every topic is read once now, so that a damaged file is found when
    // it is opened rather than when a topic is shown.
    THelpTopic topic;
    for (long pos : index->index)
        if (pos > 0 && !readTopicAt(pos, topic))
            return;
    status = hfOK;
}

Boolean THelpFile::good() const { return Boolean(status == hfOK); }

THelpFile::~THelpFile()
{
    if (modified)
        finish();
    delete index;
    // The stream came in by reference but belongs to this object, so it must have been created
    // with new.
    delete stream;
}

Boolean THelpFile::readRecordStart(const char *name)
{
    char buf[16];
    uchar kind = stream->readByte();
    uchar open = stream->readByte();
    stream->readString(buf, sizeof buf);
    return Boolean(!stream->fail() && kind == ptObjectByte && open == recordOpen &&
                   strcmp(buf, name) == 0);
}

Boolean THelpFile::readRecordEnd()
{
    uchar close = stream->readByte();
    return Boolean(!stream->fail() && close == recordClose);
}

Boolean THelpFile::readTopicAt(long pos, THelpTopic &topic)
{
    if (pos < headerSize || pos >= fileSize)
        return False;
    // A failure or end-of-file state left by an earlier read would make the seek fail. It is
    // cleared again afterwards, so one bad topic does not affect the next call.
    stream->clear();
    stream->seekg(pos);
    Boolean ok =
        Boolean(readRecordStart(topicName) && topic.read(*stream, fileSize) && readRecordEnd());
    stream->clear();
    return ok;
}

THelpTopic *THelpFile::invalidTopic()
{
    THelpTopic *topic = new THelpTopic;
    topic->addParagraph(False, "\n No help available in this context.");
    return topic;
}

// The caller owns the result, which is never null: an unknown context or an unreadable topic
// yields the "no help" topic.
THelpTopic *THelpFile::getTopic(int context)
{
    long pos = status == hfOK ? index->position(context) : -1;
    if (pos > 0) {
        THelpTopic *topic = new THelpTopic;
        if (readTopicAt(pos, *topic))
            return topic;
        delete topic;
    }
    return invalidTopic();
}

void THelpFile::recordPositionInIndex(int context) { pending.push_back(context); }

void THelpFile::writeRecordStart(const char *name)
{
    stream->writeByte(ptObjectByte);
    stream->writeByte(recordOpen);
    stream->writeString(name);
}

void THelpFile::putTopic(THelpTopic *topic)
{
    // In an existing file this is where the index record starts, so the topic overwrites it. The
    // index survives in memory and finish must write it out again. All queued contexts get this
    // one position, so several can share a topic.
    stream->seekp(indexPos);
    for (int context : pending)
        index->add(context, indexPos);
    pending.clear();
    writeRecordStart(topicName);
    topic->write(*stream);
    stream->writeByte(recordClose);
    indexPos = long(stream->tellp());
    modified = True;
}

Boolean THelpFile::finish()
{
    // Cleared first so that the destructor does not write the index a second time after an
    // explicit call.
    modified = False;
    stream->seekp(indexPos);
    writeRecordStart(indexName);
    index->write(*stream);
    stream->writeByte(recordClose);
    long size = long(stream->tellp());
    // The header goes last because its size field is known only once the index has been written.
    stream->seekp(0);
    stream->writeLong(helpSignature);
    stream->writeLong(uint32_t(size - 8));
    stream->writeLong(uint32_t(indexPos));
    stream->flush();
    fileSize = size;
    return Boolean(!stream->fail());
}

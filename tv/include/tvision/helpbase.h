#ifndef TVISION_HELPBASE_H
#define TVISION_HELPBASE_H

// The help file: topics of text paragraphs with cross references, found
// through an index by help context.
//
// Layout, all numbers little-endian:
//   0   4  signature "FBHF" (0x46484246)
//   4   4  file size - 8
//   8   4  file offset of the index record
//   12     topic records, then the index record
// A record is the byte 0x02, '[', its class name as a length-prefixed
// string ("THelpTopic" or "THelpIndex"), its data, ']'.
// Topic data: int16 paragraph count; per paragraph uint16 size, int16 wrap
// flag, the text; int16 reference count; per reference int16 context,
// int16 offset (1-based, into the topic's text), uint8 length.
// Index data: uint16 count, then count int32 file offsets of topics (-1
// where a context has none).
//
// The reader checks every count, size and offset against the file: a
// damaged file sets THelpFile::status instead of being shown.

#include <tvision/uses.h>
#include <tvision/ttypes.h>
#include <tvision/objects.h>
#include <string>
#include <vector>

class ipstream;
class opstream;
class fpstream;

// One paragraph of a topic. Wrapping paragraphs are folded at the width of
// the viewer; the others keep their line ends and are shown as they stand.
struct TParagraph {
    Boolean wrap;
    std::string text;
};

// A cross reference: the topic it leads to, and where its text lies in
// the topic's text (offset is 1-based) and how long it is.
struct TCrossRef {
    int ref;
    int offset;
    uchar length;
};

// The text of one help topic and its cross references, laid out in lines
// for a given width.
class THelpTopic : public TObject {
  public:
    THelpTopic();

    void addParagraph(Boolean wrap, const std::string &text);
    void addCrossRef(const TCrossRef &ref);
    int getNumCrossRefs() const { return int(crossRefs.size()); }
    // Where reference i starts (loc.y the 1-based line, loc.x the column)
    // and how long it is and where it leads.
    void getCrossRef(int i, TPoint &loc, uchar &length, int &ref);
    // Line `line` (1-based) as a terminated string cut to bufLen - 1
    // characters; an empty string past the end.
    char *getLine(int line, char *buffer, int bufLen);
    int numLines();
    void setWidth(int aWidth);
    // The length of all paragraphs' text together.
    size_t textLength() const;

    void write(opstream &os) const;
    // Reads the topic's data, refusing sizes that pass `end` (the end of
    // the file) and references outside the text. False when refused.
    Boolean read(ipstream &is, long end);

    std::vector<TParagraph> paragraphs;
    std::vector<TCrossRef> crossRefs;

  private:
    struct Line {
        size_t start;
        size_t length;
    };
    void layOut();

    int width;
    Boolean laidOut;
    std::vector<Line> lines;
};

// File offsets of the topics, by help context.
class THelpIndex : public TObject {
  public:
    // The topic's offset, or -1 when the context has none.
    long position(int context) const;
    void add(int context, long pos);

    void write(opstream &os) const;
    Boolean read(ipstream &is);

    std::vector<long> index;
};

// Status of a help file: hfNoFile when the stream did not open,
// hfBadFormat when it is empty, truncated or not a help file.
TV_PROJECT_ONLY const ushort hfOK = 0, hfNoFile = 1, hfBadFormat = 2;

// A help file on a file stream, which it owns and deletes. Opened on an
// existing file it reads and checks the index and every topic; status
// tells the caller whether the file can be used. Opened on an empty stream
// for writing (the help compiler) it takes topics with putTopic and writes
// index and header in finish.
class THelpFile : public TObject {
  public:
    explicit THelpFile(fpstream &s);
    ~THelpFile() override;

    // A new topic for the context (the caller deletes it); the standard
    // "No help available" topic when there is none or it cannot be read.
    THelpTopic *getTopic(int context);
    static THelpTopic *invalidTopic();

    // The next topic written is the one for this context.
    void recordPositionInIndex(int context);
    void putTopic(THelpTopic *topic);
    // Writes index and header; False when the stream failed.
    TV_PROJECT_ONLY Boolean finish();
    // True when the file opened and passed its checks.
    TV_PROJECT_ONLY Boolean good() const;

    fpstream *stream;
    THelpIndex *index;
    Boolean modified;
    long indexPos;
    TV_PROJECT_ONLY ushort status;

  private:
    Boolean readTopicAt(long pos, THelpTopic &topic);
    Boolean readRecordStart(const char *name);
    Boolean readRecordEnd();
    void writeRecordStart(const char *name);

    long fileSize;
    std::vector<int> pending;
};

#endif

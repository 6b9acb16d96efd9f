// The records' field lists: a record walked, read and set through its list
// alone, as a text form of the data does it, with every field's name,
// range, bit and code names; and what the lists tell of each field.

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "records/field_list.h"
#include "records/prg_data.h"

namespace {

std::string hex(const std::string &bytes)
{
    // The buffer holds two digits and the NUL. The cast to an unsigned byte matters where char is
    // signed: 0x80 would widen to FFFFFF80 and be cut to "FF".
    std::string text;
    char digits[3];
    for (char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", unsigned(std::uint8_t(c)));
        text += digits;
    }
    return text;
}

std::string unhex(const std::string &text)
{
    std::string bytes;
    // Takes two digits at a time, so "4142" gives "AB"; a single digit left at the end is dropped,
    // and std::stoi throws on a pair that does not start with a hex digit.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// A text as one line: bytes other than printable ASCII become "?".
std::string printable(std::string text)
{
    // Where char is signed, bytes from 0x80 up are negative and caught by the first comparison,
    // elsewhere by the second. Replacing line breaks keeps the listing at one line a value, which
    // fromLines relies on.
    for (char &c : text)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return text;
}

// One line a value, "path=value", then after "  # " what the list tells
// of the field: texts as hex of their whole array and the text up to its
// terminator; numbers with their range and the names of their set bits or
// of their code.
void listFields(std::ostream &os, const fieldList &list, const void *record,
                const std::string &prefix)
{
    for (const fieldInfo &f : list) {
        // A field outside the file is marked only "not stored", whether it is compared or not.
        std::string note = f.stored ? (f.compared ? "" : ", not compared") : ", not stored";
        // A text is one value however many bytes it has, so it is written here and skips the
        // element loop. The hex covers the bytes after the terminator too, so that setField can
        // restore them.
        if (f.kind == fieldKind::text) {
            os << prefix << f.name << '=' << hex(f.bytes(record)) << "  # \""
               << printable(f.text(record)) << "\", up to " << f.max << note << '\n';
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            std::string path = prefix + f.name;
            if (f.array)
                path += "[" + std::to_string(i) + "]";
            if (f.kind == fieldKind::group) {
                // The group's own list describes one element, so the call passes that element's
                // address and a longer prefix: ricFlag of the fourth channel comes out as
                // "channels[3].ricFlag".
                listFields(os, *f.group, f.element(record, i), path + ".");
                continue;
            }
            std::int64_t v = f.value(record, i);
            os << path << '=' << v << "  # " << f.min << " to " << f.max;
            if (f.bitSet) {
                // In a bit set nameOf is asked for a bit number, otherwise for the value itself. 5
                // in a two-byte field has bits 0 and 2 set; a bit without a name appears by its
                // number.
                for (int bit = 0; bit < 8 * f.width(); ++bit)
                    if ((v >> bit) & 1)
                        os << ", "
                           << (f.nameOf(bit) ? f.nameOf(bit) : "bit " + std::to_string(bit));
            } else if (f.nameOf(v)) {
                os << ", " << f.nameOf(v);
            }
            os << note << '\n';
        }
    }
}

template <class Record> std::string listed(const Record &record)
{
    std::ostringstream os;
    listFields(os, Record::fields(), &record, "");
    return os.str();
}

// Sets one "path=value" line into record, finding the field by its path
// through the list alone. Returns false for a path the list does not know.
bool setField(const fieldList &list, void *record, const std::string &line)
{
    std::size_t equals = line.find('=');
    // A line without a note has no "  #", and end is then npos. The length passed to substr
    // becomes huge, and substr stops at the end of the line.
    std::size_t end = line.find("  #");
    std::string path = line.substr(0, equals);
    std::string value = line.substr(equals + 1, end - equals - 1);
    const fieldList *fields = &list;
    // One pass handles one step of the path. For "channels[3].ricFlag" the first finds channels,
    // reads 3 and leaves ".ricFlag"; the second looks up ricFlag in the list of the channel.
    for (;;) {
        std::size_t stop = path.find_first_of("[.");
        const fieldInfo *f = fields->find(path.substr(0, stop));
        if (!f)
            return false;
        int element = 0;
        if (stop != std::string::npos && path[stop] == '[') {
            // std::stoi stops at the "]", so the rest of the path does no harm to the index.
            element = std::stoi(path.substr(stop + 1));
            stop = path.find(']', stop);
            path.erase(0, stop + 1);
        } else {
            path.erase(0, stop == std::string::npos ? path.size() : stop);
        }
        if (f->kind == fieldKind::text) {
            // Sets the whole array rather than a string, so bytes after a terminator come back as
            // well.
            f->setBytes(record, unhex(value));
            return true;
        }
        if (f->kind != fieldKind::group) {
            std::int64_t v = std::stoll(value);
            // Asks whether the field's type can hold the value, not whether an editor would accept
            // it. Records with wild numbers can therefore be set back unchanged.
            if (!f->fits(v))
                return false;
            f->setValue(record, v, element);
            return true;
        }
        // Both must move together: the group's list describes fields relative to the start of the
        // element, not of the outer record.
        record = f->element(record, element);
        fields = f->group;
        path.erase(0, 1);  // the "." before the element's field
    }
}

template <class Record> Record fromLines(const std::string &lines)
{
    // Starts from the defaults, so a field missing from the lines keeps its default and shows up
    // when the caller compares.
    Record record;
    std::istringstream is(lines);
    std::string line;
    while (std::getline(is, line))
        EXPECT_TRUE(setField(Record::fields(), &record, line)) << line;
    return record;
}

template <class Record> std::string fileBytes(const Record &record)
{
    std::ostringstream os;
    record.write(os);
    return os.str();
}

TEST(FieldList, CallListedByName)
{
    callData c;
    std::strcpy(c.cellLine1, "FIRE");
    std::strcpy(c.cellLine2, "DISPATCH");
    c.systemType = 1;
    c.systemNumber = 3;
    c.txId = 12;
    c.rxId = 250;
    // 0x8006 is 32774 and has bits 1, 2 and 15 set; the last has no name. "FIRE" overwrites five
    // bytes of its line, and the default spaces after the terminator remain visible in the hex.
    c.options = 0x8006;
    EXPECT_EQ(listed(c), "cellLine1=464952450020202020  # \"FIRE\", up to 8\n"
                         "cellLine2=444953504154434800  # \"DISPATCH\", up to 8\n"
                         "systemType=1  # 0 to 1, RIC\n"
                         "systemNumber=3  # 0 to 50\n"
                         "txId=12  # 0 to 250\n"
                         "rxId=250  # 0 to 250\n"
                         "options=32774  # 0 to 65535, Queing, Compander, bit 15\n");
}

TEST(FieldList, FeaturesListedByName)
{
    featureData f;
    // Overwrites the only NUL of the default line, so the text runs to the end of the array: 80
    // characters, one more than the 79 the list allows.
    f.comments[0] = 'A';
    f.features = 5;
    std::string comments = "comments=41" + hex(std::string(79, ' '));
    EXPECT_EQ(listed(f), comments + "  # \"A" + std::string(79, ' ') +
                             "\", up to 79\n"
                             "dropOutDelay=2  # 0 to 7, 4 seconds\n"
                             "features=5  # 0 to 65535, Test Mode, bit 2\n"
                             "asqs=4  # 0 to 15\n"
                             "OperatorLockInfo=00000000  # \"\", up to 0, not stored\n");
}

TEST(FieldList, SystemListedByName)
{
    systemData s;
    s.area = 1;
    s.base = 2;
    s.options = 1;
    s.channels[0] = {300, 1};
    s.channels[19] = {760, 0};
    s.inhibit[0] = 10;
    s.inhibit[1] = 20;
    s.ricTOT = 3;
    s.preferredScan[2] = 50;
    // The channels have neither code names nor bits, so their 40 lines carry just the range and
    // can be built in a loop.
    std::string channels;
    for (int i = 0; i < 20; ++i) {
        const systemData::channel &c = s.channels[i];
        channels += "channels[" + std::to_string(i) + "].fccId=" + std::to_string(c.fccId) +
                    "  # 0 to 760\n" + "channels[" + std::to_string(i) +
                    "].ricFlag=" + std::to_string(c.ricFlag) + "  # 0 to 1\n";
    }
    EXPECT_EQ(listed(s), "area=1  # 0 to 1\n"
                         "base=2  # 0 to 20\n"
                         "options=1  # 0 to 65535, -12.5 kHz Offset\n" +
                             channels +
                             "inhibit[0]=10  # 0 to 250\n"
                             "inhibit[1]=20  # 0 to 250\n"
                             "ricTOT=3  # 0 to 3, None\n"
                             "dispatchTOT=3  # 0 to 3, 3 minutes\n"
                             "preferredScan[0]=0  # 0 to 50, not compared\n"
                             "preferredScan[1]=0  # 0 to 50, not compared\n"
                             "preferredScan[2]=50  # 0 to 50, not compared\n"
                             "preferredScan[3]=0  # 0 to 50, not compared\n");
}

// Records of random bytes, every field included, listed and set back
// through the lists: the same data file bytes, the same reserved bytes.
TEST(FieldList, WildRecordsSetBackFromTheirLines)
{
    std::mt19937 random(11);
    auto wild = [&random](auto &record) {
        std::ostringstream bytes;
        // 200 bytes are more than the longest record, a system's 158, so none of the reads ends
        // early and leaves defaults behind.
        for (int i = 0; i < 200; ++i)
            bytes << char(random());
        std::istringstream is(bytes.str());
        record.read(is);
    };
    for (int round = 0; round < 20; ++round) {
        featureData f;
        systemData s;
        callData c;
        wild(f);
        wild(s);
        wild(c);
        // Reading does not fill this field, yet the list includes it, so it is set by hand to show
        // that it survives the way through the lines.
        std::memcpy(f.OperatorLockInfo, "LOCK", 4);

        featureData f2 = fromLines<featureData>(listed(f));
        EXPECT_EQ(fileBytes(f2), fileBytes(f));
        EXPECT_EQ(std::memcmp(f2.OperatorLockInfo, "LOCK", 4), 0);
        EXPECT_EQ(fileBytes(fromLines<systemData>(listed(s))), fileBytes(s));
        EXPECT_EQ(fileBytes(fromLines<callData>(listed(c))), fileBytes(c));
    }
}

TEST(FieldList, UnknownPathsAndValuesTooWideAreRefused)
{
    systemData s;
    // Names are matched by case, and "channels[3].phone" fails only after the step into the
    // channel. 65536 is one too many for 16 bits and 2147483648 one too many for a signed 32-bit
    // field.
    EXPECT_FALSE(setField(systemData::fields(), &s, "Area=1"));
    EXPECT_FALSE(setField(systemData::fields(), &s, "channels[3].phone=1"));
    EXPECT_FALSE(setField(systemData::fields(), &s, "options=65536"));
    EXPECT_FALSE(setField(systemData::fields(), &s, "base=2147483648"));
    EXPECT_TRUE(setField(systemData::fields(), &s, "base=-2147483648"));
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // have that type.
    EXPECT_EQ(s.base, -2147483647 - 1);
    EXPECT_TRUE(setField(systemData::fields(), &s, "channels[19].ricFlag=65535"));
    EXPECT_EQ(s.channels[19].ricFlag, 65535);
}

TEST(FieldList, RangesAreTheEditors)
{
    const fieldInfo *base = systemData::fields().find("base");
    ASSERT_NE(base, nullptr);
    // Both ends belong to the range. For a text the value asked about is its length: 79 characters
    // leave room for the terminator in the array of 80.
    EXPECT_TRUE(base->inRange(0));
    EXPECT_TRUE(base->inRange(20));
    EXPECT_FALSE(base->inRange(21));
    EXPECT_FALSE(base->inRange(-1));
    const fieldInfo *comments = featureData::fields().find("comments");
    ASSERT_NE(comments, nullptr);
    EXPECT_TRUE(comments->inRange(79));
    EXPECT_FALSE(comments->inRange(80));
}

TEST(FieldList, FileSizesAreTheRecords)
{
    // The size adds up the stored fields as the file holds them. OperatorLockInfo therefore adds
    // nothing to the 88 bytes, and a channel is 4 + 2 bytes, whatever padding the struct has in
    // memory.
    EXPECT_EQ(featureData::fields().fileSize(), int(featureData::FileSize));
    EXPECT_EQ(systemData::fields().fileSize(), int(systemData::FileSize));
    EXPECT_EQ(callData::fields().fileSize(), int(callData::FileSize));
    EXPECT_EQ(systemData::channel::fields().fileSize(), 6);
}

// What the editors count as a change: every stored field, names up to
// their terminator; the comparison operators leave out the scan list.
TEST(FieldList, StoredFieldsCountTheScanListButNotBytesAfterATerminator)
{
    systemData a, b;
    b.preferredScan[1] = 7;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(fieldsDiffer(a, b, fieldSet::stored));

    callData c, d;
    // The default line has its NUL at byte 0, so byte 5 lies beyond the text. Once byte 0 is
    // changed too, the text is no longer empty and the records differ.
    d.cellLine1[5] = 'X';
    EXPECT_FALSE(fieldsDiffer(c, d, fieldSet::stored));
    d.cellLine1[0] = 'X';
    EXPECT_TRUE(fieldsDiffer(c, d, fieldSet::stored));

    featureData f, g;
    g.OperatorLockInfo[0] = 1;
    EXPECT_FALSE(fieldsDiffer(f, g, fieldSet::stored));
}

}  // namespace

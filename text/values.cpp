/*
 * Walks a field list to name and reach the stored values of a record, and prints, compares, checks
 * and stores them. valuePaths() flattens the list into paths, and a path finds its field again by
 * stepping through its groups from the record it is handed. On the way in, textBytes() turns UTF-8
 * into one byte per character, then storeText() writes those bytes, a terminator and a tail over
 * the whole array. editorsTail() defines the tail that counts as unwritten, so storing and
 * comparing both depend on it.
 */
#include "text/values.h"

#include <cstdio>
#include <sstream>

namespace {

// Adds the paths of every single value of list, names prefixed.
void addPaths(std::vector<valuePath> &paths, const fieldList &list, const std::string &prefix,
              const std::vector<std::pair<const fieldInfo *, int>> &groups)
{
    for (const fieldInfo &f : list) {
        if (!f.stored)
            continue;
        // A text's count is the size of its byte array, not a number of elements, so texts are
        // handled before the loop below. Each gives two paths, the text and then its tail.
        if (f.kind == fieldKind::text) {
            paths.push_back({prefix + f.name, groups, &f, 0, false});
            paths.push_back({prefix + tailKey(f), groups, &f, 0, true});
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            std::string name = prefix + f.name;
            // Names count from 1 while the path keeps the index from 0: element 0 is shown as
            // name[1].
            if (f.array)
                name += "[" + std::to_string(i + 1) + "]";
            if (f.kind == fieldKind::group) {
                // Each element gets its own copy of the steps, so the one added here does not leak
                // into the next element. Paths keep pointers to the fieldInfo objects, so the list
                // must outlive them.
                std::vector<std::pair<const fieldInfo *, int>> inner = groups;
                inner.emplace_back(&f, i);
                addPaths(paths, *f.group, name + ".", inner);
            } else {
                paths.push_back({name, groups, &f, i, false});
            }
        }
    }
}

// Decodes one UTF-8 character at text[i], moving i past it; false for a
// byte sequence that is not UTF-8.
bool nextCharacter(const std::string &text, std::size_t &i, std::uint32_t &c)
{
    auto byte = [&text](std::size_t at) { return std::uint32_t(std::uint8_t(text[at])); };
    std::uint32_t first = byte(i);
    int more = -1;  // continuation bytes after the first
    if (first < 0x80)
        more = 0;
    else if (first >= 0xC2 && first < 0xE0)
        more = 1;
    else if (first >= 0xE0 && first < 0xF0)
        more = 2;
    else if (first >= 0xF0 && first < 0xF5)
        more = 3;
    if (more < 0 || i + std::size_t(more) >= text.size())
        return false;
    // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or three
    // more bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    c = more == 0 ? first : first & (0x3Fu >> more);
    for (int k = 1; k <= more; ++k) {
        std::uint32_t b = byte(i + std::size_t(k));
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    // The least value each length may encode; a smaller one is an overlong form such as E0 80 80,
    // refused like surrogates and values past U+10FFFF.
    static const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    i += std::size_t(more) + 1;
    return true;
}

std::string hexCode(std::uint32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
    return text;
}

}  // namespace

// ---- dataSet and its tables ------------------------------------------------

void *recordTable::record(dataSet &set, int index) const
{
    // There is one features record, so index is not used for it. For the others it counts from 0
    // and is not checked, so it must lie below the table's count.
    switch (table) {
    case which::features: return &set.features;
    case which::systems: return &set.systems[index];
    case which::calls: return &set.calls[index];
    }
    return nullptr;
}

const void *recordTable::record(const dataSet &set, int index) const
{
    return record(const_cast<dataSet &>(set), index);
}

std::string recordTable::title(int index) const
{
    return numbered ? std::string(name) + " " + std::to_string(index + 1) : std::string(name);
}

const recordTable *recordTables()
{
    // A new table needs an entry here, a value in which, a case in record() and a higher
    // RecordTableCount.
    static const recordTable tables[RecordTableCount] = {
        {"features", &featureData::fields(), 1, false, recordTable::which::features},
        {"system", &systemData::fields(), SystemCount, true, recordTable::which::systems},
        {"call", &callData::fields(), CallCount, true, recordTable::which::calls},
    };
    return tables;
}

// ---- valuePath --------------------------------------------------------------

const void *valuePath::owner(const void *record) const
{
    // Each step goes from a record to the group element nested in it, outermost first; without
    // groups the record itself is the owner.
    for (const auto &step : groups)
        record = step.first->element(record, step.second);
    return record;
}

void *valuePath::owner(void *record) const
{
    for (const auto &step : groups)
        record = step.first->element(record, step.second);
    return record;
}

std::string valuePath::shown(const void *record) const
{
    const void *r = owner(record);
    if (tail)
        return hexOf(tailOf(*field, r));
    if (field->kind == fieldKind::text)
        return quoted(field->text(r));
    return std::to_string(field->value(r, element));
}

bool valuePath::differs(const void *a, const void *b) const
{
    const void *ra = owner(a);
    const void *rb = owner(b);
    if (tail) {
        // Two tails that both match editorsTail() count as equal even if their bytes differ, as
        // they can when the texts have different lengths.
        bool written = tailWritten(*field, ra);
        return written != tailWritten(*field, rb) ||
               (written && tailOf(*field, ra) != tailOf(*field, rb));
    }
    if (field->kind == fieldKind::text)
        return field->text(ra) != field->text(rb);
    return field->value(ra, element) != field->value(rb, element);
}

std::vector<valuePath> valuePaths(const fieldList &list)
{
    std::vector<valuePath> paths;
    addPaths(paths, list, "", {});
    return paths;
}

std::string recordBytes(const fieldList &list, const void *record)
{
    std::ostringstream os;
    list.write(os, record);
    return os.str();
}

// ---- Texts and the bytes after them ------------------------------------------

std::string tailKey(const fieldInfo &f) { return std::string(f.name) + "Tail"; }

std::string tailOf(const fieldInfo &f, const void *record)
{
    std::string bytes = f.bytes(record);
    std::size_t length = f.text(record).size();
    // The + 1 skips the terminator. A text one byte short of the array gives an empty tail; one
    // that fills it has no terminator to skip.
    return length < bytes.size() ? bytes.substr(length + 1) : std::string();
}

std::string editorsTail(const fieldInfo &f, std::size_t length)
{
    std::size_t count = std::size_t(f.count);
    // Nothing follows the terminator, or there is none. Returning here also keeps the subtractions
    // below from wrapping around.
    if (length + 1 >= count)
        return std::string();
    if (length == 0)
        return std::string(count - 1, char(f.initial));
    // With count 8 and length 3 the array holds three text bytes, the terminator, three fill bytes
    // and the last NUL.
    return std::string(count - length - 2, char(f.initial)) + '\0';
}

bool tailWritten(const fieldInfo &f, const void *record)
{
    return tailOf(f, record) != editorsTail(f, f.text(record).size());
}

std::string hexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : bytes) {
        hex += digits[std::uint8_t(c) >> 4];
        hex += digits[std::uint8_t(c) & 15];
    }
    return hex;
}

bool bytesOfHex(const std::string &hex, std::string &bytes)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    // An odd length leaves bytes untouched, but a bad digit later on leaves it partly filled, so
    // use it only after true.
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]);
        int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += char(high * 16 + low);
    }
    return true;
}

std::string quoted(const std::string &bytes)
{
    std::string text = "\"";
    for (char c : bytes) {
        std::uint8_t b = std::uint8_t(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (b >= 0x20 && b < 0x7F) {
            text += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(b));
            text += escape;
        }
    }
    return text + '"';
}

std::string utf8Of(const std::string &bytes)
{
    std::string text;
    for (char c : bytes) {
        std::uint8_t b = std::uint8_t(c);
        if (b < 0x80) {
            text += c;
        } else {
            // Two bytes are enough up to 0xFF: 0xE9 becomes C3 A9, which textBytes() turns back
            // into 0xE9.
            text += char(0xC0 | (b >> 6));
            text += char(0x80 | (b & 0x3F));
        }
    }
    return text;
}

// ---- Checks -----------------------------------------------------------------

valueProblem checkNumber(const fieldInfo &f, std::int64_t v, bool force)
{
    std::string range = std::to_string(f.min) + " to " + std::to_string(f.max);
    // force does not lift this check, only the range check after it; outOfRange tells the caller
    // which of the two failed.
    if (!f.fits(v)) {
        std::string holds = f.kind == fieldKind::u16 ? "0 to 65535" : "-2147483648 to 2147483647";
        return {std::to_string(v) + " does not fit the field (" + holds + "; the editors take " +
                    range + ")",
                false};
    }
    if (!force && !f.inRange(v))
        return {std::to_string(v) + " is outside the editors' range " + range, true};
    return {};
}

valueProblem textBytes(const fieldInfo &f, const std::string &utf8, bool force, std::string &bytes)
{
    bytes.clear();
    valueProblem control;
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t c = 0;
        if (!nextCharacter(utf8, i, c))
            return {"the text is not UTF-8", false};
        if (c > 0xFF)
            return {
                "character " + hexCode(c) +
                    " cannot be stored: a text holds characters U+0000 to U+00FF, one byte each",
                false};
        if (c == 0)
            return {std::string("a text holds no NUL; the bytes after its terminator go in ") +
                        tailKey(f),
                    false};
        // Kept for later instead of returned, so that a problem force cannot lift, such as a
        // character above U+00FF further on, is reported first.
        if (c < 0x20 && !control)
            control = {"control character " + hexCode(c) + ", which the editors do not take", true};
        bytes += char(c);
    }
    std::string length = std::to_string(bytes.size()) + " characters";
    // A text of exactly count bytes passes; it fills the array and is stored without a terminator.
    if (bytes.size() > std::size_t(f.count))
        return {length + " do not fit the field (at most " + std::to_string(f.count) + ")", false};
    if (!force && !f.inRange(std::int64_t(bytes.size())))
        return {length + ", the editors take at most " + std::to_string(f.max), true};
    if (!force && control)
        return control;
    return {};
}

valueProblem storeText(const fieldInfo &f, void *record, const std::string &bytes,
                       const std::string *tailHex)
{
    std::string tail = editorsTail(f, bytes.size());
    if (tailHex) {
        // The bytes left after the text and its terminator: count 8 and a text of 3 leave 4. The
        // hex string must fill them exactly.
        std::size_t room =
            bytes.size() < std::size_t(f.count) ? std::size_t(f.count) - bytes.size() - 1 : 0;
        if (!bytesOfHex(*tailHex, tail))
            return {"is not a hex string", false};
        if (tail.size() != room)
            return {"holds " + std::to_string(tail.size()) + " bytes; after a text of " +
                        std::to_string(bytes.size()) + " characters there are " +
                        std::to_string(room),
                    false};
    }
    // Nothing is stored before this point, so a refused tail leaves the record unchanged. whole
    // ends up count bytes long, provided textBytes() has accepted the text.
    std::string whole = bytes;
    if (whole.size() < std::size_t(f.count))
        whole += '\0' + tail;
    f.setBytes(record, whole);
    return {};
}

bool parseInteger(const std::string &text, std::int64_t &v)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // An empty string or a lone sign is no number. v is set only on success.
    if (i == text.size())
        return false;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + std::uint64_t(text[i] - '0');
        if (magnitude > (std::uint64_t(1) << 62))
            return false;
    }
    v = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    return true;
}

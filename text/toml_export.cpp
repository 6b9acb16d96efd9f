// The TOML form of a data set, written by hand so that the same records
// always give the same bytes.

#include "text/data_text.h"
#include "text/values.h"

namespace {

// The comment after a number: the names of its set bits (unnamed ones as
// "bit N"), or the name of its code; empty when there is nothing to say.
std::string comment(const fieldInfo &f, std::int64_t v)
{
    std::string names;
    if (f.bitSet) {
        for (int bit = 0; bit < 8 * f.width(); ++bit) {
            if (!((v >> bit) & 1))
                continue;
            if (!names.empty())
                names += ", ";
            names += f.nameOf(bit) ? f.nameOf(bit) : "bit " + std::to_string(bit);
        }
    } else if (f.nameOf(v)) {
        names = f.nameOf(v);
    }
    return names.empty() ? names : "  # " + names;
}

// "key = value" of a number or an array of numbers.
std::string numberEntry(const fieldInfo &f, const void *record)
{
    std::string entry = std::string(f.name) + " = ";
    if (!f.array)
        return entry + std::to_string(f.value(record));
    entry += '[';
    for (int i = 0; i < f.count; ++i)
        entry += (i ? ", " : "") + std::to_string(f.value(record, i));
    return entry + ']';
}

// "key = value" of a text, and of the bytes after it when they are written.
std::vector<std::string> textEntries(const fieldInfo &f, const void *record)
{
    std::vector<std::string> entries{std::string(f.name) + " = " + quoted(f.text(record))};
    if (tailWritten(f, record))
        entries.push_back(tailKey(f) + " = \"" + hexOf(tailOf(f, record)) + '"');
    return entries;
}

std::string inlineTable(const fieldList &list, const void *record);

// The elements of a group field as inline tables on one line.
std::string groupArray(const fieldInfo &f, const void *record)
{
    std::string items;
    for (int i = 0; i < f.count; ++i)
        items += (i ? ", " : "") + inlineTable(*f.group, f.element(record, i));
    return "[" + items + "]";
}

// The fields of one group element as an inline table.
std::string inlineTable(const fieldList &list, const void *record)
{
    std::vector<std::string> entries;
    for (const fieldInfo &f : list) {
        if (!f.stored)
            continue;
        if (f.kind == fieldKind::text) {
            for (const std::string &e : textEntries(f, record))
                entries.push_back(e);
        } else if (f.kind == fieldKind::group) {
            entries.push_back(std::string(f.name) + " = " + groupArray(f, record));
        } else {
            entries.push_back(numberEntry(f, record));
        }
    }
    std::string table;
    for (const std::string &e : entries)
        table += (table.empty() ? "" : ", ") + e;
    return "{ " + table + " }";
}

// Every stored field of a record, one key a line.
void writeFields(std::string &out, const fieldList &list, const void *record)
{
    for (const fieldInfo &f : list) {
        if (!f.stored)
            continue;
        if (f.kind == fieldKind::text) {
            for (const std::string &e : textEntries(f, record))
                out += e + '\n';
        } else if (f.kind == fieldKind::group) {
            out += std::string(f.name) + " = [\n";
            for (int i = 0; i < f.count; ++i)
                out += "  " + inlineTable(*f.group, f.element(record, i)) + ",  # " +
                       std::to_string(i + 1) + '\n';
            out += "]\n";
        } else {
            out += numberEntry(f, record);
            if (!f.array)
                out += comment(f, f.value(record));
            out += '\n';
        }
    }
}

}  // namespace

std::string exportText(const dataSet &set, bool changedOnly)
{
    static const dataSet defaults;
    std::string out = "# KV4720 data set. \"kv4720 import\" makes the data file of it again.\n";
    for (int t = 0; t < RecordTableCount; ++t) {
        const recordTable &table = recordTables()[t];
        for (int i = 0; i < table.count; ++i) {
            const void *record = table.record(set, i);
            if (changedOnly && recordBytes(*table.list, record) ==
                                   recordBytes(*table.list, table.record(defaults, i)))
                continue;
            out += '\n';
            if (table.numbered)
                out +=
                    std::string("[[") + table.name + "]]\nnumber = " + std::to_string(i + 1) + '\n';
            else
                out += std::string("[") + table.name + "]\n";
            writeFields(out, *table.list, record);
        }
    }
    return out;
}

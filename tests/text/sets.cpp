/*
 * Builds the data sets that the text tests export, import and compare, and offers small helpers
 * for editing and searching exported text. The sample set has fixed values that tests spell out.
 * The random sets depend on their seed alone, so a failure can be repeated. Valid random sets are
 * filled field by field from the records' field lists, while wild ones are loaded as raw file
 * bytes.
 */
#include "tests/text/sets.h"

#include "records/field_list.h"

#include <algorithm>
#include <cstring>
#include <random>

// The text must be shorter than size. "FIRE" in 9 bytes gives the four letters, a NUL, three
// spaces and a NUL; with eight letters both NULs fall on the last byte.
void typeText(char *field, std::size_t size, const std::string &text)
{
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    field[size - 1] = '\0';
}

dataSet sampleSet()
{
    dataSet set;
    typeText(set.features.comments, "Harbour fleet");
    set.features.dropOutDelay = 5;
    set.features.features = 5;
    set.features.asqs = 7;
    // Records are numbered from 1, so entry 2 is system 3.
    systemData &s = set.systems[2];
    s.area = 1;
    s.base = 2;
    s.options = 1;
    s.channels[0] = {300, 0};
    s.channels[1] = {301, 1};
    s.inhibit[0] = 10;
    s.inhibit[1] = 20;
    s.ricTOT = 1;
    s.dispatchTOT = 2;
    s.preferredScan[0] = 3;
    s.preferredScan[1] = 4;
    callData &c = set.calls[0];
    typeText(c.cellLine1, "FIRE");
    typeText(c.cellLine2, "ENGINE 7");
    c.systemNumber = 3;
    c.txId = 12;
    c.rxId = 250;
    c.options = 5;
    typeText(set.calls[1].cellLine1, "POLICE");
    set.calls[1].systemType = 1;
    set.calls[1].systemNumber = 3;
    return set;
}

namespace {

// Random values in the editors' range for every number of the list;
// texts of random printable characters typed as the editors do.
void randomRecord(const fieldList &list, void *record, std::mt19937 &random)
{
    for (const fieldInfo &f : list) {
        if (!f.stored)
            continue;
        if (f.kind == fieldKind::text) {
            // The length runs from 0 to max, and the characters from 0x20 to 0xFF, so no NUL can
            // end the text early.
            std::string text(random() % (std::uint32_t(f.max) + 1), ' ');
            for (char &c : text)
                c = char(0x20 + random() % 0xE0);
            std::string bytes(std::size_t(f.count), '\0');
            typeText(&bytes[0], bytes.size(), text);
            // An empty text takes the form of a field never typed into, a NUL and then spaces up
            // to the last byte. typeText would end it in a NUL, and the export would then need a
            // Tail key.
            if (text.empty())
                bytes = '\0' + std::string(std::size_t(f.count) - 1, ' ');
            f.setBytes(record, bytes);
            continue;
        }
        // Arrays draw a value for each element, and groups such as the channels recurse. A range
        // of 0 to 250 takes the remainder by 251, so both ends can occur.
        for (int i = 0; i < f.count; ++i) {
            if (f.kind == fieldKind::group)
                randomRecord(*f.group, f.element(record, i), random);
            else
                f.setValue(record,
                           f.min + std::int64_t(random() % std::uint32_t(f.max - f.min + 1)), i);
        }
    }
}

}  // namespace

dataSet randomSet(std::uint32_t seed)
{
    // One generator serves all records in turn, so changing the order of the loops changes the set
    // a seed gives.
    std::mt19937 random(seed);
    dataSet set;
    randomRecord(featureData::fields(), &set.features, random);
    for (systemData &s : set.systems)
        randomRecord(systemData::fields(), &s, random);
    for (callData &c : set.calls)
        randomRecord(callData::fields(), &c, random);
    return set;
}

dataSet wildSet(std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(std::size_t(DataFileSize), '\0');
    for (char &b : bytes)
        b = char(random());
    dataSet set;
    set.setFileBytes(bytes);
    return set;
}

std::string replaced(const std::string &text, const std::string &after, const std::string &from,
                     const std::string &to)
{
    // The search starts at the beginning of after, not behind it, so from may overlap it: "area =
    // 1" is found from "number = 3\narea". If either is missing the text comes back unchanged.
    std::size_t at = text.find(from, text.find(after));
    std::string result = text;
    if (at != std::string::npos)
        result.replace(at, from.size(), to);
    return result;
}

int lineOf(const std::string &text, const std::string &after, const std::string &what)
{
    // Counts the line ends before the match, so a match on the first line gives 1. The position is
    // used unchecked: what has to occur in the text.
    std::size_t at = text.find(what, text.find(after));
    return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

std::string described(const std::vector<textError> &errors)
{
    std::string text;
    for (const textError &e : errors)
        text += e.describe() + "\n";
    return text;
}

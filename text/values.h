#ifndef TEXT_VALUES_H
#define TEXT_VALUES_H

// What the TOML form, the diff and the CSV tables share: single values of
// a record reached through its field list, how texts and the bytes after
// their terminators are written, and the checks a value read from text
// must pass before it is stored.

#include "records/field_list.h"
#include "text/data_text.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The tables of records in a data set, in file order: "features" (one
// record, without a number), "system" and "call" (50 each, numbered from
// 1).
struct recordTable {
    const char *name;
    const fieldList *list;
    int count;
    bool numbered;
    enum class which { features, systems, calls } table;

    void *record(dataSet &set, int index) const;
    const void *record(const dataSet &set, int index) const;
    // "features", "system 3".
    std::string title(int index) const;
};
const recordTable *recordTables();
const int RecordTableCount = 3;

// One single value of a record: a number, a text, or the bytes after a
// text's terminator, with its path (see data_text.h).
struct valuePath {
    std::string name;
    // The group elements from the record down to the value's own record.
    std::vector<std::pair<const fieldInfo *, int>> groups;
    const fieldInfo *field;
    int element;
    bool tail;  // the bytes after the text's terminator

    // The record that holds the field.
    const void *owner(const void *record) const;
    void *owner(void *record) const;
    // The value as the diff shows it: a number, a quoted text, hex bytes.
    std::string shown(const void *record) const;
    // Whether the text form writes the value differently for a and b.
    bool differs(const void *a, const void *b) const;
};

// Every single value of a record of the list, in the list's order.
std::vector<valuePath> valuePaths(const fieldList &list);

// The record's data file bytes.
std::string recordBytes(const fieldList &list, const void *record);

// ---- Texts and the bytes after them ------------------------------------------

// The name of the key that holds the bytes after f's terminator.
std::string tailKey(const fieldInfo &f);
// The bytes after a text's terminator; empty when it fills its array.
std::string tailOf(const fieldInfo &f, const void *record);
// What the editors save after a text of that length: the fill of the
// defaults for an empty text; for any other, the fill and a NUL in the
// last byte, as a text typed into a cleared field leaves them.
std::string editorsTail(const fieldInfo &f, std::size_t length);
// Whether the bytes after the text are not the editors' (and so written).
bool tailWritten(const fieldInfo &f, const void *record);

std::string hexOf(const std::string &bytes);
// The bytes of a hex string (either case); false if it is not one.
bool bytesOfHex(const std::string &hex, std::string &bytes);

// Bytes as a TOML basic string: printable ASCII as it is (quotes and
// backslashes escaped), every other byte as a \u00XX escape.
std::string quoted(const std::string &bytes);
// Bytes as UTF-8, each byte the character of its value (U+0000 to U+00FF).
std::string utf8Of(const std::string &bytes);

// ---- Checks -----------------------------------------------------------------

// A value read from text that cannot be stored; empty message when it can.
// outOfRange: a data file could hold it, the editors do not accept it.
struct valueProblem {
    std::string message;
    bool outOfRange = false;

    explicit operator bool() const { return !message.empty(); }
};

// Whether v may be stored in number field f: it must fit the field, and
// unless forced, lie in the editors' range.
valueProblem checkNumber(const fieldInfo &f, std::int64_t v, bool force);
// The bytes of text field f from UTF-8 text: one character one byte, no
// NUL, no more than the array holds; unless forced, no longer than the
// editors take and no control characters.
valueProblem textBytes(const fieldInfo &f, const std::string &utf8, bool force, std::string &bytes);
// Stores text bytes from textBytes() and the bytes after them: those of
// the hex string tailHex when there is one, else the editors'.
valueProblem storeText(const fieldInfo &f, void *record, const std::string &bytes,
                       const std::string *tailHex);
// A decimal integer with an optional sign, as CSV cells hold it.
bool parseInteger(const std::string &text, std::int64_t &v);

#endif

#ifndef TEXT_DATA_TEXT_H
#define TEXT_DATA_TEXT_H

// A data set as text: a TOML export that gives back the data file byte for
// byte, its import with every value checked against the editors' ranges, a
// field-by-field difference of two data sets, and CSV tables of the
// systems and of the calls. Everything is driven by the records' field
// lists (records/field_list.h); no field is known here by name.
//
// The TOML form, written by exportText():
//
//     [features]                  the feature record
//     comments = ""
//     dropOutDelay = 2  # 4 seconds
//     ...
//     [[system]]                  50 times, in record order
//     number = 1                  1 to 50, always first
//     area = 0
//     ...
//     [[call]]                    50 times, in record order
//     number = 1
//     ...
//
// - Every field the data file stores appears under its own name, in the
//   field list's order (reserved fields the file does not hold do not).
// - A number is a TOML integer; a bit set or a code has the names of its
//   set bits or of its code as a comment; the number is what counts.
// - An array of numbers is a TOML array on one line; an array of groups
//   (the channels) is a TOML array with one inline table a line, each
//   with a comment giving its element number (from 1).
// - A text is a TOML string of its characters up to its terminator;
//   printable ASCII stands as it is, every other byte as \u00XX (each
//   character U+0000 to U+00FF is one byte). The whole text is ASCII, and
//   the import takes nothing else.
// - The bytes after a text's terminator are written as <field>Tail, a hex
//   string, only when they differ from what the editors save: all spaces
//   (the defaults' form) for an empty text; spaces and a NUL in the last
//   byte for a text typed into a cleared field. The import writes the
//   editors' bytes when the key is absent.
// - exportText(set, true) leaves out every record whose data file bytes
//   are the defaults'; an import fills records left out with defaults.
//
// Paths of single values, used by the diff and as CSV column names: the
// field's name; an element of an array with its number from 1 in brackets
// (inhibit[2]); a field of a group element after a dot
// (channels[3].fccId); the bytes after a text's terminator as
// <field>Tail.

#include "records/data_set.h"

#include <string>
#include <vector>

// Why a text or a table was refused: the line (from 1) and what is wrong.
// outOfRange marks a value that a data file can hold but the editors do
// not accept, which a forced import keeps.
struct textError {
    int line;
    std::string message;
    bool outOfRange;

    // "line N: message".
    std::string describe() const;
};

// How imports treat values outside the editors' ranges.
struct importOptions {
    // Keep values that the editors refuse but a data file can hold.
    bool force = false;
};

// The data set as TOML (see above); changedOnly leaves out the records
// that are at their defaults.
std::string exportText(const dataSet &set, bool changedOnly = false);

// Reads a TOML text into set. Returns the problems found, in line order;
// when there are any, set is left as it was.
std::vector<textError> importText(const std::string &text, dataSet &set,
                                  const importOptions &options = importOptions());

// One line a value that differs, in record order:
//     system 3 area: 0 -> 1
//     call 2 cellLine1: "" -> "FIRE"
//     call 2 cellLine1Tail: 2020202020202000 -> 0000000000000000
// Texts are quoted as in the TOML form; a Tail line appears when the
// export would write that key differently. Empty when the two data sets
// have the same bytes.
std::vector<std::string> differences(const dataSet &a, const dataSet &b);

// The two tables of the CSV form.
enum class csvTable { systems, calls };

// One row a record, "number" first and then a column a value path; a
// <field>Tail column only when some record of the table needs it. UTF-8
// without a byte-order mark, comma separated, CR LF line ends; texts
// quoted. changedOnly leaves out the records at their defaults.
std::string exportCsv(const dataSet &set, csvTable table, bool changedOnly = false);

// Replaces the records that the table's rows name (column "number") with
// the rows' values; a column left out or a cell left empty gives the
// field's default. Takes UTF-8 with or without a byte-order mark, comma
// or semicolon separators (as the header line has them), CR LF or LF.
// Returns the problems found, in line order; when there are any, set is
// left as it was.
std::vector<textError> importCsv(const std::string &table, csvTable which, dataSet &set,
                                 const importOptions &options = importOptions());

#endif

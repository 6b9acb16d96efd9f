// The CSV tables of the systems and of the calls: one row a record, one
// column a single value, as spreadsheets write and read them.

#include "text/data_text.h"
#include "text/values.h"

#include <algorithm>

namespace {

// The indexes follow the order of recordTables(): systems is entry 1 and calls is entry 2. Entry 0
// has no CSV form, so reordering that array would make both directions work on the wrong records.
const recordTable &tableOf(csvTable which)
{
    return recordTables()[which == csvTable::systems ? 1 : 2];
}

// Inner quotes are doubled, so A"B becomes "A""B", the form that splitRows() turns back into A"B.
std::string csvQuoted(const std::string &text)
{
    std::string cell = "\"";
    for (char c : text)
        cell += c == '"' ? std::string("\"\"") : std::string(1, c);
    return cell + '"';
}

// One row of a table, its cells and the line it starts on.
struct csvRow {
    int line;
    std::vector<std::string> cells;

    // True for an empty line, which splits into one empty cell, and for a row of separators alone.
    // Cells are not trimmed here, so a single space makes the row count as filled.
    bool blank() const
    {
        return std::all_of(cells.begin(), cells.end(),
                           [](const std::string &c) { return c.empty(); });
    }
};

// The separator of a table: a semicolon when the header line has one and
// no comma outside quotes, otherwise a comma.
char separatorOf(const std::string &text)
{
    bool quoted = false;
    bool comma = false;
    bool semicolon = false;
    for (char c : text) {
        // A doubled quote flips the state twice and leaves it as it was, so escaped quotes need no
        // case of their own here.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            comma = true;
        else if (!quoted && c == ';')
            semicolon = true;
    }
    // "number;area" gives a semicolon; "number,area;x" and a header of one column give a comma.
    return semicolon && !comma ? ';' : ',';
}

// Splits a table into rows. A quoted cell may hold separators, line ends
// and doubled quotes; CR LF and LF both end a row. False, with the line,
// for a quote that is never closed.
bool splitRows(const std::string &text, char separator, std::vector<csvRow> &rows, int &badLine)
{
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        // The row starts with one empty cell, so cells.back() is valid from the first character
        // on, and "a,,b" gives three cells.
        csvRow row{line, {std::string()}};
        bool quoted = false;
        int quoteLine = line;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (quoted) {
                // The doubled quote has to be tested before the closing one, or the first quote of
                // the pair would end the cell.
                if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    row.cells.back() += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    // A line end inside quotes belongs to the cell but still counts, so that later
                    // rows report their true line. CR LF counts once, by its LF.
                    line += c == '\n';
                    row.cells.back() += c;
                }
            } else if (c == '"') {
                // A quote opens a quoted part even in the middle of a cell: ab"c,d" is the one
                // cell abc,d.
                quoted = true;
                // The opening line is kept because an unclosed quote swallows the rest of the
                // text, and the line where scanning stops would tell the user nothing.
                quoteLine = line;
            } else if (c == separator) {
                row.cells.emplace_back();
            } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                // The break skips the loop's own ++i, so the index is moved past the line end by
                // hand. After a final line end it equals the size, and no extra empty row is
                // added. A CR without LF stays in the cell.
                i += c == '\r' ? 2 : 1;
                ++line;
                break;
            } else {
                row.cells.back() += c;
            }
        }
        if (quoted) {
            badLine = quoteLine;
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

std::string trimmed(const std::string &text)
{
    std::size_t first = text.find_first_not_of(" \t");
    // Without this return, a text of blanks alone would pass npos to substr() as the start.
    if (first == std::string::npos)
        return std::string();
    // For "  12 " first is 2 and the last kept position is 3, so two characters are taken.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string exportCsv(const dataSet &set, csvTable which, bool changedOnly)
{
    // A default-constructed data set serves as the reference for changedOnly and is built once for
    // all calls.
    static const dataSet defaults;
    const recordTable &table = tableOf(which);
    const std::vector<valuePath> paths = valuePaths(*table.list);

    // The rows are chosen before the columns, because the need for a Tail column is judged on the
    // exported rows alone.
    std::vector<int> rows;
    for (int i = 0; i < table.count; ++i)
        if (!changedOnly || recordBytes(*table.list, table.record(set, i)) !=
                                recordBytes(*table.list, table.record(defaults, i)))
            rows.push_back(i);
    // A Tail column only when some row needs it.
    std::vector<const valuePath *> columns;
    // The kept pointers point into paths, which must therefore stay unchanged until the end. With
    // no rows, any_of() is false and no Tail column is written.
    for (const valuePath &path : paths)
        if (!path.tail || std::any_of(rows.begin(), rows.end(), [&](int i) {
                return tailWritten(*path.field, path.owner(table.record(set, i)));
            }))
            columns.push_back(&path);

    std::string out = "number";
    for (const valuePath *path : columns)
        out += "," + path->name;
    out += "\r\n";
    for (int i : rows) {
        const void *record = table.record(set, i);
        // The number is the record's own and not the row's position, so index 4 is written as 5
        // even when changedOnly drops the records before it.
        out += std::to_string(i + 1);
        for (const valuePath *path : columns) {
            const void *owner = path->owner(record);
            out += ',';
            // Another row may have caused this column. A row that does not need it gets an empty
            // cell, which importCsv() treats as no tail given.
            if (path->tail)
                out += tailWritten(*path->field, owner) ? csvQuoted(path->shown(record)) : "";
            else if (path->field->kind == fieldKind::text)
                out += csvQuoted(utf8Of(path->field->text(owner)));
            else
                out += path->shown(record);
        }
        out += "\r\n";
    }
    return out;
}

// Works in stages: split the text, match the header, then fill a copy of the set row by row. A
// failure in the first two stages ends the import; problems in rows are collected so that one run
// reports them all.
std::vector<textError> importCsv(const std::string &tableText, csvTable which, dataSet &set,
                                 const importOptions &options)
{
    const recordTable &table = tableOf(which);
    const std::vector<valuePath> paths = valuePaths(*table.list);
    std::vector<textError> errors;
    auto refuse = [&errors](int line, const std::string &message, bool outOfRange = false) {
        errors.push_back({line, message, outOfRange});
    };

    std::string text = tableText;
    // A byte-order mark left in place would become part of the first column's name, and "number"
    // would not be recognised.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<csvRow> rows;
    int badLine = 0;
    if (!splitRows(text, separatorOf(text), rows, badLine)) {
        refuse(badLine, "a quoted cell is never closed: the table was cut short");
        return errors;
    }
    if (rows.empty()) {
        refuse(1, "the table is empty: it needs a header line naming its columns");
        return errors;
    }

    // The header: "number" and the paths of the table's values, each once.
    const csvRow &header = rows.front();
    // Runs parallel to the header cells. Once the header is accepted, the one null entry left is
    // the "number" column.
    std::vector<const valuePath *> columns(header.cells.size(), nullptr);
    std::vector<std::string> names;
    int numberColumn = -1;
    for (std::size_t c = 0; c < header.cells.size(); ++c) {
        std::string name = trimmed(header.cells[c]);
        bool seen = std::find(names.begin(), names.end(), name) != names.end();
        names.push_back(name);
        auto path = std::find_if(paths.begin(), paths.end(),
                                 [&name](const valuePath &p) { return p.name == name; });
        // Tested first, so that a second "number" is refused like any other repeated column.
        if (seen)
            refuse(header.line, "column \"" + name + "\" is given twice");
        else if (name == "number")
            numberColumn = int(c);
        else if (path != paths.end())
            columns[c] = &*path;
        else
            refuse(header.line, "unknown column \"" + name + "\"");
    }
    if (numberColumn < 0)
        refuse(header.line,
               "the header has no column \"number\" (1 to " + std::to_string(table.count) + ")");
    // Rows are not read under a faulty header, since their cells could not be matched to values.
    if (!errors.empty())
        return errors;

    dataSet working(set);
    // Zero means the record has not been named yet, which works because lines count from 1.
    std::vector<int> firstLine(std::size_t(table.count), 0);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const csvRow &row = rows[r];
        if (row.blank())
            continue;
        // Only longer rows are refused; the cells missing from a shorter row are treated as empty.
        if (row.cells.size() > header.cells.size()) {
            refuse(row.line, "the row has more cells than the header has columns");
            continue;
        }
        std::int64_t n = 0;
        std::size_t numberAt = std::size_t(numberColumn);
        // The size test comes first because a short row may end before the number column.
        if (numberAt >= row.cells.size() || !parseInteger(trimmed(row.cells[numberAt]), n) ||
            n < 1 || n > table.count) {
            refuse(row.line,
                   std::string(table.name) + " number must be 1 to " + std::to_string(table.count));
            continue;
        }
        int &first = firstLine[std::size_t(n - 1)];
        if (first) {
            refuse(row.line, table.title(int(n - 1)) + " is given twice (first on line " +
                                 std::to_string(first) + ")");
            continue;
        }
        // Set before the values are checked, so a second row for the same record is refused even
        // when this one has problems.
        first = row.line;

        void *record = table.record(working, int(n - 1));
        // Resetting first is what gives left-out columns and empty cells the default instead of
        // the record's earlier value.
        table.list->init(record);
        // Null stands alike for a column not in the header, a row that ends too early and an empty
        // cell, quoted or not.
        auto cellOf = [&](const valuePath &path) -> const std::string * {
            for (std::size_t c = 0; c < columns.size() && c < row.cells.size(); ++c)
                if (columns[c] == &path && !row.cells[c].empty())
                    return &row.cells[c];
            return nullptr;
        };
        // Counted by index because a text needs its neighbour, paths[p + 1].
        for (std::size_t p = 0; p < paths.size(); ++p) {
            const valuePath &path = paths[p];
            const fieldInfo &f = *path.field;
            const std::string where = table.title(int(n - 1)) + " " + path.name;
            const std::string *cell = cellOf(path);
            // Tail paths were already dealt with together with the text before them.
            if (path.tail)
                continue;
            if (f.kind == fieldKind::text) {
                // The text and, in the path after it, the bytes after it.
                std::string bytes;
                // Relies on valuePaths() placing the Tail path directly after its text.
                const std::string *tail = cellOf(paths[p + 1]);
                // Runs without a cell too: a missing text is stored as an empty one, and a Tail
                // given alone still takes effect.
                if (valueProblem problem =
                        textBytes(f, cell ? *cell : std::string(), options.force, bytes))
                    refuse(row.line, where + ": " + problem.message, problem.outOfRange);
                else if (valueProblem bad = storeText(f, path.owner(record), bytes, tail))
                    refuse(row.line, where + "Tail " + bad.message);
                continue;
            }
            if (!cell)
                continue;
            std::int64_t v = 0;
            if (!parseInteger(trimmed(*cell), v))
                refuse(row.line, where + " must be a whole number (" + std::to_string(f.min) +
                                     " to " + std::to_string(f.max) + ")");
            else if (valueProblem problem = checkNumber(f, v, options.force))
                refuse(row.line, where + ": " + problem.message, problem.outOfRange);
            else
                f.setValue(path.owner(record), v, path.element);
        }
    }
    // Stable, so problems on one line stay in the order in which they were found.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const textError &a, const textError &b) { return a.line < b.line; });
    // One problem anywhere discards the whole copy, so a table is never taken in part.
    if (errors.empty())
        set = working;
    return errors;
}

// Reading the TOML form back into a data set, with every key and value
// checked and each problem reported with its line.

#include "text/data_text.h"
#include "text/values.h"

#include <algorithm>
#include <string_view>

// The parser is compiled into this unit alone, without exceptions: a
// failed parse is a result that names the line.
#define TOML_HEADER_ONLY 1
// Must stand before the include. With exceptions off, toml::parse() returns a result that
// importText() tests for success before it uses the table.
#define TOML_EXCEPTIONS 0
// Nothing here prints TOML; the export builds its text by hand.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

namespace {

// The parser counts lines from 1, as textError does, so the number is passed on unchanged. The key
// overload lets an unknown key be reported where its name stands.
int lineOf(const toml::node &node) { return int(node.source().begin.line); }
int lineOf(const toml::key &key) { return int(key.source().begin.line); }

// Reads the tables of one TOML document into a data set, collecting the
// problems.
class textReader {
  public:
    // Keeps a reference to the caller's list, which must outlive the reader. Problems already in
    // that list stay there.
    textReader(std::vector<textError> &found, bool forced) : errors(found), force(forced) {}

    void readDocument(const toml::table &document, dataSet &set);

  private:
    void readTable(const recordTable &table, const toml::node &node, dataSet &set);
    void readRecord(const toml::table &t, const fieldList &list, void *record,
                    const std::string &title, bool numbered);
    // Reads a field that t holds.
    void readField(const toml::table &t, const fieldInfo &f, void *record,
                   const std::string &title);
    void readNumber(const toml::node &node, const fieldInfo &f, void *record, int element,
                    const std::string &where);
    void readText(const toml::table &t, const toml::node &node, const fieldInfo &f, void *record,
                  const std::string &where);
    // Checks that node is an array of f.count elements.
    const toml::array *sizedArray(const toml::node &node, const fieldInfo &f,
                                  const std::string &where);
    void refuse(int line, const std::string &message, bool outOfRange = false)
    {
        errors.push_back({line, message, outOfRange});
    }

    std::vector<textError> &errors;
    bool force;
};

// Matches each top-level key to a record table by name. A table that the text does not mention is
// not touched, so its records keep what the caller's set already holds. The parser's table is
// ordered by key and not by line, which is why importText() sorts the problems afterwards.
void textReader::readDocument(const toml::table &document, dataSet &set)
{
    for (auto &&[key, node] : document) {
        const recordTable *table = nullptr;
        for (int t = 0; t < RecordTableCount; ++t)
            if (key.str() == recordTables()[t].name)
                table = &recordTables()[t];
        if (table)
            readTable(*table, node, set);
        else
            refuse(lineOf(key), "unknown key \"" + std::string(key.str()) +
                                    "\" (the text holds [features], [[system]] and [[call]])");
    }
}

void textReader::readTable(const recordTable &table, const toml::node &node, dataSet &set)
{
    // A table without numbers holds one record, at index 0.
    if (!table.numbered) {
        if (const toml::table *t = node.as_table())
            readRecord(*t, *table.list, table.record(set, 0), table.name, false);
        else
            refuse(lineOf(node),
                   std::string(table.name) + " must be a table: [" + table.name + "]");
        return;
    }
    const toml::array *records = node.as_array();
    // Once this has passed, each element is a table, and as_table() in the loop below cannot give
    // null.
    if (!records || !records->is_array_of_tables()) {
        refuse(lineOf(node), std::string(table.name) + " must be tables: [[" + table.name + "]]");
        return;
    }
    std::vector<int> firstLine(std::size_t(table.count), 0);
    for (const toml::node &element : *records) {
        const toml::table &t = *element.as_table();
        const toml::node *numberNode = t.get("number");
        if (!numberNode) {
            refuse(lineOf(t), std::string(table.name) + ": number is missing (1 to " +
                                  std::to_string(table.count) + ")");
            continue;
        }
        const toml::value<std::int64_t> *number = numberNode->as_integer();
        // A number of another type, such as "3" in quotes, becomes 0 here and fails the range test
        // below with the same message.
        std::int64_t n = number ? number->get() : 0;
        if (n < 1 || n > table.count) {
            refuse(lineOf(*numberNode),
                   std::string(table.name) + " number must be 1 to " + std::to_string(table.count));
            continue;
        }
        // A reference into firstLine, where 0 means not seen yet; the assignment below records the
        // line for a later duplicate.
        int &first = firstLine[std::size_t(n - 1)];
        if (first) {
            refuse(lineOf(*numberNode), table.title(int(n - 1)) +
                                            " is given twice (first on line " +
                                            std::to_string(first) + ")");
            continue;
        }
        first = lineOf(*numberNode);
        readRecord(t, *table.list, table.record(set, int(n - 1)), table.title(int(n - 1)), true);
    }
}

// Looks at the keys first, to refuse those the field list does not know, then resets the record
// and reads the fields in list order. It is also called for each element of a group, with numbered
// false, so a "number" key there has to be a real field.
void textReader::readRecord(const toml::table &t, const fieldList &list, void *record,
                            const std::string &title, bool numbered)
{
    for (auto &&[key, node] : t) {
        std::string name(key.str());
        if (numbered && name == "number")
            continue;
        const fieldInfo *f = list.find(name);
        // For "cellLine1Tail" the last four characters are cut off and cellLine1 is looked up. The
        // key is accepted only when that field is a text. The full name is tried first, so a field
        // whose own name ends in Tail is still found.
        if (!f && name.size() > 4 && name.compare(name.size() - 4, 4, "Tail") == 0) {
            f = list.find(name.substr(0, name.size() - 4));
            if (f && f->kind != fieldKind::text)
                f = nullptr;
        }
        // A field that the data file does not store is refused like an unknown name, since the
        // export never writes it.
        if (!f || !f->stored) {
            std::string message = title;
            message += ": unknown key \"" + name + "\"";
            refuse(lineOf(key), message);
        }
    }
    // Gives refused and missing fields a defined value while reading continues to find further
    // problems.
    list.init(record);
    // Gathers the absent fields into one message, so a nearly empty record does not produce a line
    // for each.
    std::string missing;
    for (const fieldInfo &f : list) {
        if (!f.stored)
            continue;
        if (t.get(f.name))
            readField(t, f, record, title);
        else
            missing += (missing.empty() ? "" : ", ") + std::string(f.name);
    }
    // Stricter than the CSV import, where a left-out column means the default. A Tail key without
    // its text passes the key check above, but the text is then listed here.
    if (!missing.empty())
        refuse(lineOf(t), title + " lacks " + missing +
                              " (a record lists every field, or is left out to take the defaults)");
}

// t must hold f.name, because the node is used without a null test; readRecord() checks this
// before the call.
void textReader::readField(const toml::table &t, const fieldInfo &f, void *record,
                           const std::string &title)
{
    const std::string where = title + " " + f.name;
    const toml::node *node = t.get(f.name);
    if (f.kind == fieldKind::text) {
        readText(t, *node, f, record, where);
        return;
    }
    if (!f.array) {
        readNumber(*node, f, record, 0, where);
        return;
    }
    // A null result has already been reported by sizedArray().
    const toml::array *elements = sizedArray(*node, f, where);
    if (!elements)
        return;
    for (int i = 0; i < f.count; ++i) {
        const toml::node &element = *elements->get(std::size_t(i));
        // Messages count elements from 1 like the value paths, while the array is read from 0.
        std::string at = where + "[" + std::to_string(i + 1) + "]";
        if (f.kind != fieldKind::group)
            readNumber(element, f, record, i, at);
        else if (const toml::table *inner = element.as_table())
            readRecord(*inner, *f.group, f.element(record, i), at, false);
        else
            refuse(lineOf(element), at + " must be a table: { ... }");
    }
}

void textReader::readNumber(const toml::node &node, const fieldInfo &f, void *record, int element,
                            const std::string &where)
{
    // Asks for a TOML integer without conversion, so 2.0, true and "2" are all refused.
    const toml::value<std::int64_t> *number = node.as_integer();
    if (!number) {
        refuse(lineOf(node), where + " must be a whole number (" + std::to_string(f.min) + " to " +
                                 std::to_string(f.max) + ")");
        return;
    }
    // A problem converts to true. With force set, checkNumber() decides which values outside the
    // editors' range may still be stored.
    if (valueProblem problem = checkNumber(f, number->get(), force)) {
        refuse(lineOf(node), where + ": " + problem.message, problem.outOfRange);
        return;
    }
    f.setValue(record, number->get(), element);
}

// Reads the text together with its optional Tail key and stores both in one step. A refused text
// or Tail leaves early, so each text adds at most one problem.
void textReader::readText(const toml::table &t, const toml::node &node, const fieldInfo &f,
                          void *record, const std::string &where)
{
    const toml::value<std::string> *text = node.as_string();
    if (!text) {
        refuse(lineOf(node), where + " must be a text in quotes (up to " + std::to_string(f.max) +
                                 " characters)");
        return;
    }
    std::string bytes;
    if (valueProblem problem = textBytes(f, text->get(), force, bytes)) {
        refuse(lineOf(node), where + ": " + problem.message, problem.outOfRange);
        return;
    }
    const toml::node *tailNode = t.get(tailKey(f));
    std::string tailHex;
    if (tailNode) {
        const toml::value<std::string> *tail = tailNode->as_string();
        if (!tail) {
            refuse(lineOf(*tailNode), where + "Tail must be a hex string in quotes");
            return;
        }
        tailHex = tail->get();
    }
    // A null pointer tells storeText() that the key is absent, which is different from a key
    // holding an empty string.
    if (valueProblem problem = storeText(f, record, bytes, tailNode ? &tailHex : nullptr))
        refuse(lineOf(*tailNode), where + "Tail " + problem.message);
}

// Insists on the exact count, so the caller can index up to f.count without further tests.
const toml::array *textReader::sizedArray(const toml::node &node, const fieldInfo &f,
                                          const std::string &where)
{
    const toml::array *elements = node.as_array();
    if (!elements || elements->size() != std::size_t(f.count)) {
        refuse(lineOf(node), where + " must be an array of " + std::to_string(f.count) +
                                 (f.kind == fieldKind::group ? " tables" : " numbers"));
        return nullptr;
    }
    return elements;
}

}  // namespace

std::string textError::describe() const { return "line " + std::to_string(line) + ": " + message; }

std::vector<textError> importText(const std::string &text, dataSet &set,
                                  const importOptions &options)
{
    std::vector<textError> errors;
    int lines = int(std::count(text.begin(), text.end(), '\n'));
    if (text.empty())
        errors.push_back({1, "the text is empty", false});
    else if (text.back() != '\n')
        errors.push_back({lines + 1, "the text ends inside a line: it was cut short", false});

    // The parser misreads some characters above U+00A0 where it looks for
    // white space; the text form is ASCII (other bytes of a text are
    // escapes), so a text that is not is refused before it is parsed.
    std::string_view ascii(text);
    // The mark is skipped because its bytes would fail the ASCII test below.
    if (ascii.substr(0, 3) == "\xEF\xBB\xBF")
        ascii.remove_prefix(3);
    // The mask tests the top bit, which works whether char is signed or not.
    auto other = std::find_if(ascii.begin(), ascii.end(), [](char c) { return c & 0x80; });
    toml::parse_result parsed;
    if (other != ascii.end()) {
        errors.push_back({1 + int(std::count(ascii.begin(), other, '\n')),
                          "a character other than ASCII: write it in a text as \\u00XX, one "
                          "byte each",
                          false});
    } else if (!(parsed = toml::parse(ascii))) {
        const toml::parse_error &error = parsed.error();
        errors.push_back({int(error.source().begin.line), std::string(error.description()), false});
    } else {
        // Starts from a fresh data set and not from a copy of set, so records left out of the text
        // get their defaults and not the caller's earlier values.
        dataSet read;
        textReader(errors, options.force).readDocument(parsed.table(), read);
        // The list also holds the problems found before parsing, so a text that was cut short is
        // not taken over even if it parses.
        if (errors.empty())
            set = read;
    }
    // Needed because the cut-short problem, which names the last line, is added first and the
    // tables are not visited in line order.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const textError &a, const textError &b) { return a.line < b.line; });
    return errors;
}

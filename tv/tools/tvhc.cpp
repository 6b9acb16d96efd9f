// tvhc: the help compiler. Turns a text source of help topics into a
// binary help file.
//
//   tvhc SOURCE.txt OUTPUT.HLP HEADER.h [HEADER.h...]
//
// The headers give the values of the help contexts: every
// "const ushort hcName = N;" declaration (several may share one
// declaration, separated by commas). The source holds topics:
//
//   .topic Name[=N][, Name2[=N]...]   starts a topic for these contexts
//   ; a comment line
//   Lines starting with a non-blank form wrapping paragraphs; lines
//   starting with a blank are shown as they stand. A blank line, a line
//   starting with '.', or a change between the two kinds ends a paragraph.
//   {text} refers to the topic named text, {text:Name} shows text and
//   refers to Name; {{ is a '{', and inside a reference :: and }} are ':'
//   and '}'.
//
// A context name that no header defines (and that carries no =N) is an
// error with file and line, as is a reference to an unknown name; a
// reference to a known context without a topic is only a warning. On any
// error nothing is written and the exit status is 1.

#include <tvision/helpbase.h>
#include <tvision/tobjstrm.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Contexts go into an index of at most 65535 entries.
const long maxContext = 65534;
// Reference offsets are 16-bit signed numbers.
const size_t maxTopicText = 32767;

int errors = 0;

void report(const std::string &file, int line, const char *kind, const std::string &msg)
{
    if (line > 0)
        fprintf(stderr, "%s:%d: %s: %s\n", file.c_str(), line, kind, msg.c_str());
    else
        fprintf(stderr, "%s: %s: %s\n", file.c_str(), kind, msg.c_str());
}

void error(const std::string &file, int line, const std::string &msg)
{
    report(file, line, "error", msg);
    ++errors;
}

std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool isIdentifier(const std::string &s)
{
    if (s.empty() || !(isalpha(uchar(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(isalnum(uchar(c)) || c == '_'))
            return false;
    return true;
}

// A decimal or 0x hexadecimal number within 0 .. maxContext, or -1.
long parseNumber(const std::string &s)
{
    if (s.empty())
        return -1;
    char *end = nullptr;
    long v = strtol(s.c_str(), &end, 0);
    if (*end != 0 || v < 0 || v > maxContext || !isdigit(uchar(s[0])))
        return -1;
    return v;
}

bool readLines(const std::string &name, std::vector<std::string> &lines)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error(name, 0, "cannot open the file");
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// The hc... constants of a C++ header.
void readHeader(const std::string &name, std::map<std::string, long> &values)
{
    std::vector<std::string> lines;
    if (!readLines(name, lines))
        return;
    // Drop comments and preprocessor lines, then look at each statement.
    std::string text;
    bool inComment = false;
    for (const std::string &l : lines) {
        if (!inComment && trim(l).compare(0, 1, "#") == 0)
            continue;
        for (size_t i = 0; i < l.size(); ++i) {
            if (inComment) {
                if (l.compare(i, 2, "*/") == 0) {
                    inComment = false;
                    ++i;
                }
            } else if (l.compare(i, 2, "//") == 0) {
                break;
            } else if (l.compare(i, 2, "/*") == 0) {
                inComment = true;
                ++i;
            } else {
                text += l[i];
            }
        }
        text += ' ';
    }
    std::istringstream statements(text);
    std::string st;
    while (std::getline(statements, st, ';')) {
        std::istringstream words(st);
        std::string w1, w2;
        words >> w1 >> w2;
        if (w1 != "const" || w2 != "ushort")
            continue;
        std::string rest;
        std::getline(words, rest);
        std::istringstream decls(rest);
        std::string decl;
        while (std::getline(decls, decl, ',')) {
            size_t eq = decl.find('=');
            if (eq == std::string::npos)
                continue;
            std::string id = trim(decl.substr(0, eq));
            long v = parseNumber(trim(decl.substr(eq + 1)));
            if (id.compare(0, 2, "hc") == 0 && isIdentifier(id) && v >= 0)
                values[id] = v;
        }
    }
}

struct PendingRef {
    std::string name;
    int line;
    size_t topic;
    size_t index;
};

struct Topic {
    THelpTopic body;
    std::vector<long> contexts;
};

class Compiler {
  public:
    Compiler(const std::string &aFile, std::map<std::string, long> &someValues)
        : file(aFile), values(someValues)
    {
    }

    void run(const std::vector<std::string> &lines);
    bool write(const std::string &output);

  private:
    void startTopic(const std::string &names, int line);
    void endParagraph();
    void addLine(const std::string &text, bool wrap, int line);
    std::string takeRefs(const std::string &text, int line);
    void resolve();

    std::string file;
    std::map<std::string, long> &values;
    std::set<long> defined;
    std::vector<Topic> topics;
    std::vector<PendingRef> refs;
    std::string para;
    bool paraOpen = false;
    bool paraWrap = false;
    int blankLines = 0;
};

void Compiler::startTopic(const std::string &names, int line)
{
    endParagraph();
    blankLines = 0;
    topics.emplace_back();
    std::istringstream list(names);
    std::string item;
    bool named = false;
    while (std::getline(list, item, ',')) {
        item = trim(item);
        named = named || !item.empty();
        std::string name = item;
        long v = -1;
        size_t eq = item.find('=');
        if (eq != std::string::npos) {
            name = trim(item.substr(0, eq));
            v = parseNumber(trim(item.substr(eq + 1)));
            if (v < 0) {
                error(file, line, "bad context number in \"" + item + "\"");
                continue;
            }
        }
        if (!isIdentifier(name)) {
            error(file, line, "bad topic name \"" + name + "\"");
            continue;
        }
        auto known = values.find(name);
        if (v < 0) {
            if (known == values.end()) {
                error(file, line, "unknown help context " + name);
                continue;
            }
            v = known->second;
        } else if (known != values.end() && known->second != v) {
            error(file, line,
                  name + " is " + std::to_string(known->second) + " in the headers, not " +
                      std::to_string(v));
            continue;
        }
        values[name] = v;
        if (!defined.insert(v).second) {
            error(file, line,
                  "a topic for context " + std::to_string(v) + " (" + name +
                      ") is already defined");
            continue;
        }
        topics.back().contexts.push_back(v);
    }
    if (!named)
        error(file, line, "topic without a context");
}

void Compiler::endParagraph()
{
    if (paraOpen && !topics.empty()) {
        if (paraWrap)
            para += '\n';
        topics.back().body.addParagraph(Boolean(paraWrap), para);
    }
    para.clear();
    paraOpen = false;
}

// Copies text with its cross references replaced by their visible text
// (blanks in it made 0xFF so that wrapping never splits a reference), and
// notes each reference at its place in the topic's text.
std::string Compiler::takeRefs(const std::string &text, int line)
{
    std::string out;
    Topic &t = topics.back();
    const size_t before = t.body.textLength() + para.size();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        std::string shown, target;
        bool inTarget = false, closed = false;
        for (++i; i < text.size(); ++i) {
            char d = text[i];
            if ((d == '}' || d == ':') && i + 1 < text.size() && text[i + 1] == d) {
                (inTarget ? target : shown) += d;
                ++i;
            } else if (d == '}') {
                closed = true;
                break;
            } else if (d == ':' && !inTarget) {
                inTarget = true;
            } else {
                (inTarget ? target : shown) += d;
            }
        }
        if (!closed) {
            error(file, line, "cross reference without its closing }");
            return out;
        }
        std::string name = trim(inTarget ? target : shown);
        if (shown.empty() || shown.size() > 255) {
            error(file, line, "cross reference text must be 1 to 255 characters");
            continue;
        }
        for (char &s : shown)
            if (s == ' ')
                s = char(0xFF);
        TCrossRef ref;
        ref.ref = 0;
        ref.offset = int(before + out.size() + 1);
        ref.length = uchar(shown.size());
        refs.push_back(PendingRef{name, line, topics.size() - 1, t.body.crossRefs.size()});
        t.body.addCrossRef(ref);
        out += shown;
    }
    return out;
}

void Compiler::addLine(const std::string &raw, bool wrap, int line)
{
    if (paraOpen && wrap != paraWrap)
        endParagraph();
    std::string text = raw;
    size_t end = text.find_last_not_of(" \t");
    text.erase(end == std::string::npos ? 0 : end + 1);
    if (!paraOpen) {
        para.assign(size_t(blankLines), '\n');
        blankLines = 0;
        paraOpen = true;
        paraWrap = wrap;
    } else if (wrap) {
        para += ' ';
    }
    para += takeRefs(text, line);
    if (!wrap)
        para += '\n';
}

void Compiler::run(const std::vector<std::string> &lines)
{
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string &l = lines[n];
        int line = int(n) + 1;
        if (!l.empty() && l[0] == ';')
            continue;
        if (!l.empty() && l[0] == '.') {
            std::string word = l.substr(0, l.find_first_of(" \t"));
            if (word == ".topic") {
                startTopic(l.substr(word.size()), line);
                continue;
            }
            if (topics.empty())
                error(file, line, "text before the first .topic");
            endParagraph();
            continue;
        }
        if (trim(l).empty()) {
            endParagraph();
            if (!topics.empty())
                ++blankLines;
            continue;
        }
        if (topics.empty()) {
            error(file, line, "text before the first .topic");
            continue;
        }
        addLine(l, l[0] != ' ' && l[0] != '\t', line);
    }
    endParagraph();
    if (topics.empty())
        error(file, 0, "no topics");
    for (Topic &t : topics)
        if (t.body.textLength() > maxTopicText)
            error(file, 0, "a topic is longer than 32767 characters");
    resolve();
}

void Compiler::resolve()
{
    for (const PendingRef &r : refs) {
        auto known = values.find(r.name);
        if (known == values.end()) {
            error(file, r.line, "cross reference to unknown topic " + r.name);
            continue;
        }
        if (!defined.count(known->second))
            report(file, r.line, "warning", "no topic for " + r.name);
        topics[r.topic].body.crossRefs[r.index].ref = int(known->second);
    }
}

bool Compiler::write(const std::string &output)
{
    fpstream *out = new fpstream(output.c_str(), std::ios::out | std::ios::trunc);
    if (!out->is_open()) {
        delete out;
        error(output, 0, "cannot create the file");
        return false;
    }
    THelpFile help(*out);
    for (Topic &t : topics) {
        for (long c : t.contexts)
            help.recordPositionInIndex(int(c));
        help.putTopic(&t.body);
    }
    if (!help.finish()) {
        error(output, 0, "cannot write the file");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: tvhc SOURCE.txt OUTPUT.HLP HEADER.h [HEADER.h...]\n");
        return 2;
    }
    std::map<std::string, long> values;
    for (int i = 3; i < argc; ++i)
        readHeader(argv[i], values);
    std::vector<std::string> lines;
    if (readLines(argv[1], lines) && errors == 0) {
        Compiler compiler(argv[1], values);
        compiler.run(lines);
        if (errors == 0 && compiler.write(argv[2]))
            return 0;
    }
    remove(argv[2]);
    return 1;
}

// The text commands: export a data file as text or as a CSV table, import
// a text or a table into a data file, and the field-by-field difference of
// two data files or of a data file and the radio.

#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/safe_file.h"
#include "radio/radio.h"
#include "text/data_text.h"

namespace {

// No text or table a dealer writes comes near this; a bigger file is not
// one of them.
const std::size_t LargestText = 16 << 20;

// One set of options serves export, import and diff, so what file, other and csv hold depends on
// the command that runs, and for import also on whether --csv was given.
struct TextOptions {
    std::string file;   // export: the data file; import: the text (or with --csv the data file)
    std::string other;  // import: the data file; diff: the second data file
    std::string output;
    std::vector<std::string> csv;  // export: the table; import: the table and its file
    bool changed = false;
    bool force = false;
    bool radio = false;
    std::string port;
    std::string trace;
    bool quiet = false;
};

// Takes every name but "systems" for the calls, a misspelt one too, so the name must be checked
// before: the parser does it for export, runImport for import.
csvTable tableNamed(const std::string &name)
{
    return name == "systems" ? csvTable::systems : csvTable::calls;
}

// Loads the whole data set, makes the complete text in memory and only then writes it, so a file
// that fails to load leaves the output untouched.
int runExport(CommandLine &commands, const TextOptions &o)
{
    dataSet set;
    if (int failed = commands.loadDataSet(o.file, set))
        return failed;
    // csv[0] exists only when --csv was given, hence the test for empty first. --changed is passed
    // on in both forms.
    const std::string text = o.csv.empty() ? exportText(set, o.changed)
                                           : exportCsv(set, tableNamed(o.csv[0]), o.changed);
    if (o.output.empty()) {
        commands.out() << text << std::flush;
        return ExitDone;
    }
    // The text replaces OUT as a whole; a failure here ends with ExitUsage and a message that
    // names OUT.
    if (!platform::replaceRegularFile(o.output.c_str(), text))
        return commands.fail(ExitUsage, "cannot write " + o.output,
                             "check that its folder exists and that you may write there");
    return ExitDone;
}

// Reads a text or a table into set, each problem on a line of its own:
// ExitDone, or the failure told (ExitUsage) and set unchanged.
int readText(CommandLine &commands, const std::string &name, const TextOptions &o, dataSet &set)
{
    std::string text;
    // Asking for one byte more than the limit tells a file that is too big from one that just
    // fits: 16777216 bytes pass, while a longer file yields 16777217 and is refused. With the bare
    // limit, a cut-off text could pass for a whole one.
    if (!platform::readRegularFile(name.c_str(), text, LargestText + 1) ||
        text.size() > LargestText)
        return commands.fail(ExitUsage, "cannot read " + name,
                             "give the name of a text that kv4720 export wrote, or of a table");
    importOptions options;
    options.force = o.force;
    // The import hands back a list of problems instead of stopping the command at one, so the user
    // can correct several lines in one go.
    std::vector<textError> errors = o.csv.empty()
                                        ? importText(text, set, options)
                                        : importCsv(text, tableNamed(o.csv[0]), set, options);
    if (errors.empty())
        return ExitDone;
    bool outOfRange = false;
    // Each problem is printed as name:line: message. A single value out of range is enough to make
    // the closing hint mention --force, even when other problems in the list are of another kind.
    for (const textError &e : errors) {
        commands.err() << name << ':' << e.line << ": " << e.message << '\n';
        outOfRange = outOfRange || e.outOfRange;
    }
    // The message can say that nothing was written because runImport saves only after this
    // function has returned ExitDone. Two errors give "2 problems", one gives "1 problem".
    return commands.fail(ExitUsage,
                         name + " was refused for " + std::to_string(errors.size()) +
                             (errors.size() == 1 ? " problem" : " problems") +
                             " and nothing was written",
                         outOfRange ? "correct the lines above, or give --force to keep values "
                                      "outside the editors' ranges"
                                    : "correct the lines above");
}

// Has two forms that use the names differently: without --csv, file is the text and other the data
// file to make; with it, file is the data file, both read and written, and csv[1] is the table.
int runImport(CommandLine &commands, const TextOptions &o)
{
    dataSet set;
    if (o.csv.empty()) {
        // The parser cannot require FILE, since the --csv form goes without it, so its absence is
        // caught here.
        if (o.other.empty())
            return commands.fail(ExitUsage, "import needs a text and the data file to make",
                                 "run 'kv4720 import TEXT FILE'");
        if (int failed = readText(commands, o.file, o, set))
            return failed;
        return commands.saveDataSet(o.other, set);
    }
    // A table goes into the data file FILE, or into a new data set.
    if (o.csv[0] != "systems" && o.csv[0] != "calls")
        return commands.fail(ExitUsage, "--csv takes systems or calls, then the table",
                             "run 'kv4720 import FILE --csv calls TABLE'");
    if (!o.other.empty())
        return commands.fail(ExitUsage, "with --csv, import takes the data file alone",
                             "run 'kv4720 import FILE --csv " + o.csv[0] + " " + o.csv[1] + "'");
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing and goes to loadDataSet instead of being taken for a new data set. Passing ec keeps
    // a failed lookup from throwing.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(o.file, ec)))
        if (int failed = commands.loadDataSet(o.file, set))
            return failed;
    // The table must come after the load: its rows go over the records already in set, and loading
    // later would overwrite them.
    if (int failed = readText(commands, o.csv[1], o, set))
        return failed;
    return commands.saveDataSet(o.file, set);
}

// Shared by both forms of diff. The exit code follows from the list alone: no lines give ExitDone,
// one or more give ExitDifference.
int report(CommandLine &commands, const dataSet &a, const dataSet &b)
{
    std::vector<std::string> lines = differences(a, b);
    for (const std::string &line : lines)
        commands.out() << line << '\n';
    commands.out() << std::flush;
    return lines.empty() ? ExitDone : ExitDifference;
}

// Both forms end in report: one with two loaded files, the other with a file passed through the
// radio's image and the data read from the radio.
int runDiff(CommandLine &commands, const TextOptions &o)
{
    dataSet a;
    if (o.radio) {
        if (!o.other.empty())
            return commands.fail(ExitUsage, "with --radio, diff takes one data file",
                                 "run 'kv4720 diff " + o.file + " --radio'");
        // The file is loaded before the radio is turned to, so a bad file name fails without a
        // transfer.
        if (int failed = commands.loadDataSet(o.file, a))
            return failed;
        // The file as the radio would hold it after a write, against what
        // it holds: what the radio does not store does not count.
        radio_map image;
        // For the comparison the data set goes into an image and out again; expected, not a, is
        // what the radio's data is held against.
        radio::buildImage(image, a.features, a.systems, a.calls);
        dataSet expected;
        radio::takeApart(image, expected.features, expected.systems, expected.calls);
        // The lambda holds expected and commands by reference, so it must not be kept for use
        // after this function returns.
        return compareWithRadio(
            commands, o.file, o.port, o.trace, o.quiet,
            [&](const dataSet &radio) { return report(commands, expected, radio); });
    }
    // B is optional to the parser because --radio does without it; the form with two files has to
    // insist on it here.
    if (o.other.empty())
        return commands.fail(ExitUsage, "diff needs two data files, or one and --radio",
                             "run 'kv4720 diff A B' or 'kv4720 diff FILE --radio'");
    dataSet b;
    if (int failed = commands.loadDataSet(o.file, a))
        return failed;
    if (int failed = commands.loadDataSet(o.other, b))
        return failed;
    return report(commands, a, b);
}

}  // namespace

// The three commands bind their options to the same TextOptions object. Each callback copies the
// shared pointer, which keeps the fields alive for the parser's references after this function has
// returned.
void addTextCommands(CommandLine &commands)
{
    auto o = std::make_shared<TextOptions>();

    CLI::App *exporter =
        commands.add("export", "Write a data file as text (TOML), or one of its tables as CSV",
                     "The text has [features], then [[system]] and [[call]] 50 times each in\n"
                     "record order, each field under its own name (see man kv4720); the same\n"
                     "file always gives the same text. kv4720 import makes the data file again.",
                     [&commands, o] { return runExport(commands, *o); });
    exporter->add_option("FILE", o->file, "The data file to write as text")
        ->required()
        ->type_name("");
    exporter->add_option("-o,--output", o->output, "Write the text to OUT (saved the safe way)")
        ->type_name("OUT");
    exporter->add_flag("--changed", o->changed, "Leave out the records at their defaults");
    // The option takes one value here but two for import, which is why the field is a vector. The
    // membership check is what lets runExport pass csv[0] to tableNamed untested.
    exporter
        ->add_option("--csv", o->csv, "A table of the systems or of the calls, one row a record")
        ->expected(1)
        ->check(CLI::IsMember({"systems", "calls"}))
        ->type_name("TABLE");

    CLI::App *importer =
        commands.add("import", "Make a data file from a text, or put a CSV table into one",
                     "kv4720 import TEXT FILE makes the data file FILE from the text TEXT.\n"
                     "kv4720 import FILE --csv calls TABLE replaces the calls that the rows of\n"
                     "TABLE name in FILE (a new data set when FILE does not exist); likewise\n"
                     "--csv systems. Every value is checked against the range the editors take;\n"
                     "each problem is told with its line, and then nothing is written.",
                     [&commands, o] { return runImport(commands, *o); });
    importer->add_option("TEXT", o->file, "The text to read (with --csv: the data file)")
        ->required()
        ->type_name("");
    importer->add_option("FILE", o->other, "The data file to make")->type_name("");
    // Exactly two values are taken, so once csv is not empty both csv[0] and csv[1] can be read. A
    // membership check here would be applied to the table's file name as well, so runImport tests
    // the first value itself.
    importer
        ->add_option("--csv", o->csv,
                     "Put the table TABLE of the systems or of the calls into FILE")
        ->expected(2)
        ->type_name("systems|calls TABLE");
    importer->add_flag("--force", o->force,
                       "Keep values outside the editors' ranges that a data file can hold");

    CLI::App *differ = commands.add(
        "diff", "List the fields in which two data files, or a data file and the radio, differ",
        "One line a field in record order, such as 'system 3 area: 0 -> 1'; bytes\n"
        "after a name's terminator count too. With --radio the radio is read and\n"
        "compared with what it would hold after a write of FILE. Exit code 0 when\n"
        "they are the same, 1 when they differ.",
        [&commands, o] { return runDiff(commands, *o); });
    differ->add_option("A", o->file, "The first data file")->required()->type_name("");
    differ->add_option("B", o->other, "The second data file")->type_name("");
    CLI::Option *radio = differ->add_flag("--radio", o->radio, "Compare A with the radio");
    // Each radio option depends on --radio, so the parser refuses a port given with two data
    // files, and runDiff need not look for that case.
    for (CLI::Option *option : addRadioOptions(differ, o->port, o->trace, o->quiet))
        option->needs(radio);
}

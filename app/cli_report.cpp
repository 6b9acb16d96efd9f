// The report command: a data file's printed report on standard output.

#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <sstream>

#include "app/printout.h"
#include "platform/printer.h"

namespace {

// CLI11 fills these fields while it parses the command line, and runReport reads them once the
// command runs.
struct ReportOptions {
    std::string file;
    bool printer = false;
};

int runReport(CommandLine &commands, const ReportOptions &options)
{
    dataSet data;
    // A result other than zero means the load failed; it becomes the exit code, and no part of a
    // report is printed.
    if (int failed = commands.loadDataSet(options.file, data))
        return failed;
    std::ostringstream report;
    printReport(report, data.features, data.systems, data.calls, options.printer);
    // The printer flag counts twice: printReport has already been told of it, and here it also
    // decides whether the finished text goes through platform::printerBytes.
    commands.out() << (options.printer ? platform::printerBytes(report.str()) : report.str())
                   << std::flush;
    return ExitDone;
}

}  // namespace

void addReportCommands(CommandLine &commands)
{
    // CLI11 keeps references to these fields past the end of this function, so the callback holds
    // its own shared pointer to them.
    auto options = std::make_shared<ReportOptions>();
    CLI::App *report =
        commands.add("report", "Print the report of a data file on standard output",
                     "The report is the one File / Print prints, with LF line ends and without\n"
                     "the closing form feed unless --printer is given.",
                     [&commands, options] { return runReport(commands, *options); });
    report->add_option("FILE", options->file, "The data file")->required()->type_name("");
    report->add_flag(
        "--printer", options->printer,
        "Exactly the bytes the printer gets: CR LF line ends and the closing form feed");
}

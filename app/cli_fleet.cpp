// A fleet: the same radio command on several radios at once. The core runs
// one radio operation at a time in a process, so each radio gets a process
// of its own, made after the command line is parsed and checked; it runs
// the command on its port as a single radio's run would (its own backup,
// trace and failure line) and tells this process its progress and its end
// through a pipe. This process draws every radio's progress, prints a
// summary line for each as it ends, keeps the fleet log and ends with the
// highest of the radios' exit codes. A radio that fails stops no other.

#include "app/cli_radio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/progress.h"
#include "platform/local_time.h"
#include "platform/serial_ports.h"
#include "platform/workers.h"

namespace fs = std::filesystem;

namespace {

// `pattern` with every %p replaced by `name`.
std::string withPortName(const std::string &pattern, const std::string &name)
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'p') {
            out += name;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

bool hasPortName(const std::string &pattern) { return pattern.find("%p") != std::string::npos; }

// "58.3 s"
std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// A field of the lines between a radio's process and the fleet: tabs and
// line ends would split it.
std::string field(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::vector<std::string> fieldsOf(const std::string &line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');)
        fields.push_back(f);
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

// A radio's progress, sent to the fleet as "P <phase> <per mille> <seconds
// left>" whenever what a display shows of it changes.
class PipeProgress : public ProgressView {
  public:
    explicit PipeProgress(platform::Workers::Pipe &pipe) : pipe_(pipe) {}

    void show(const TransferProgress &progress) override
    {
        if (progress.phase() < 0)
            return;
        const long perMille = std::lround(std::floor(progress.fraction() * 1000));
        const long left = std::lround(std::ceil(progress.secondsLeft()));
        const std::string line = "P\t" + field(progress.phaseName()) + "\t" +
                                 std::to_string(perMille) + "\t" + std::to_string(left);
        if (line == last_)
            return;
        last_ = line;
        pipe_.send(line);
    }
    void end() override {}

  private:
    platform::Workers::Pipe &pipe_;
    std::string last_;
};

// One radio of a fleet as this process follows it.
struct FleetRadio {
    TransferOptions options;  // its own: its port, its trace, (read) its file
    std::string name;         // the port's base name
    std::string serial;       // the USB adapter's serial number, when known
    bool told = false;        // its process told how it ended
    int code = ExitRadio;
    double seconds = 0;
    std::string backup, what, cure;
};

// The fleet log: one line per radio and run, appended, for the dealer's
// records: the time, the port, the USB serial number ("-" when unknown),
// the result and the data file, separated by tabs.
class FleetLog {
  public:
    // Opens the log named `path` (none when empty): false when it cannot
    // be appended to.
    bool open(const std::string &path)
    {
        if (path.empty())
            return true;
        os_ = std::make_unique<std::ofstream>(path, std::ios::app | std::ios::binary);
        return static_cast<bool>(*os_);
    }
    void add(const std::string &port, const std::string &serial, const std::string &result,
             const std::string &file)
    {
        if (!os_)
            return;
        *os_ << field(platform::localTimeStamp()) << '\t' << field(port) << '\t'
             << (serial.empty() ? "-" : field(serial)) << '\t' << field(result) << '\t'
             << field(file) << '\n'
             << std::flush;
    }

  private:
    std::unique_ptr<std::ofstream> os_;
};

// What a radio's run came to: "written and verified", "failed (exit 4)".
std::string outcomeText(const std::string &command, int code, const std::string &file)
{
    if (code != ExitDone)
        return "failed (exit " + std::to_string(code) + ")";
    if (command == "write")
        return "written and verified";
    if (command == "read")
        return "read into " + file;
    return "verified, no difference";
}

// The file a radio's run wrote, read or compared with.
const std::string &fileOf(const FleetRadio &r) { return r.options.file; }

// The result as the log gives it: the outcome, and for a failure what
// happened.
std::string logResult(const std::string &command, const FleetRadio &r)
{
    std::string text = outcomeText(command, r.code, fileOf(r));
    return r.code == ExitDone || r.what.empty() ? text : text + ": " + r.what;
}

// Runs one radio in its own process and tells the fleet how it ended:
// "R <code> <seconds> <backup> <what> <cure>".
int runRadio(const CommandLine &commands, const FleetRadio &radio, RadioCommand run,
             platform::Workers::Pipe &pipe)
{
    std::ostringstream out, err;
    CommandLine mine(commands, {out, err, false});
    PipeProgress progress(pipe);
    RadioReport report;
    if (!radio.options.quiet)
        report.view = &progress;
    const int code = run(mine, radio.options, report);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", report.seconds);
    pipe.send("R\t" + std::to_string(code) + "\t" + seconds + "\t" + field(report.backup) + "\t" +
              field(mine.failedWhat()) + "\t" + field(mine.failedCure()));
    return code;
}

// The ports of the command line: every --port, then what the pattern
// matches. ExitDone, or the failure told.
int gatherPorts(CommandLine &commands, const TransferOptions &o, std::vector<std::string> &ports)
{
    ports = o.ports;
    if (!o.portsGlob.empty()) {
        const std::vector<std::string> matched = platform::portsMatching(o.portsGlob);
        if (matched.empty())
            return commands.fail(ExitPort, "no port matches " + o.portsGlob,
                                 "plug the adapters in; 'kv4720 ports' lists the serial devices");
        ports.insert(ports.end(), matched.begin(), matched.end());
    }
    return ExitDone;
}

// "A and B<what>"
std::string both(const std::string &a, const std::string &b, const char *what)
{
    return a + " and " + b + what;
}

// Each radio has a port of its own: the same device named twice would be
// opened by two processes, and two ports of the same base name would share
// their backups, traces and files. ExitDone, or the failure told.
int checkPorts(CommandLine &commands, const std::vector<FleetRadio> &radios)
{
    for (size_t i = 0; i < radios.size(); ++i) {
        const std::string &a = radios[i].options.port;
        std::error_code ec;
        const fs::path deviceA = fs::weakly_canonical(platform::portDevicePath(a), ec);
        for (size_t j = 0; j < i; ++j) {
            const std::string &b = radios[j].options.port;
            if (fs::weakly_canonical(platform::portDevicePath(b), ec) == deviceA)
                return commands.fail(
                    ExitUsage, a == b ? a + " is given twice" : both(b, a, " are the same device"),
                    "give each radio's port once");
            if (radios[j].name == radios[i].name)
                return commands.fail(ExitUsage, both(b, a, " have the same name"),
                                     "name the ports so that their last parts differ");
        }
    }
    return ExitDone;
}

// The summary line of a radio that ended: its name, how it ended, how long
// it took, its backup and, for a failure, what happened.
std::string summaryLine(const std::string &command, const FleetRadio &r, size_t nameWidth)
{
    std::string name = r.name;
    name.resize(std::max(nameWidth, name.size()), ' ');
    std::string line =
        name + "  " + outcomeText(command, r.code, fileOf(r)) + "  " + secondsText(r.seconds);
    if (!r.backup.empty())
        line += "  backup " + r.backup;
    if (r.code != ExitDone && !r.what.empty())
        line += "  " + r.what;
    return line;
}

// Takes in a line a radio's process sent.
void takeLine(FleetRadio &r, size_t i, const std::string &line, FleetDisplay &display)
{
    const std::vector<std::string> f = fieldsOf(line);
    if (f.size() == 4 && f[0] == "P") {
        display.show(i, f[1], std::atof(f[2].c_str()) / 1000, std::atof(f[3].c_str()));
    } else if (f.size() == 6 && f[0] == "R") {
        r.told = true;
        r.code = std::atoi(f[1].c_str());
        r.seconds = std::atof(f[2].c_str());
        r.backup = f[3];
        r.what = f[4];
        r.cure = f[5];
    }
}

int runFleet(CommandLine &commands, const TransferOptions &o, const std::string &command,
             RadioCommand run, const std::vector<std::string> &ports)
{
    std::vector<FleetRadio> radios;
    for (const std::string &port : ports) {
        FleetRadio r;
        r.options = o;
        r.options.port = port;
        r.name = portBaseName(radio::portFromText(port));
        r.options.trace = withPortName(o.trace, r.name);
        if (command == "read")
            r.options.file = withPortName(o.file, r.name);
        radios.push_back(r);
    }
    if (int failed = checkPorts(commands, radios))
        return failed;
    if (!o.trace.empty() && !hasPortName(o.trace))
        return commands.fail(ExitUsage, "the radios of a fleet cannot share the trace " + o.trace,
                             "put %p in its name for the port's, e.g. --trace 'trace-%p.txt'");
    if (command == "read" && !hasPortName(o.file))
        return commands.fail(ExitUsage, "the radios of a fleet cannot share the file " + o.file,
                             "put %p in its name for the port's, e.g. -o 'radios/%p.dat'");
    if (command != "read") {
        // A file that is no data file is refused once, before any port.
        dataSet data;
        if (int failed = commands.loadDataSet(o.file, data))
            return failed;
    }
    FleetLog log;
    if (!log.open(o.log))
        return commands.fail(ExitUsage, "cannot append to the fleet log " + o.log,
                             "check that its folder exists and that you may write there");

    std::vector<std::string> names;
    size_t nameWidth = 0;
    for (FleetRadio &r : radios) {
        r.serial = platform::usbAdapterOfPort(r.options.port).serial;
        names.push_back(r.name);
        nameWidth = std::max(nameWidth, r.name.size());
    }
    FleetDisplay display(commands.err(),
                         o.quiet                  ? ProgressDisplay::Quiet
                         : commands.errTerminal() ? ProgressDisplay::Terminal
                                                  : ProgressDisplay::PhaseLines,
                         names);
    commands.out() << std::flush;
    commands.err() << std::flush;
    platform::Workers workers;
    std::vector<size_t> radioOfJob;  // the jobs are the radios whose process started
    std::vector<size_t> notStarted;
    for (size_t i = 0; i < radios.size(); ++i) {
        const FleetRadio &r = radios[i];
        if (workers.start([&commands, &r, run](platform::Workers::Pipe &pipe) {
                return runRadio(commands, r, run, pipe);
            }))
            radioOfJob.push_back(i);
        else
            notStarted.push_back(i);
    }

    int worst = ExitDone;
    auto ended = [&](size_t i, bool started, int status) {
        FleetRadio &r = radios[i];
        if (!started) {
            r.code = ExitRadio;
            r.what = "no process could be started for its run";
            r.cure = "nothing was sent to the radio; try again";
        } else if (!r.told) {
            r.code = ExitRadio;
            r.what = "its run ended without a word (" +
                     (status > 128 ? "signal " + std::to_string(status - 128)
                                   : "status " + std::to_string(status)) +
                     ")";
            r.cure = command == "write" ? "the radio may be partly written; check it with "
                                          "kv4720 verify"
                                        : "then try again";
        }
        display.ended(i, outcomeText(command, r.code, fileOf(r)));
        display.print(commands.out(), summaryLine(command, r, nameWidth));
        if (r.code != ExitDone) {
            // Each failure line names its radio's port.
            const std::string port = radio::portFromText(r.options.port).name();
            const bool named = r.what.compare(0, port.size(), port) == 0;
            display.print(commands.err(),
                          CommandLine::failureLine(named ? r.what : port + ": " + r.what, r.cure));
        }
        log.add(r.options.port, r.serial, logResult(command, r), fileOf(r));
        worst = std::max(worst, r.code);
    };
    for (size_t i : notStarted)
        ended(i, false, 0);
    workers.run(
        [&](size_t job, const std::string &line) {
            takeLine(radios[radioOfJob[job]], radioOfJob[job], line, display);
        },
        [&](size_t job, int status) { ended(radioOfJob[job], true, status); });
    display.end();
    return worst;
}

}  // namespace

int runOnPorts(CommandLine &commands, const TransferOptions &options, const std::string &command,
               RadioCommand run)
{
    TransferOptions o = options;
    if (command == "read") {
        if (!o.output.empty() && !o.file.empty())
            return commands.fail(ExitUsage, "read takes the file to make once",
                                 "give FILE or -o FILE, not both");
        if (!o.output.empty())
            o.file = o.output;
        if (o.file.empty())
            return commands.fail(ExitUsage, "read needs the name of the data file to make",
                                 "run 'kv4720 read FILE' or 'kv4720 read -o FILE'");
    }
    std::vector<std::string> ports;
    if (int failed = gatherPorts(commands, o, ports))
        return failed;
    if (ports.size() > 1 || !o.portsGlob.empty())
        return runFleet(commands, o, command, run, ports);

    // One radio, in this process, as the command has always run.
    FleetLog log;
    if (!log.open(o.log))
        return commands.fail(ExitUsage, "cannot append to the fleet log " + o.log,
                             "check that its folder exists and that you may write there");
    o.port = ports.empty() ? "" : ports.front();
    const radio::Port port = chosenPort(o.port);
    const std::string name = portBaseName(port);
    o.trace = withPortName(o.trace, name);
    if (command == "read")
        o.file = withPortName(o.file, name);
    RadioReport report;
    FleetRadio r;
    r.options = o;
    r.code = run(commands, o, report);
    r.what = commands.failedWhat();
    log.add(port.name(), platform::usbAdapterOfPort(port.name()).serial, logResult(command, r),
            o.file);
    return r.code;
}

// The radio commands: write, read and verify, each on one port, on the
// radio core that the menus use too.

#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/datafile.h"
#include "app/observers.h"
#include "app/progress.h"
#include "link/radio_io.h"
#include "platform/console.h"
#include "platform/local_time.h"
#include "platform/serial_ports.h"
#include "radio/radio.h"

namespace fs = std::filesystem;

namespace {

const char BackupFolder[] = "backups";

struct TransferOptions {
    std::string file;
    std::string port;  // empty: the port of kv4720.cfg, else COM1
    std::string trace;
    bool quiet = false;
    bool noBackup = false;  // write
    bool force = false;     // read
};

// The port a command uses: the one given, else the one the full-screen
// program would use.
radio::Port chosenPort(const std::string &given)
{
    if (!given.empty())
        return radio::portFromText(given);
    // As at the program's start: COM2 until the file says otherwise.
    short port = 2;
    readConfiguredPort(port);
    return radio::Port::com(port);
}

// The texts the link writes on the screen's row 12 have no place here.
class NoConsole : public platform::ConsoleSink {
  public:
    NoConsole() { platform::setConsole(this); }
    ~NoConsole() override { platform::setConsole(nullptr); }
    NoConsole(const NoConsole &) = delete;
    NoConsole &operator=(const NoConsole &) = delete;

    void gotoXY(int, int) override {}
    void write(const char *) override {}
    void waitKey() override {}
};

volatile std::sig_atomic_t stopSignal = 0;

void stopTransfer(int signal)
{
    stopSignal = signal;
    Link_stop = 1;
}

// While it lives, SIGINT and SIGTERM stop the transfer under way between
// two lines instead of ending the program in the middle of one.
class StopOnSignals {
  public:
    StopOnSignals()
    {
        stopSignal = 0;
        Link_stop = 0;
        oldInt = std::signal(SIGINT, stopTransfer);
        oldTerm = std::signal(SIGTERM, stopTransfer);
    }
    ~StopOnSignals()
    {
        std::signal(SIGINT, oldInt);
        std::signal(SIGTERM, oldTerm);
        Link_stop = 0;
    }
    StopOnSignals(const StopOnSignals &) = delete;
    StopOnSignals &operator=(const StopOnSignals &) = delete;

    static bool stopped() { return stopSignal != 0; }
    static const char *name() { return stopSignal == SIGINT ? "SIGINT" : "SIGTERM"; }

  private:
    void (*oldInt)(int);
    void (*oldTerm)(int);
};

// Whether the port of the operation under way opened: a port refused
// after that has gone away in the middle (an adapter pulled out).
class OpenWatch : public radio::Observer {
  public:
    void portOpened(int, const char *) override { opened = true; }
    bool opened = false;
};

std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// One command's transfers with one radio: the console kept quiet, the
// signals caught, the trace, the progress on standard error, and the
// failure lines.
class RadioRun {
  public:
    RadioRun(CommandLine &commands, const TransferOptions &options, ProgressPlan plan)
        : commands_(commands), options_(options), port_(chosenPort(options.port)),
          progress_(std::move(plan), steadySeconds),
          display_(commands.err(), options.quiet            ? ProgressDisplay::Quiet
                                   : commands.errTerminal() ? ProgressDisplay::Terminal
                                                            : ProgressDisplay::PhaseLines),
          follower_(progress_, [this] { display_.show(progress_); })
    {
        tee_.add(&follower_);
        tee_.add(&openWatch_);
        commands_.beforeFailure([this] { display_.end(); });
    }
    ~RadioRun() { commands_.beforeFailure(nullptr); }
    RadioRun(const RadioRun &) = delete;
    RadioRun &operator=(const RadioRun &) = delete;

    // Opens the trace: ExitDone, or the failure told.
    int begin(const std::string &command)
    {
        if (options_.trace.empty())
            return ExitDone;
        trace_ = TraceWriter::open(options_.trace);
        if (!trace_)
            return commands_.fail(ExitUsage, "cannot append to the trace file " + options_.trace,
                                  "check that its folder exists and that you may write there");
        tee_.add(trace_.get());
        trace_->note("kv4720 " + command + " " + options_.file + " on " + port_.name());
        return ExitDone;
    }

    enum Kind { Read, Write, Verify };
    radio::Result transfer(Kind kind, radio_map &image)
    {
        const double start = steadySeconds();
        kind_ = kind;
        openWatch_.opened = false;
        radio::Result r = kind == Read    ? radio::readImage(port_, image, &tee_)
                          : kind == Write ? radio::writeImage(port_, image, &tee_)
                                          : radio::verifyImage(port_, image, &tee_);
        if (!r.device.empty())
            device_ = r.device;
        seconds_ = steadySeconds() - start;
        return r;
    }

    bool stopped() const { return StopOnSignals::stopped(); }
    // The phase the transfer had reached ("Backup", "Write", ...).
    const std::string &phase() const { return progress_.phaseName(); }
    // The device's base name, for the backup's file name.
    std::string deviceBaseName() const
    {
        return fs::path(device_.empty() ? port_.name() : device_).filename().string();
    }
    void note(const std::string &text)
    {
        if (trace_)
            trace_->note(text);
    }

    // Saves a data file the command made: ExitDone, or the failure told.
    int save(const std::string &file, const dataSet &data)
    {
        int code = commands_.saveDataSet(file, data);
        note(code == ExitDone ? "saved " + file : "cannot save " + file);
        return code;
    }

    // Closes the progress line.
    void endProgress() { display_.end(); }
    // The end of the command: the progress line closed, the trace told.
    int finish(int code)
    {
        display_.end();
        note("exit " + std::to_string(code));
        return code;
    }
    int fail(int code, const std::string &what, const std::string &cure)
    {
        commands_.fail(code, what, cure);
        note("exit " + std::to_string(code) + ": " + what + "; " + cure);
        return code;
    }

    // A transfer stopped by a signal: what state the radio may be in.
    int stoppedFailure(const std::string &state, const std::string &cure)
    {
        return fail(ExitRadio, std::string("stopped by ") + StopOnSignals::name() + " " + state,
                    cure);
    }

    // The exit code and the line for a failed transfer; `during` says
    // what was under way, `after` what it left undone.
    int failure(const radio::Result &r, const std::string &during, const std::string &after)
    {
        std::string where = portText();
        std::string then = after.empty() ? "" : "; " + after;
        switch (r.outcome) {
        case radio::Outcome::PortUnavailable: {
            if (openWatch_.opened) {
                platform::PortDiagnosis d = platform::diagnoseHangUp(
                    port_.name(), kind_ == Write  ? platform::Transfer::Write
                                  : kind_ == Read ? platform::Transfer::Read
                                                  : platform::Transfer::Verify);
                return fail(ExitRadio, d.subject + ": " + d.cause, d.cure);
            }
            // Open in this program already: as good as held by another.
            platform::PortDiagnosis d =
                platform::diagnoseOpenFailure(port_.name(), r.osError != 0 ? r.osError : EBUSY);
            return fail(ExitPort, d.subject + ": " + d.cause, d.cure);
        }
        case radio::Outcome::NoAnswer: {
            platform::PortDiagnosis d = platform::diagnoseNoAnswer(port_.name(), seconds_);
            std::string cure = d.cure.empty() ? after : d.cure + then;
            return fail(ExitRadio, d.subject + ": " + d.cause,
                        cure.empty() ? "then try again" : cure);
        }
        case radio::Outcome::NotConfirmed:
            return fail(ExitNotConfirmed,
                        "the read-back differs from what was written at radio address " +
                            hex(r.address, 4) + " (the radio holds " + hex(r.radioByte, 2) +
                            ", the data set " + hex(r.imageByte, 2) + ")",
                        "write again; if it fails again, send a --trace to support");
        case radio::Outcome::Different:
            return fail(ExitDifference,
                        "the radio differs from " + options_.file + " at radio address " +
                            hex(r.address, 4) + ": it holds " + hex(r.radioByte, 2) + ", " +
                            options_.file + " gives " + hex(r.imageByte, 2),
                        "write " + options_.file + " to the radio to make them the same");
        case radio::Outcome::BadData:
        case radio::Outcome::Done: break;
        }
        std::string why = r.message.empty() ? "" : " (" + r.message + ")";
        return fail(ExitRadio, where + ": bad data from the radio " + during + why,
                    "check the cable and try again; if it fails again, send a --trace to "
                    "support" +
                        then);
    }

  private:
    // "COM1 (/dev/ttyUSB0)" or the device path given.
    std::string portText() const
    {
        if (!port_.device.empty() || device_.empty())
            return port_.name();
        return port_.name() + " (" + device_ + ")";
    }

    CommandLine &commands_;
    const TransferOptions &options_;
    radio::Port port_;
    std::string device_;
    double seconds_ = 0;  // how long the latest transfer took
    Kind kind_ = Read;    // the latest transfer
    OpenWatch openWatch_;
    NoConsole console_;
    StopOnSignals signals_;
    TransferProgress progress_;
    ProgressDisplay display_;
    ProgressFollower follower_;
    std::unique_ptr<TraceWriter> trace_;
    ObserverTee tee_;
};

// backups/YYYYMMDD-HHMMSS-<device>.dat
std::string backupName(const std::string &device)
{
    return std::string(BackupFolder) + "/" + platform::localTimeForName() + "-" + device + ".dat";
}

int runWrite(CommandLine &commands, const TransferOptions &o)
{
    dataSet data;
    if (int failed = commands.loadDataSet(o.file, data))
        return failed;
    RadioRun run(commands, o, ProgressPlan::write(!o.noBackup));
    if (int failed = run.begin("write"))
        return failed;

    if (!o.noBackup) {
        radio_map old;
        radio::Result r = run.transfer(RadioRun::Read, old);
        if (run.stopped() && !r.ok())
            return run.stoppedFailure("during the backup; the radio is unchanged",
                                      "nothing was written; write again");
        if (!r.ok())
            return run.failure(r, "while it was read for the backup",
                               "nothing was written (--no-backup writes without a backup)");
        dataSet backup;
        radio::takeApart(old, backup.features, backup.systems, backup.calls);
        std::error_code ec;
        fs::create_directories(BackupFolder, ec);
        std::string name = backupName(run.deviceBaseName());
        if (int failed = run.save(name, backup))
            return run.finish(failed);
    }

    radio_map image;
    radio::buildImage(image, data.features, data.systems, data.calls);
    // A signal after the backup keeps the port closed; a transfer that
    // ended well before a signal told is done.
    const bool started = !run.stopped();
    radio::Result r;
    if (started)
        r = run.transfer(RadioRun::Write, image);
    if (run.stopped() && (!started || !r.ok())) {
        const std::string &phase = run.phase();
        if (started && (phase == "Read back" || phase == "Verify"))
            return run.stoppedFailure("while the radio was read back; it was written but not "
                                      "checked",
                                      "run 'kv4720 verify " + o.file + "'");
        if (started && phase == "Write")
            return run.stoppedFailure("while the radio was written; it is not programmed "
                                      "and holds part of " +
                                          o.file,
                                      "write again");
        return run.stoppedFailure("before anything was written; the radio is unchanged",
                                  "write again");
    }
    if (!r.ok())
        return run.failure(r, "while it was written", "then write again");
    return run.finish(ExitDone);
}

// Reads the radio into data: ExitDone, or the failure told. `again` says
// what to do after a stop by a signal, `after` what a failure left undone.
int readRadio(RadioRun &run, dataSet &data, const std::string &again, const std::string &after)
{
    radio_map image;
    radio::Result r = run.transfer(RadioRun::Read, image);
    if (run.stopped() && !r.ok())
        return run.stoppedFailure("while the radio was read; it is unchanged", again);
    if (!r.ok())
        return run.failure(r, "while it was read", after);
    radio::takeApart(image, data.features, data.systems, data.calls);
    return ExitDone;
}

int runRead(CommandLine &commands, const TransferOptions &o)
{
    std::error_code ec;
    fs::file_status status = fs::symlink_status(o.file, ec);
    if (fs::exists(status)) {
        if (!o.force)
            return commands.fail(ExitUsage, o.file + " exists",
                                 "give --force to replace it, or another name");
        if (!fs::is_regular_file(fs::status(o.file, ec)))
            return commands.fail(ExitUsage, o.file + " is not a data file",
                                 "give the name of a data file to replace, or a new name");
    }
    RadioRun run(commands, o, ProgressPlan::read());
    if (int failed = run.begin("read"))
        return failed;
    dataSet data;
    if (int failed = readRadio(run, data, "nothing was saved; read again", "nothing was saved"))
        return failed;
    return run.finish(run.save(o.file, data));
}

int runVerify(CommandLine &commands, const TransferOptions &o)
{
    dataSet data;
    if (int failed = commands.loadDataSet(o.file, data))
        return failed;
    RadioRun run(commands, o, ProgressPlan::verify());
    if (int failed = run.begin("verify"))
        return failed;
    radio_map image;
    radio::buildImage(image, data.features, data.systems, data.calls);
    radio::Result r = run.transfer(RadioRun::Verify, image);
    if (run.stopped() && !r.ok())
        return run.stoppedFailure("while the radio was read; it is unchanged", "verify again");
    if (!r.ok())
        return run.failure(r, "while it was read", "then verify again");
    return run.finish(ExitDone);
}

}  // namespace

namespace {

// A radio command: FILE, the options every radio command takes, and what
// runs it. The command's own options go to the result.
CLI::App *addTransferCommand(CommandLine &commands, const char *name, const char *summary,
                             const char *details, const char *fileHelp,
                             int (*run)(CommandLine &, const TransferOptions &),
                             std::shared_ptr<TransferOptions> &options)
{
    options = std::make_shared<TransferOptions>();
    auto o = options;
    CLI::App *command =
        commands.add(name, summary, details, [&commands, o, run] { return run(commands, *o); });
    command->add_option("FILE", o->file, fileHelp)->required()->type_name("");
    addRadioOptions(command, o->port, o->trace, o->quiet);
    return command;
}

}  // namespace

std::vector<CLI::Option *> addRadioOptions(CLI::App *command, std::string &port, std::string &trace,
                                           bool &quiet)
{
    return {command
                ->add_option("--port", port,
                             "COM1 to COM4 or a device path (default: the port of kv4720.cfg, "
                             "else COM1)")
                ->type_name("P"),
            command
                ->add_option("--trace", trace,
                             "Append every line sent and received and every wait to the file T")
                ->type_name("T"),
            command->add_flag("-q,--quiet", quiet, "Show no progress, only errors")};
}

int compareWithRadio(CommandLine &commands, const std::string &file, const std::string &port,
                     const std::string &trace, bool quiet,
                     const std::function<int(const dataSet &)> &compare)
{
    TransferOptions o;
    o.file = file;
    o.port = port;
    o.trace = trace;
    o.quiet = quiet;
    RadioRun run(commands, o, ProgressPlan::read());
    if (int failed = run.begin("diff"))
        return failed;
    dataSet data;
    if (int failed = readRadio(run, data, "diff again", "then diff again"))
        return failed;
    // The progress line ends before the result is printed.
    run.endProgress();
    return run.finish(compare(data));
}

void addRadioCommands(CommandLine &commands)
{
    std::shared_ptr<TransferOptions> o;
    addTransferCommand(
        commands, "write", "Back up the radio, then write a data file to it and check it",
        "Before a single line is sent, the radio is read into\n"
        "backups/YYYYMMDD-HHMMSS-<device>.dat; if it cannot be read, nothing is\n"
        "written. Then the data set goes to the radio and is read back and compared,\n"
        "as Program / Write does; write.hex and read.hex are written as it writes them.",
        "The data file to write", runWrite, o)
        ->add_flag("--no-backup", o->noBackup, "Write without reading the radio first");
    addTransferCommand(commands, "read", "Read the radio into a new data file",
                       "The records come out as Program / Read leaves them (the comment line "
                       "empty);\nthe file is saved the safe way the program saves.",
                       "The data file to create", runRead, o)
        ->add_flag("--force", o->force, "Replace FILE if it exists");
    addTransferCommand(commands, "verify", "Compare the radio with a data file",
                       "As Program / Verify does; on a difference, the first differing radio "
                       "address\nand both bytes are named, and the exit code is 1.",
                       "The data file to compare with", runVerify, o);
}

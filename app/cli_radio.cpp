// The radio commands: write, read and verify on one port, on the radio core
// that the menus use too; a fleet of them runs in cli_fleet.cpp.

#include "app/cli_radio.h"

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
#include "platform/tick.h"
#include "radio/radio.h"

namespace fs = std::filesystem;

namespace {

const char BackupFolder[] = "backups";

// The texts the link writes on the screen's row 12 have no place here.
class NoConsole : public platform::ConsoleSink {
  public:
    // One of these may live at a time: the destructor sets the sink to nullptr and does not put
    // back an earlier one.
    NoConsole() { platform::setConsole(this); }
    ~NoConsole() override { platform::setConsole(nullptr); }
    NoConsole(const NoConsole &) = delete;
    NoConsole &operator=(const NoConsole &) = delete;

    void gotoXY(int, int) override {}
    void write(const char *) override {}
    // Returns at once, so a prompt of the link cannot hold up a script that has no one at the
    // keyboard.
    void waitKey() override {}
};

// The number of the signal that came, 0 for none. The type is one the language lets a signal
// handler write.
volatile std::sig_atomic_t stopSignal = 0;

// Sets two flags and nothing more, since very little may be called from a signal handler.
// Link_stop asks the link to stop, and stopSignal keeps which signal it was for the failure line.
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
        // The flags are cleared before the handlers go in; the other way round, a signal arriving
        // in between would be wiped out and lost.
        stopSignal = 0;
        Link_stop = 0;
        oldInt = std::signal(SIGINT, stopTransfer);
        oldTerm = std::signal(SIGTERM, stopTransfer);
    }
    ~StopOnSignals()
    {
        // The old handlers come back before Link_stop is cleared, so that a late signal cannot set
        // it again for the next transfer. stopSignal keeps its value until the next object is
        // made.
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

// `digits` is the least number of digits after the prefix: hex(0x1A, 4) gives "0x001A", while
// hex(0x123, 2) keeps all three digits.
std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// One command's transfers with one radio: the console kept quiet, the
// signals caught, the trace, the progress (on standard error, or where the
// report says), and the failure lines.
class RadioRun {
  public:
    RadioRun(CommandLine &commands, const TransferOptions &options, ProgressPlan plan,
             RadioReport *report = nullptr)
        : commands_(commands), options_(options), port_(chosenPort(options.port)), report_(report),
          startTick_(platform::tickCount()), progress_(std::move(plan), steadySeconds),
          display_(commands.err(), options.quiet            ? ProgressDisplay::Quiet
                                   : commands.errTerminal() ? ProgressDisplay::Terminal
                                                            : ProgressDisplay::PhaseLines),
          view_(report && report->view ? *report->view : display_),
          follower_(progress_, [this] { view_.show(progress_); })
    {
        tee_.add(&follower_);
        // The hook captures this object, which is why the destructor has to take it out again:
        // `commands` lives on and may tell a failure later.
        commands_.beforeFailure([this] { view_.end(); });
    }
    ~RadioRun()
    {
        commands_.beforeFailure(nullptr);
        if (report_) {
            // The cast keeps the difference right when the count has passed 65535: a start at
            // 65530 and an end at 10 give 16 ticks. It holds for runs shorter than 65536 ticks.
            const auto ticks = static_cast<uint16_t>(platform::tickCount() - startTick_);
            report_->seconds = static_cast<double>(platform::nsAtTick(ticks)) / 1e9;
        }
    }
    RadioRun(const RadioRun &) = delete;
    RadioRun &operator=(const RadioRun &) = delete;

    // Opens the trace: ExitDone, or the failure told.
    int begin(const std::string &command)
    {
        if (options_.trace.empty())
            return ExitDone;
        // Without a trace option trace_ stays null and note does nothing. The writer joins the tee
        // once it is open, so begin has to be called before the first transfer for the trace to
        // hold all of it.
        trace_ = TraceWriter::open(options_.trace);
        if (!trace_)
            return commands_.fail(ExitUsage, "cannot append to the trace file " + options_.trace,
                                  "check that its folder exists and that you may write there");
        tee_.add(trace_.get());
        trace_->note("kv4720 " + command + " " + options_.file + " on " + port_.name());
        return ExitDone;
    }

    // A backup is the read before a write.
    enum Kind { Backup, Read, Write, Verify };
    // Runs one transfer and keeps what the failure texts need of it. `image` is the source for
    // Write and Verify and is filled for Backup and Read, which both use readImage; they differ in
    // what failure says afterwards.
    radio::Result transfer(Kind kind, radio_map &image)
    {
        kind_ = kind;
        radio::Result r = kind == Write    ? radio::writeImage(port_, image, &tee_)
                          : kind == Verify ? radio::verifyImage(port_, image, &tee_)
                                           : radio::readImage(port_, image, &tee_);
        // A result without a device name leaves the one from an earlier transfer in place, so a
        // later failure can still name the device.
        if (!r.device.empty())
            device_ = r.device;
        return r;
    }

    bool stopped() const { return StopOnSignals::stopped(); }
    // The phase the transfer had reached ("Backup", "Write", ...).
    const std::string &phase() const { return progress_.phaseName(); }
    // The device's base name, for the backup's file name.
    std::string deviceBaseName() const { return portBaseName(port_); }
    void note(const std::string &text)
    {
        if (trace_)
            trace_->note(text);
    }

    // Saves a data file the command made: ExitDone, or the failure told.
    int save(const std::string &file, const dataSet &data)
    {
        // saveDataSet has already printed the failure line, so a caller passes the code on to
        // finish and not to fail, which would print a second one.
        int code = commands_.saveDataSet(file, data);
        note(code == ExitDone ? "saved " + file : "cannot save " + file);
        return code;
    }
    // Saves the backup before a write, as save does.
    int saveBackup(const std::string &file, const dataSet &data)
    {
        int code = save(file, data);
        // The report names a backup once it is really saved, so a summary cannot point to a file
        // that was not made.
        if (code == ExitDone && report_)
            report_->backup = file;
        return code;
    }

    // Closes the progress line.
    void endProgress() { view_.end(); }
    // The end of the command: the progress line closed, the trace told.
    int finish(int code)
    {
        view_.end();
        note("exit " + std::to_string(code));
        return code;
    }
    // Prints the failure line and ends the trace with the same text and exit code. It takes the
    // place of finish, so a command calls one or the other.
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
    // what was under way, `after` what it left undone. A port that failed
    // is told by the connection doctor, with its cause and cure.
    int failure(const radio::Result &r, const std::string &during, const std::string &after)
    {
        std::string then = after.empty() ? "" : "; " + after;
        platform::PortDiagnosis d;
        // diagnose returns true when the port or the connection explains the failure. For NoAnswer
        // its cure and `after` are joined: "check the plug" and "then write again" give "check the
        // plug; then write again". A hang-up during the backup gets a text of its own, because
        // nothing has been written at that point.
        if (radio::diagnose(port_, r, d)) {
            std::string cure = d.cure;
            if (r.outcome == radio::Outcome::HungUp && kind_ == Backup)
                cure = "the radio is unchanged and nothing was written; reconnect it and write "
                       "again";
            else if (r.outcome == radio::Outcome::NoAnswer)
                cure = d.cure.empty() ? after : d.cure + then;
            if (cure.empty())
                cure = "then try again";
            return fail(r.outcome == radio::Outcome::PortUnavailable ? ExitPort : ExitRadio,
                        d.subject + ": " + d.cause, cure);
        }
        // What is left concerns the data: a read-back that does not match ends with 5, a verify
        // difference with 1, and the rest falls through to the bad data line with 4.
        switch (r.outcome) {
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
        default: break;
        }
        std::string why = r.message.empty() ? "" : " (" + r.message + ")";
        return fail(ExitRadio, portText() + ": bad data from the radio " + during + why,
                    "check the cable and try again; if it fails again, send a --trace to "
                    "support" +
                        then);
    }

  private:
    // "COM1 (/dev/ttyUSB0)" or the device path given.
    std::string portText() const
    {
        // A port given by its path already names the device. For a COM name the device is added
        // once a transfer has told it, and until then the name stands alone.
        if (!port_.device.empty() || device_.empty())
            return port_.name();
        return port_.name() + " (" + device_ + ")";
    }

    CommandLine &commands_;
    // Held by reference, so the options have to outlive the run; compareWithRadio declares its own
    // before the RadioRun for this reason.
    const TransferOptions &options_;
    radio::Port port_;
    RadioReport *report_;
    uint16_t startTick_;
    std::string device_;
    Kind kind_ = Read;  // the latest transfer
    // The order of these members matters, as they are made from the top down and destroyed in
    // reverse. The console and the signal handlers are in place before the progress objects and go
    // back after them, display_ exists before view_ may refer to it, and tee_ goes before the
    // follower and the trace it was given.
    NoConsole console_;
    StopOnSignals signals_;
    TransferProgress progress_;
    ProgressDisplay display_;
    ProgressView &view_;
    ProgressFollower follower_;
    std::unique_ptr<TraceWriter> trace_;
    ObserverTee tee_;
};

// backups/YYYYMMDD-HHMMSS-<device>.dat
std::string backupName(const std::string &device)
{
    // The path is relative, so the folder lies in the directory the program was started from. With
    // the date and time first, the names sort by age.
    return std::string(BackupFolder) + "/" + platform::localTimeForName() + "-" + device + ".dat";
}

// Loads the file, backs up the radio, writes and checks, in that order. The file is read before
// the RadioRun exists, so a bad one is refused before any port is opened, and each later step
// starts only when the one before it succeeded.
int runWrite(CommandLine &commands, const TransferOptions &o, RadioReport &report)
{
    dataSet data;
    if (int failed = commands.loadDataSet(o.file, data))
        return failed;
    RadioRun run(commands, o, ProgressPlan::write(!o.noBackup), &report);
    if (int failed = run.begin("write"))
        return failed;

    if (!o.noBackup) {
        radio_map old;
        radio::Result r = run.transfer(RadioRun::Backup, old);
        // The stop is tested before the general failure, since a stopped transfer is not ok either
        // and would otherwise be told as a fault of the radio. A signal that came as the backup
        // ended well passes on: the backup is saved, and the write is then not started.
        if (run.stopped() && !r.ok())
            return run.stoppedFailure("during the backup; the radio is unchanged",
                                      "nothing was written; write again");
        if (!r.ok())
            return run.failure(r, "while it was read for the backup",
                               "nothing was written (--no-backup writes without a backup)");
        dataSet backup;
        // The image is taken apart into records so that the backup is an ordinary data file, which
        // write can load to bring the radio back.
        radio::takeApart(old, backup.features, backup.systems, backup.calls);
        std::error_code ec;
        // The error code is not looked at here: a folder that could not be made shows up as a
        // failed save below, which ends the command before the radio is written.
        fs::create_directories(BackupFolder, ec);
        std::string name = backupName(run.deviceBaseName());
        if (int failed = run.saveBackup(name, backup))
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
    // When the write was not started, r is still the default result and says nothing, so `started`
    // is asked first. A write that finished well in spite of a signal passes on to exit code 0.
    if (run.stopped() && (!started || !r.ok())) {
        // The phase tells how far the radio got: in "Read back" or "Verify" all data had been
        // sent, in "Write" part of it, and earlier none. The names are compared as text, so they
        // have to match those the progress plan uses.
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
    // A signal that arrives after the last line was read well is ignored, and the complete records
    // are still used.
    if (run.stopped() && !r.ok())
        return run.stoppedFailure("while the radio was read; it is unchanged", again);
    if (!r.ok())
        return run.failure(r, "while it was read", after);
    radio::takeApart(image, data.features, data.systems, data.calls);
    return ExitDone;
}

int runRead(CommandLine &commands, const TransferOptions &o, RadioReport &report)
{
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is missing counts as existing
    // too and needs --force.
    fs::file_status status = fs::symlink_status(o.file, ec);
    if (fs::exists(status)) {
        if (!o.force)
            return commands.fail(ExitUsage, o.file + " exists",
                                 "give --force to replace it, or another name");
        // Here the link is followed: a link to a regular file may be replaced with --force, while
        // a folder, a device or a dangling link is refused even then. Both checks come before the
        // port is opened, so no radio is read in vain.
        if (!fs::is_regular_file(fs::status(o.file, ec)))
            return commands.fail(ExitUsage, o.file + " is not a data file",
                                 "give the name of a data file to replace, or a new name");
    }
    RadioRun run(commands, o, ProgressPlan::read(), &report);
    if (int failed = run.begin("read"))
        return failed;
    dataSet data;
    if (int failed = readRadio(run, data, "nothing was saved; read again", "nothing was saved"))
        return failed;
    return run.finish(run.save(o.file, data));
}

int runVerify(CommandLine &commands, const TransferOptions &o, RadioReport &report)
{
    dataSet data;
    if (int failed = commands.loadDataSet(o.file, data))
        return failed;
    RadioRun run(commands, o, ProgressPlan::verify(), &report);
    if (int failed = run.begin("verify"))
        return failed;
    radio_map image;
    // The records are built into an image just as write builds them, so the radio is compared with
    // the bytes a write of this file would send.
    radio::buildImage(image, data.features, data.systems, data.calls);
    radio::Result r = run.transfer(RadioRun::Verify, image);
    if (run.stopped() && !r.ok())
        return run.stoppedFailure("while the radio was read; it is unchanged", "verify again");
    // A difference also arrives as a result that is not ok, and failure turns it into exit code 1
    // with the address and both bytes.
    if (!r.ok())
        return run.failure(r, "while it was read", "then verify again");
    return run.finish(ExitDone);
}

CLI::Option *addTraceOption(CLI::App *command, std::string &trace, const char *help)
{
    return command->add_option("--trace", trace, help)->type_name("T");
}

CLI::Option *addQuietFlag(CLI::App *command, bool &quiet)
{
    return command->add_flag("-q,--quiet", quiet, "Show no progress, only errors");
}

// A radio command: FILE, the options every radio command takes, and what
// runs it on each port. The command's own options go to the result.
CLI::App *addTransferCommand(CommandLine &commands, const char *name, const char *summary,
                             const char *details, const char *fileHelp, RadioCommand run,
                             std::shared_ptr<TransferOptions> &options)
{
    options = std::make_shared<TransferOptions>();
    // The lambda needs a copy of the pointer: `options` refers to the caller's variable, which is
    // set anew for the next command. The copy also keeps the fields alive that the parser fills
    // through references long after this function has returned.
    auto o = options;
    const std::string word = name;
    CLI::App *command = commands.add(name, summary, details, [&commands, o, word, run] {
        return runOnPorts(commands, *o, word, run);
    });
    // FILE stays optional for read, because -o can name the file instead; runOnPorts checks that
    // exactly one of the two was given.
    CLI::Option *file = command->add_option("FILE", o->file, fileHelp)->type_name("");
    if (word != "read")
        file->required();
    // An option bound to a vector would otherwise take the words after it as well: in "write
    // --port COM1 my.dat" the file name would become a second port.
    command
        ->add_option("--port", o->ports,
                     "COM1 to COM4 or a device path (default: the port of kv4720.cfg, else "
                     "COM1); given more than once, every radio at once")
        ->type_name("P")
        ->allow_extra_args(false);
    command
        ->add_option("--ports-from-glob", o->portsGlob,
                     "Every port whose path matches the shell pattern G as well, "
                     "e.g. '/dev/serial/by-id/*'")
        ->type_name("G");
    addTraceOption(command, o->trace,
                   "Append every line sent and received and every wait to the file T (%p in "
                   "T: the port's name)");
    command->add_option("--log", o->log, "Append a line per radio to the fleet log L")
        ->type_name("L");
    addQuietFlag(command, o->quiet);
    return command;
}

}  // namespace

radio::Port chosenPort(const std::string &given)
{
    // An empty name means that no port was given. The configured port is looked up in that case
    // alone, so a named port does not depend on the settings.
    if (!given.empty())
        return radio::portFromText(given);
    // As at the program's start: COM2 until the file says otherwise.
    short port = 2;
    readConfiguredPort(port);
    return radio::Port::com(port);
}

std::string portBaseName(const radio::Port &port)
{
    // For "/dev/ttyUSB0" this gives "ttyUSB0", which is short and free of slashes and can
    // therefore be part of a backup, trace or data file name.
    return fs::path(platform::portDevicePath(port.name())).filename().string();
}

std::vector<CLI::Option *> addRadioOptions(CLI::App *command, std::string &port, std::string &trace,
                                           bool &quiet)
{
    // The parser stores into the caller's variables, which have to live until the line has been
    // parsed. The result lists the options in the order port, trace, quiet.
    return {command
                ->add_option("--port", port,
                             "COM1 to COM4 or a device path (default: the port of kv4720.cfg, "
                             "else COM1)")
                ->type_name("P"),
            addTraceOption(command, trace,
                           "Append every line sent and received and every wait to the file T"),
            addQuietFlag(command, quiet)};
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
    // Without a report the progress goes to standard error. The plan and readRadio are those of
    // the read command, but nothing is saved.
    RadioRun run(commands, o, ProgressPlan::read());
    if (int failed = run.begin("diff"))
        return failed;
    dataSet data;
    if (int failed = readRadio(run, data, "diff again", "then diff again"))
        return failed;
    // The progress line ends before the result is printed.
    run.endProgress();
    // `compare` is called after a complete read and not otherwise; what it returns becomes the
    // exit code and is noted in the trace.
    return run.finish(compare(data));
}

void addRadioCommands(CommandLine &commands)
{
    // Each call below points this at the new command's options, so a command's own flags have to
    // be added before the next call. In the chained --no-backup call, C++17 evaluates
    // addTransferCommand before the arguments of add_flag, so o->noBackup already belongs to
    // write.
    std::shared_ptr<TransferOptions> o;
    addTransferCommand(
        commands, "write", "Back up the radio, then write a data file to it and check it",
        "Before a single line is sent, the radio is read into\n"
        "backups/YYYYMMDD-HHMMSS-<device>.dat; if it cannot be read, nothing is\n"
        "written. Then the data set goes to the radio and is read back and compared,\n"
        "as Program / Write does; write.hex and read.hex are written as it writes them.\n"
        "With several ports every radio is written at once, each with its own backup,\n"
        "and a line for each tells how it ended; the exit code is the highest of theirs.",
        "The data file to write", runWrite, o)
        ->add_flag("--no-backup", o->noBackup, "Write without reading the radio first");
    CLI::App *read = addTransferCommand(
        commands, "read", "Read the radio into a new data file",
        "The records come out as Program / Read leaves them (the comment line empty);\n"
        "the file is saved the safe way the program saves. With several ports every\n"
        "radio is read at once, each into the file its -o names (%p: the port).",
        "The data file to create", runRead, o);
    // Kept apart from FILE so that runOnPorts can tell when both were given and refuse the line.
    read->add_option("-o,--output", o->output, "The data file to create, in place of FILE")
        ->type_name("FILE");
    read->add_flag("--force", o->force, "Replace FILE if it exists");
    addTransferCommand(commands, "verify", "Compare the radio with a data file",
                       "As Program / Verify does; on a difference, the first differing radio "
                       "address\nand both bytes are named, and the exit code is 1. With several "
                       "ports every radio\nis compared at once.",
                       "The data file to compare with", runVerify, o);
}

#ifndef APP_CLI_RADIO_H
#define APP_CLI_RADIO_H

// The radio commands' own parts (write, read, verify), shared by a run on
// one radio (cli_radio.cpp) and by a fleet, several radios written, read
// or verified at once (cli_fleet.cpp).

#include <string>
#include <vector>

#include "app/cli.h"
#include "radio/radio.h"

class ProgressView;

// What a radio command was given.
struct TransferOptions {
    std::string file;                // the data file; read: the one to make (%p: the port)
    std::string output;              // read -o: the file to make, in place of FILE
    std::string port;                // the port of one run; empty: kv4720.cfg's, else COM1
    std::vector<std::string> ports;  // every --port given
    std::string portsGlob;           // --ports-from-glob: a pattern of ports
    std::string trace;               // the trace file (%p: the port)
    std::string log;                 // the fleet log appended to
    bool quiet = false;
    bool noBackup = false;  // write
    bool force = false;     // read
};

// What one radio's run tells besides its exit code and failure line.
struct RadioReport {
    ProgressView *view = nullptr;  // where its progress goes; nullptr: standard error
    double seconds = 0;            // how long it took, on the link's clock
    std::string backup;            // the backup a write made first
};

// One radio command on the one port of `options`.
using RadioCommand = int (*)(CommandLine &commands, const TransferOptions &options,
                             RadioReport &report);

// The port a command uses: the one given, else the one the full-screen
// program would use.
radio::Port chosenPort(const std::string &given);
// The base name of the device a port stands for ("ttyUSB0" for a COM port
// mapped to /dev/ttyUSB0, the link's own name for a /dev/serial/by-id
// link): what %p stands for, and what names a radio's backups.
std::string portBaseName(const radio::Port &port);

// Runs the radio command `command` ("write", "read", "verify") with `run`
// on every port the options give: on a single port (or none) as one run in
// this process; on several, each radio in a process of its own, all at
// once, with a summary line for each as it ends (cli_fleet.cpp). Returns
// the exit code: the highest of the radios'.
int runOnPorts(CommandLine &commands, const TransferOptions &options, const std::string &command,
               RadioCommand run);

#endif

#ifndef BENCH_APP_BENCH_SUPPORT_H
#define BENCH_APP_BENCH_SUPPORT_H

// What the command line's benches share: the program run as a script runs
// it, timed, and the data file they write to radios.

#include <filesystem>
#include <string>
#include <vector>

struct Timed {
    int status = -1;     // as waitpid gives it
    double wallMs = 0;   // from start to exit
    double cpuMs = 0;    // user and system, its own and its children's
    std::string output;  // its standard output, read to the end
};

// Runs KV_PROGRAM with `args` in `dir`, its standard output into a pipe
// that is read to its end, its standard error to /dev/null.
Timed runProgram(const std::filesystem::path &dir, const std::vector<std::string> &args);

// Saves a data file with every system and call in use (so its report is as
// long as it gets) as `file`; false when it cannot be written.
bool writeFullDataFile(const std::filesystem::path &file);

#endif

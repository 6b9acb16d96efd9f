#ifndef TESTS_APP_TEST_FILES_H
#define TESTS_APP_TEST_FILES_H

// Files the application tests prepare and look at.

#include "records/prg_data.h"

#include <filesystem>
#include <string>

std::string bytesOf(const std::filesystem::path &name);
void writeBytes(const std::filesystem::path &name, const std::string &bytes);

// The data file of a data set at its defaults, written out byte by byte.
std::string defaultDataFile();

// One data set as the application holds it, saved and loaded as the
// application does.
struct DataSet {
    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];

    bool save(const std::filesystem::path &name) const;
    bool load(const std::filesystem::path &name);
    bool operator==(const DataSet &other) const;
};

// A data set with something in each kind of record: comments "Harbour
// fleet", 16 seconds drop-out delay, Test Mode, queue size 7; system 3 and
// call 1 as in the printed report's examples.
DataSet sampleData();

// A new, empty folder for the running test (named after it).
std::filesystem::path scratchDir();

#endif

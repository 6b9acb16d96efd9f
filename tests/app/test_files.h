#ifndef TESTS_APP_TEST_FILES_H
#define TESTS_APP_TEST_FILES_H

// Files the application tests prepare and look at, and the radio's memory
// that goes with a data set.

#include "records/data_set.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::string bytesOf(const std::filesystem::path &name);
void writeBytes(const std::filesystem::path &name, const std::string &bytes);

// The data file of a data set at its defaults, written out byte by byte.
std::string defaultDataFile();

// One data set, saved and loaded as the application does.
struct DataSet : dataSet {
    bool save(const std::filesystem::path &name) const;
    bool load(const std::filesystem::path &name);
    bool operator==(const DataSet &other) const;
};

// A data set with something in each kind of record: comments "Harbour
// fleet", 16 seconds drop-out delay, Test Mode, queue size 7; system 3 and
// call 1 as in the printed report's examples.
DataSet sampleData();

// The radio's memory holding the image of a data set: the image's bytes
// and its checksum.
std::vector<uint8_t> radioMemory(const DataSet &d);

// Text without blanks, and a screen's without frames, shadows and
// background too, so that a message wrapped in its box (even inside a
// word, as a long path is) is found as written.
std::string squeezed(std::string s);

// A new, empty folder for the running test (named after it).
std::filesystem::path scratchDir();

// Things that are not regular files, which the program must neither read
// nor replace. A device is a node of the test's own (a copy of /dev/null)
// where the test may make one, otherwise a link to /dev/null itself.
enum class NotAFile { Fifo, Socket, Folder, Device };
void makeNotAFile(const std::filesystem::path &name, NotAFile kind);
// Whether name (followed through links) is still that kind of thing.
bool isStill(const std::filesystem::path &name, NotAFile kind);
const char *nameOf(NotAFile kind);

#endif

#ifndef TESTS_APP_TEST_FILES_H
#define TESTS_APP_TEST_FILES_H

// Files the application tests prepare and look at.

#include <filesystem>
#include <string>

std::string bytesOf(const std::filesystem::path &name);
void writeBytes(const std::filesystem::path &name, const std::string &bytes);

// The data file of a data set at its defaults, written out byte by byte.
std::string defaultDataFile();

// A new, empty folder for the running test (named after it).
std::filesystem::path scratchDir();

#endif

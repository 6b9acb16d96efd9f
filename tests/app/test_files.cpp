#include "test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

std::string bytesOf(const fs::path &name)
{
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeBytes(const fs::path &name, const std::string &bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string defaultDataFile()
{
    // The feature record: an empty comment line (NUL, then spaces), drop-out
    // delay 2, features 4, queue size 4.
    std::string f(1, '\0');
    f += std::string(79, ' ');
    f += std::string("\x02\x00\x04\x00\x04\x00\x00\x00", 8);
    // Systems: all zero but the dispatch time-out code 3.
    for (int i = 0; i < 50; ++i) {
        std::string system(158, '\0');
        system[140] = '\x03';
        f += system;
    }
    // Calls: two empty name lines, then zeros.
    for (int i = 0; i < 50; ++i) {
        std::string line = std::string(1, '\0') + std::string(8, ' ');
        f += line + line + std::string(16, '\0');
    }
    return f;
}

fs::path scratchDir()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("kv4720-" + std::string(info->test_suite_name()) + "-" + info->name() +
                    "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

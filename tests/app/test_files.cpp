#include "test_files.h"

#include "app/datafile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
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
    fs::path dir =
        fs::temp_directory_path() / ("kv4720-" + std::string(info->test_suite_name()) + "-" +
                                     info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

bool DataSet::save(const fs::path &name) const
{
    return writeDataSet(name.c_str(), features, systems, calls);
}

bool DataSet::load(const fs::path &name)
{
    return readDataSet(name.c_str(), features, systems, calls);
}

bool DataSet::operator==(const DataSet &other) const
{
    if (features != other.features)
        return false;
    for (int i = 0; i < SystemCount; ++i)
        if (systems[i] != other.systems[i] || calls[i] != other.calls[i])
            return false;
    return true;
}

DataSet sampleData()
{
    DataSet d;
    std::strcpy(d.features.comments, "Harbour fleet");
    d.features.dropOutDelay = 5;
    d.features.features = 4 | 1;
    d.features.asqs = 7;
    systemData &s = d.systems[2];
    s.area = 1;
    s.base = 2;
    s.options = 1;
    s.channels[0] = {300, 1};
    s.channels[1] = {301, 0};
    s.inhibit[0] = 10;
    s.inhibit[1] = 20;
    s.preferredScan[0] = 5;
    s.preferredScan[2] = 7;
    callData &c = d.calls[0];
    std::strcpy(c.cellLine1, "FIRE");
    std::strcpy(c.cellLine2, "DISPATCH");
    c.systemNumber = 3;
    c.txId = 12;
    c.rxId = 13;
    c.systemType = 1;
    c.options = 2;
    return d;
}

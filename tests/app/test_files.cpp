/*
 * Builds what the application tests compare against and the places they work in: raw file bytes,
 * sample records, the radio's memory for a data set, scratch folders and nodes that are not
 * regular files. The default file is put together by hand while DataSet goes through the
 * application's own reader and writer, so each can check the other. scratchDir asks the test
 * framework which test is running, so it belongs inside a test.
 */
#include "test_files.h"

#include "app/datafile.h"
#include "image/prg_maps.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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
    // The explicit length 8 keeps the NUL bytes, which would otherwise end the string. Low bytes
    // come first, in two fields of 2 bytes and one of 4, so the record is 1 + 79 + 8 = 88 bytes.
    f += std::string("\x02\x00\x04\x00\x04\x00\x00\x00", 8);
    // Systems: all zero but the dispatch time-out code 3.
    for (int i = 0; i < 50; ++i) {
        std::string system(158, '\0');
        system[140] = '\x03';
        f += system;
    }
    // Calls: two empty name lines, then zeros.
    for (int i = 0; i < 50; ++i) {
        // Each call takes 9 + 9 + 16 = 34 bytes, so the whole file is 88 + 50 * 158 + 50 * 34 =
        // 9688 bytes.
        std::string line = std::string(1, '\0') + std::string(8, ' ');
        f += line + line + std::string(16, '\0');
    }
    return f;
}

std::string squeezed(std::string s)
{
    for (const char *drop : {"\xE2\x95\x91", "\xE2\x96\x91", "\xE2\x96\x84", "\xE2\x96\x80"}) {
        for (size_t at; (at = s.find(drop)) != std::string::npos;)
            s.erase(at, std::strlen(drop));
    }
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n')
            out += c;
    return out;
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

void makeNotAFile(const fs::path &name, NotAFile kind)
{
    switch (kind) {
    case NotAFile::Fifo: ASSERT_EQ(0, ::mkfifo(name.c_str(), 0644)); break;
    case NotAFile::Socket: {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A failed ASSERT leaves only this helper, not the calling test. The strict comparison
        // keeps room for the NUL that strcpy adds.
        ASSERT_LT(name.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, name.c_str());
        // bind makes the node in the file system, and it stays there after the descriptor is
        // closed.
        EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address));
        ::close(fd);
        break;
    }
    case NotAFile::Folder: fs::create_directory(name); break;
    case NotAFile::Device:
        if (::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            fs::create_symlink("/dev/null", name);
        break;
    }
}

bool isStill(const fs::path &name, NotAFile kind)
{
    struct stat st;
    // stat follows links, so the fallback link to /dev/null still counts as a device.
    if (::stat(name.c_str(), &st) != 0)
        return false;
    switch (kind) {
    case NotAFile::Fifo: return S_ISFIFO(st.st_mode);
    case NotAFile::Socket: return S_ISSOCK(st.st_mode);
    case NotAFile::Folder: return S_ISDIR(st.st_mode);
    case NotAFile::Device: return S_ISCHR(st.st_mode);
    }
    return false;
}

const char *nameOf(NotAFile kind)
{
    switch (kind) {
    case NotAFile::Fifo: return "a FIFO";
    case NotAFile::Socket: return "a socket";
    case NotAFile::Folder: return "a folder";
    case NotAFile::Device: return "a device";
    }
    return "";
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
    // One index covers both arrays, which relies on there being as many calls as systems.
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
    // Systems are numbered from 1, so index 2 is system 3, the one the call below names in
    // systemNumber.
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

std::vector<uint8_t> radioMemory(const DataSet &d)
{
    radio_map image;
    image.features = radio_features(d.features);
    for (int i = 0; i < SystemCount; ++i)
        image.system[i] = d.systems[i];
    for (int i = 0; i < CallCount; ++i)
        image.system[i] = d.calls[i];
    const auto *bytes = reinterpret_cast<const uint8_t *>(&image);
    std::vector<uint8_t> memory(bytes, bytes + sizeof image);
    uint8_t sum = 0;
    for (uint8_t b : memory)
        sum = uint8_t(sum + b);
    // The checksum brings the sum of all bytes to 0xFF modulo 256: if the image adds up to 0x34,
    // this byte is 0xCB.
    memory.push_back(uint8_t(0xFF - sum));
    return memory;
}

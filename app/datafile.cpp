#include "app/datafile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cerrno>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The file that a save really replaces: the target of a symbolic link, so
// that saving through a link keeps the link.
fs::path saveTarget(const char *fileName)
{
    std::error_code ec;
    fs::path name(fileName);
    if (fs::is_symlink(fs::symlink_status(name, ec))) {
        fs::path target = fs::weakly_canonical(name, ec);
        if (!ec)
            return target;
    }
    return name;
}

// Creates a file of its own beside target (never one that exists already)
// and returns it open for writing, with its name in tempName.
std::FILE *createBeside(const fs::path &target, fs::path &tempName)
{
    for (int n = 0; n < 100; ++n) {
        tempName = target;
        tempName += ".new" + std::to_string(n);
        if (std::FILE *f = std::fopen(tempName.c_str(), "wbx"))
            return f;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// Puts bytes in the place of target: all of them or, on any failure,
// nothing, with the old file left as it was.
bool replaceFile(const fs::path &target, const std::string &bytes)
{
    std::error_code statusError;
    fs::file_status old = fs::status(target, statusError);
    bool exists = fs::exists(old);
    if (exists) {
        // A file that cannot be opened for writing (read-only, a directory)
        // is refused, as writing it in place would be.
        std::FILE *probe = std::fopen(target.c_str(), "r+b");
        if (!probe)
            return false;
        std::fclose(probe);
    }

    fs::path tempName;
    std::FILE *f = createBeside(target, tempName);
    if (!f)
        return false;
    std::error_code ec;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    written = std::fflush(f) == 0 && written;
    written = std::fclose(f) == 0 && written;
    if (written && exists)
        fs::permissions(tempName, old.permissions(), fs::perm_options::replace, ec);
    if (written && !ec)
        fs::rename(tempName, target, ec);
    if (!written || ec) {
        fs::remove(tempName, ec);
        return false;
    }
    return true;
}

}  // namespace

bool writeDataSet(const char *fileName, const featureData &features, const systemData *systems,
                  const callData *calls)
{
    std::ostringstream os(std::ios::binary);
    os << features;
    for (int i = 0; i < SystemCount; ++i)
        os << systems[i];
    for (int i = 0; i < CallCount; ++i)
        os << calls[i];
    return os && replaceFile(saveTarget(fileName), os.str());
}

bool readDataSet(const char *fileName, featureData &features, systemData *systems, callData *calls)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return false;
    std::string bytes(DataFileSize, '\0');
    file.read(&bytes[0], DataFileSize);
    if (file.gcount() != DataFileSize)
        return false;

    std::istringstream is(bytes, std::ios::binary);
    features.read(is);
    for (int i = 0; i < SystemCount; ++i)
        systems[i].read(is);
    for (int i = 0; i < CallCount; ++i)
        calls[i].read(is);
    return true;
}

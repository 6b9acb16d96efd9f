#include "app/datafile.h"

#include <cstddef>
#include <sstream>
#include <string>

#include "platform/safe_file.h"
#include "radio/radio.h"

bool writeDataSet(const char *fileName, const featureData &features, const systemData *systems,
                  const callData *calls)
{
    std::ostringstream os(std::ios::binary);
    os << features;
    for (int i = 0; i < SystemCount; ++i)
        os << systems[i];
    for (int i = 0; i < CallCount; ++i)
        os << calls[i];
    return os && platform::replaceRegularFile(fileName, os.str());
}

bool readDataSet(const char *fileName, featureData &features, systemData *systems, callData *calls)
{
    // One byte more than a data file tells a longer file from a whole one.
    std::string bytes;
    if (!platform::readRegularFile(fileName, bytes, DataFileSize + 1) ||
        bytes.size() != std::size_t(DataFileSize))
        return false;

    std::istringstream is(bytes, std::ios::binary);
    features.read(is);
    for (int i = 0; i < SystemCount; ++i)
        systems[i].read(is);
    for (int i = 0; i < CallCount; ++i)
        calls[i].read(is);
    return true;
}

bool readConfiguredPort(short &port)
{
    // More than the file's one line ever needs.
    const std::size_t limit = 4096;
    std::string text;
    const bool opened = platform::readRegularFile(ConfigFile, text, limit);
    std::istringstream cfg(text);
    port = short(radio::configuredPort(opened ? &cfg : nullptr, port));
    return opened;
}

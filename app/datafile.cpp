#include "app/datafile.h"

#include <cstddef>
#include <sstream>
#include <string>

#include "platform/safe_file.h"
#include "radio/radio.h"

bool writeDataSet(const char *fileName, const featureData &features, const systemData *systems,
                  const callData *calls)
{
    return platform::replaceRegularFile(fileName, dataFileBytes(features, systems, calls));
}

bool readDataSet(const char *fileName, featureData &features, systemData *systems, callData *calls)
{
    // One byte more than a data file tells a longer file from a whole one.
    std::string bytes;
    return platform::readRegularFile(fileName, bytes, DataFileSize + 1) &&
           fromDataFileBytes(bytes, features, systems, calls);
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

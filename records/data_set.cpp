/*
 * Converts a data set to its data file bytes and back by running each record through a string
 * stream, and builds dataSet's copying on that round trip, so a copy carries what the records
 * write.
 */
#include "records/data_set.h"

#include <sstream>

std::string dataFileBytes(const featureData &features, const systemData *systems,
                          const callData *calls)
{
    std::ostringstream os(std::ios::binary);
    features.write(os);
    for (int i = 0; i < SystemCount; ++i)
        systems[i].write(os);
    for (int i = 0; i < CallCount; ++i)
        calls[i].write(os);
    return os.str();
}

bool fromDataFileBytes(const std::string &bytes, featureData &features, systemData *systems,
                       callData *calls)
{
    if (bytes.size() != std::string::size_type(DataFileSize))
        return false;
    std::istringstream is(bytes, std::ios::binary);
    // Nothing in the bytes marks where a record begins, so the reads must keep the order of the
    // writes above.
    features.read(is);
    for (int i = 0; i < SystemCount; ++i)
        systems[i].read(is);
    for (int i = 0; i < CallCount; ++i)
        calls[i].read(is);
    return true;
}

dataSet::dataSet(const dataSet &other) { setFileBytes(other.fileBytes()); }

dataSet &dataSet::operator=(const dataSet &other)
{
    if (this != &other)
        setFileBytes(other.fileBytes());
    return *this;
}

#ifndef RECORDS_DATA_SET_H
#define RECORDS_DATA_SET_H

// One whole programming data set, the feature record, 50 system records and
// 50 call records, and its data file form: the records' file forms one
// after another, 9688 bytes, with no header and nothing after them.

#include <string>

#include "records/prg_data.h"

// Bytes of a complete data file.
const int DataFileSize =
    featureData::FileSize + SystemCount * systemData::FileSize + CallCount * callData::FileSize;

// The data file bytes of a data set held as separate records.
std::string dataFileBytes(const featureData &features, const systemData *systems,
                          const callData *calls);
// Takes a data set from a data file's bytes. False, touching no record,
// unless there are exactly DataFileSize of them.
bool fromDataFileBytes(const std::string &bytes, featureData &features, systemData *systems,
                       callData *calls);

// A data set as one object. Its copies keep every byte the data file holds,
// the bytes after a text's terminator included (the records' own copies
// stop at the terminator, as the editors need).
struct dataSet {
    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];

    dataSet() = default;
    dataSet(const dataSet &other);
    dataSet &operator=(const dataSet &other);

    std::string fileBytes() const { return dataFileBytes(features, systems, calls); }
    bool setFileBytes(const std::string &bytes)
    {
        return fromDataFileBytes(bytes, features, systems, calls);
    }
};

#endif

#ifndef APP_DATAFILE_H
#define APP_DATAFILE_H

// Whole data sets on disk: one feature record, 50 system records and 50
// call records, 9688 bytes in the records' own file form.

#include "records/prg_data.h"

// Size of a complete data file.
const long DataFileSize =
    featureData::FileSize + SystemCount * systemData::FileSize + CallCount * callData::FileSize;

// Writes the data set to a new file beside fileName and only then puts it
// in the place of the old one, whose permissions it keeps. Returns false,
// leaving any old file exactly as it was, when the file cannot be written
// (a name that cannot be opened for writing, a full disk, a read-only
// file). A name that is a symbolic link writes the file it points to.
bool writeDataSet(const char *fileName, const featureData &features, const systemData *systems,
                  const callData *calls);

// Reads the first 9688 bytes of fileName into the data set. Returns false,
// touching no record, when the file cannot be opened or is shorter than a
// data file; longer files load their first 9688 bytes.
bool readDataSet(const char *fileName, featureData &features, systemData *systems, callData *calls);

#endif

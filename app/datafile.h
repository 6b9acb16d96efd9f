#ifndef APP_DATAFILE_H
#define APP_DATAFILE_H

// Whole data sets on disk: one feature record, 50 system records and 50
// call records, 9688 bytes in the records' own file form.

#include "records/data_set.h"

// Writes the data set to a new file beside fileName and only then puts it
// in the place of the old one, whose permissions it keeps. Returns false,
// leaving any old file exactly as it was, when the file cannot be written
// (a name that cannot be opened for writing, a full disk, a size limit, a
// read-only file, anything but a regular file). A name that is a symbolic
// link to a regular file writes the file it points to.
bool writeDataSet(const char *fileName, const featureData &features, const systemData *systems,
                  const callData *calls);

// Reads the data file fileName into the data set. Returns false, touching
// no record, when it cannot be opened, is not a regular file, or is not
// exactly 9688 bytes long: a shorter or longer file is not a data file.
bool readDataSet(const char *fileName, featureData &features, systemData *systems, callData *calls);

// The configuration file of the current directory: the serial port
// between runs, one line with its number.
const char ConfigFile[] = "kv4720.cfg";

// The port number the configuration file gives, read as safely as a data
// file: `port` becomes COM1 when there is no file to read, and keeps its
// value when the file holds no number. False when there was no file.
bool readConfiguredPort(short &port);

#endif

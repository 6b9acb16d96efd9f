#ifndef APP_PRINTOUT_H
#define APP_PRINTOUT_H

// The printed report of a whole data set, for the printer and for the
// command line alike.

#include <ostream>

#include "records/prg_data.h"

// The feature record, then every system and every call in use, in number
// order, with '\n' line ends; with formFeed the form feed that ejects the
// printer's last page follows.
void printReport(std::ostream &os, const featureData &features, const systemData *systems,
                 const callData *calls, bool formFeed);

#endif

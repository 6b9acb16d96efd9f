/*
 * Prints a data set by having each record write itself to the stream.
 */
#include "app/printout.h"

void printReport(std::ostream &os, const featureData &features, const systemData *systems,
                 const callData *calls, bool formFeed)
{
    features.print(os);
    // The array must hold SystemCount entries; index 0 is passed as number 1.
    for (int i = 0; i < SystemCount; ++i)
        systems[i].print(os, i + 1);
    for (int i = 0; i < CallCount; ++i)
        calls[i].print(os, i + 1);
    if (formFeed)
        os << '\f';
}

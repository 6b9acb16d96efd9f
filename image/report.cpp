/*
 * Holds two process-wide function pointers, one for error texts and one for differences, through
 * which reports are passed straight on.
 */
#include "image/report.h"

#include <cstdio>

namespace {

void toStandardError(const char *text) { std::fprintf(stderr, "%s\n", text); }

ErrorReporter currentReporter = toStandardError;
DifferenceReporter currentDifferenceReporter = nullptr;

}  // namespace

void reportError(const char *text) { currentReporter(text); }

void reportDifference(unsigned address, unsigned radioByte, unsigned imageByte)
{
    if (currentDifferenceReporter)
        currentDifferenceReporter(address, radioByte, imageByte);
}

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    ErrorReporter previous = currentReporter;
    // Null is replaced here so that currentReporter is never null, which lets reportError call it
    // without a test.
    currentReporter = reporter != nullptr ? reporter : toStandardError;
    return previous;
}

DifferenceReporter setDifferenceReporter(DifferenceReporter reporter)
{
    DifferenceReporter previous = currentDifferenceReporter;
    currentDifferenceReporter = reporter;
    return previous;
}

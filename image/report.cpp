#include "image/report.h"

#include <cstdio>

namespace {

void toStandardError(const char *text) { std::fprintf(stderr, "%s\n", text); }

void (*currentReporter)(const char *text) = toStandardError;

}  // namespace

void reportError(const char *text) { currentReporter(text); }

void setErrorReporter(void (*reporter)(const char *text))
{
    currentReporter = reporter != nullptr ? reporter : toStandardError;
}

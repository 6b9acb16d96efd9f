#ifndef IMAGE_REPORT_H
#define IMAGE_REPORT_H

// The one way the image and transfer code tells of a failure: an error
// text shown where the failure is found. Until a reporter is installed, the
// texts go to the standard error stream, one a line.
//
// Comparing also tells, just before its "Data compare error.", where the
// first difference lies: the radio offset and both bytes, as the radio
// holds it and as the image has it. Nobody listens to that until a
// reporter is installed.

typedef void (*ErrorReporter)(const char *text);
typedef void (*DifferenceReporter)(unsigned address, unsigned radioByte, unsigned imageByte);

void reportError(const char *text);
void reportDifference(unsigned address, unsigned radioByte, unsigned imageByte);

// Each installs the function that takes every later report and gives back
// the one it replaces; nullptr brings back the standard-error reporter, or
// nobody for differences.
ErrorReporter setErrorReporter(ErrorReporter reporter);
DifferenceReporter setDifferenceReporter(DifferenceReporter reporter);

#endif

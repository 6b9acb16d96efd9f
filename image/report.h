#ifndef IMAGE_REPORT_H
#define IMAGE_REPORT_H

// The one way the image and transfer code tells the user of a failure: an
// error text shown where the failure is found. The application points the
// reporter at an error box with one OK button; until then the texts go to
// the standard error stream, one a line.

void reportError(const char *text);

// Installs the function that shows every later error text; nullptr brings
// back the standard-error reporter.
void setErrorReporter(void (*reporter)(const char *text));

#endif

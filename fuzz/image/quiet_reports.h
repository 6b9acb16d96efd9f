#ifndef FUZZ_IMAGE_QUIET_REPORTS_H
#define FUZZ_IMAGE_QUIET_REPORTS_H

// Makes the parser's failure paths silent for fuzzing: error texts and
// direct screen texts go nowhere, and the key wait returns at once.
void silenceReports();

#endif

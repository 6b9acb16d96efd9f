#ifndef FUZZ_DATA_DUMP_FUZZER_H
#define FUZZ_DATA_DUMP_FUZZER_H

#include <cstddef>
#include <cstdint>

// Parses fuzz input as a dump the way reading the radio does: collected in
// a stream of 20000 characters, then the system blocks and the features
// parsed into an image (a default one when comparing).
void fuzzDump(const std::uint8_t *data, std::size_t size, int compare);

#endif

// Dumps parsed in comparing mode, against a new image.

#include "dump_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzDump(data, size, 1);
    return 0;
}

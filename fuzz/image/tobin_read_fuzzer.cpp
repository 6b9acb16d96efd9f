// Dumps parsed in reading mode.

#include "dump_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzDump(data, size, 0);
    return 0;
}

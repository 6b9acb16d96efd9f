/*
 * Copies fuzz input into a fixed memory stream and parses it into a new image.
 */
#include "dump_fuzzer.h"

#include <cstdlib>
#include <istream>

#include "image/memory_stream.h"
#include "image/prg_maps.h"
#include "quiet_reports.h"

void fuzzDump(const std::uint8_t *data, std::size_t size, int compare)
{
    silenceReports();
    fixedBuffer dump(20000);
    if (!dump.allocated())
        std::abort();
    std::iostream stream(&dump);
    stream.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    // Input beyond the buffer leaves the stream bad, and seekg would then fail.
    stream.clear();
    stream.seekg(0);
    radio_map map;
    parseDump(map, stream, compare);
}

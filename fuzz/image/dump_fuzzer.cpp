#include "dump_fuzzer.h"

#include <cstdlib>
#include <istream>

#include "image/memory_stream.h"
#include "image/prg_maps.h"
#include "quiet_link.h"

void parseDump(const std::uint8_t *data, std::size_t size, int compare)
{
    silenceReports();
    fixedBuffer dump(20000);
    if (!dump.allocated())
        std::abort();
    std::iostream stream(&dump);
    stream.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    stream.clear();
    stream.seekg(0);
    radio_map map;
    if (toBin(reinterpret_cast<char *>(map.system), 0x1000, 0x1C7F, stream, compare) == 0)
        toBin(reinterpret_cast<char *>(&map.features), 0x1C80, 0x1CBF, stream, compare);
}

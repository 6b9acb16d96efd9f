// Tables of any content, read as both CSV tables, forced. A table that is
// taken must give records whose own table is taken again and gives the
// same bytes; a refused one leaves the data set as it was.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/data_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string table(reinterpret_cast<const char *>(data), size);
    importOptions forced;
    forced.force = true;
    for (csvTable which : {csvTable::calls, csvTable::systems}) {
        dataSet set;
        const std::string before = set.fileBytes();
        if (!importCsv(table, which, set, forced).empty()) {
            if (set.fileBytes() != before)
                std::abort();
            continue;
        }
        dataSet again;
        if (!importCsv(exportCsv(set, which), which, again, forced).empty() ||
            again.fileBytes() != set.fileBytes())
            std::abort();
    }
    return 0;
}

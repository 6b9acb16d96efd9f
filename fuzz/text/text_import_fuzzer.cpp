// Texts of any content, read as the TOML form, forced and not. A text
// that is taken must give a data set whose export is taken again and
// gives the same bytes; a refused one leaves the data set as it was.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/data_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (bool force : {false, true}) {
        importOptions options;
        options.force = force;
        dataSet set;
        const std::string before = set.fileBytes();
        if (!importText(text, set, options).empty()) {
            if (set.fileBytes() != before)
                std::abort();
            continue;
        }
        const std::string exported = exportText(set);
        dataSet again;
        if (!importText(exported, again, options).empty() || again.fileBytes() != set.fileBytes() ||
            exportText(again) != exported)
            std::abort();
        differences(set, again);
    }
    return 0;
}

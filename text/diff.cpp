// The field-by-field difference of two data sets, in record order.

#include "text/data_text.h"
#include "text/values.h"

// Compares records with the same number in both sets, value path by value path. Records are not
// matched by content, so two that swapped places show up as changed values under both numbers. The
// order of tables and paths fixes the order of lines.
std::vector<std::string> differences(const dataSet &a, const dataSet &b)
{
    std::vector<std::string> lines;
    for (int t = 0; t < RecordTableCount; ++t) {
        const recordTable &table = recordTables()[t];
        const std::vector<valuePath> paths = valuePaths(*table.list);
        for (int i = 0; i < table.count; ++i) {
            const void *ra = table.record(a, i);
            const void *rb = table.record(b, i);
            for (const valuePath &path : paths)
                if (path.differs(ra, rb))
                    lines.push_back(table.title(i) + " " + path.name + ": " + path.shown(ra) +
                                    " -> " + path.shown(rb));
        }
    }
    return lines;
}

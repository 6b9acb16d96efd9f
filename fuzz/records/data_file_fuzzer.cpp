// Data files of any content: read, printed, converted to the image and
// back, and written again. A complete file must be written back unchanged.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "image/prg_maps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string file(reinterpret_cast<const char *>(data), size);
    std::istringstream is(file);
    featureData features;
    systemData systems[SystemCount];
    callData calls[CallCount];
    // All records come from one stream, each starting where the last one stopped, so this order
    // must match the order of writing below.
    features.read(is);
    for (systemData &s : systems)
        s.read(is);
    for (callData &c : calls)
        c.read(is);

    std::ostringstream report;
    features.print(report);
    for (int i = 0; i < SystemCount; ++i)
        systems[i].print(report, i + 1);
    for (int i = 0; i < CallCount; ++i)
        calls[i].print(report, i + 1);

    // Systems go into the image before calls: assigning a systemData resets the whole block and
    // would wipe call fields set earlier.
    radio_map map;
    map.features = radio_features(features);
    for (int i = 0; i < SystemCount; ++i)
        map.system[i] = systems[i];
    for (int i = 0; i < CallCount; ++i)
        map.system[i] = calls[i];
    // The records taken back are not compared; this part just runs the conversions.
    featureData featuresBack(map.features);
    for (int i = 0; i < SystemCount; ++i) {
        callData callBack(map.system[i]);
        systemData systemBack;
        systemBack = map.system[i];
    }

    std::ostringstream written;
    written << features;
    for (const systemData &s : systems)
        written << s;
    for (const callData &c : calls)
        written << c;
    // Shorter input is run but not compared, and bytes after the first 9688 are left out of the
    // comparison.
    if (size >= 9688 && written.str() != file.substr(0, 9688))
        std::abort();
    return 0;
}

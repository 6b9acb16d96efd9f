// Feeds arbitrary bytes to the help file reader: it must refuse or read
// them, and every topic it then gives must lay out without fault.

#define Uses_fpstream
#include <tvision/tv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/help-fuzz-" + std::to_string(getpid()) + ".HLP";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    THelpFile help(*new fpstream(path.c_str(), std::ios::in));
    const int contexts = help.good() ? int(help.index->index.size()) : 1;
    for (int c = 0; c < contexts; ++c) {
        THelpTopic *topic = help.getTopic(c);
        for (int width : {1, 46}) {
            topic->setWidth(width);
            char line[256];
            for (int i = 0; i <= topic->numLines() + 1; ++i)
                topic->getLine(i, line, sizeof line);
            for (int r = 0; r < topic->getNumCrossRefs(); ++r) {
                TPoint loc;
                uchar length;
                int ref;
                topic->getCrossRef(r, loc, length, ref);
            }
        }
        delete topic;
    }
    return 0;
}

#ifndef TESTS_LINK_IMAGES_H
#define TESTS_LINK_IMAGES_H

// The images the transfer tests move: one unlike the default in a few
// places, and an image's bytes as the radio holds them; and what a radio
// hears during a Read.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/prg_maps.h"

namespace testimages {

// The image's bytes as the radio holds them: the map, then its checksum.
inline std::vector<uint8_t> radioBytes(const radio_map &map)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&map);
    std::vector<uint8_t> bytes(p, p + sizeof map);
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    bytes.push_back(static_cast<uint8_t>(0xFF - (sum & 0xFF)));
    return bytes;
}

// An image unlike the default one in a few blocks and in the features.
inline radio_map changedImage()
{
    radio_map map;
    uint8_t *p = reinterpret_cast<uint8_t *>(&map);
    p[0] = 0x2A;            // a channel of system 1
    p[64 * 7 + 46] = 0x21;  // transmit ID of call 8
    p[64 * 49 + 48] = 'Z';  // name of call 50
    p[3200] = 0x05;         // drop-out delay
    return map;
}

inline bool sameImage(const radio_map &a, const radio_map &b)
{
    return std::memcmp(reinterpret_cast<const unsigned char *>(&a),
                       reinterpret_cast<const unsigned char *>(&b), sizeof a) == 0;
}

// The lines a radio hears during a Read.
const std::vector<std::string> ReadDialogue = {"", "@ASCII", "*DMP", "21000,21CBF,10", "*RST"};

}  // namespace testimages

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/dump_contents.h"

#include <algorithm>

#include "bench/random.h"

namespace varevor::bench {
namespace {

constexpr std::size_t kBlock = 32;

}  // namespace

std::string GameImage(std::size_t size, uint64_t seed) {
    Random random(seed);
    // A game's own alphabet of 48 byte values: its opcodes and data.
    unsigned char alphabet[48];
    for (unsigned char& value : alphabet) value = static_cast<unsigned char>(random.Next());
    std::string image(size, '\0');
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::size_t length = std::min(kBlock, size - at);
        const int kind = random.Below(100);
        if (kind < 20 && at >= kBlock) {
            // A block seen before: tables and repeated routines.
            const std::size_t from =
                static_cast<std::size_t>(random.Below(static_cast<int>(at / kBlock))) * kBlock;
            image.replace(at, length, image, from, length);
        } else if (kind < 30) {
            image.replace(at, length, length, '\xff');  // unused space of the cartridge
        } else {
            for (std::size_t k = 0; k < length; ++k) {
                image[at + k] = static_cast<char>(alphabet[random.Below(48)]);
            }
        }
    }
    return image;
}

std::string DumpOf(const std::string& image, int dump, uint64_t seed) {
    std::string bytes = image;
    if (dump == 0 || bytes.empty()) return bytes;
    Random random(seed ^ (static_cast<uint64_t>(dump) * 0x2545F4914F6CDD1DULL));
    const int changes = 1 + random.Below(16);
    for (int k = 0; k < changes; ++k) {
        bytes[static_cast<std::size_t>(random.Next() % bytes.size())] =
            static_cast<char>(random.Next());
    }
    return bytes;
}

}  // namespace varevor::bench

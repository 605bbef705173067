// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small made-up ROM images that compress about as real ones do: code-like
// bytes from a narrow alphabet, repeated blocks, and padding. The dumps of
// one game are its image with a few bytes changed each, so that a solid
// archive of a game gains from what its dumps share, as real merged
// archives do.

#include <cstddef>
#include <cstdint>
#include <string>

namespace varevor::bench {

// The image of a game of `size` bytes; the same seed gives the same bytes.
std::string GameImage(std::size_t size, uint64_t seed);

// Dump `dump` (0 for the first) of a game: its image with a few bytes
// changed, none for dump 0.
std::string DumpOf(const std::string& image, int dump, uint64_t seed);

}  // namespace varevor::bench

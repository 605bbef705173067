// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy's figures on the progress line, as rsync shows them: the bytes
// copied so far and the rate, "1.2 GiB  45.3 MiB/s".

#include <cstdint>
#include <string>

namespace varevor {

// "512 B", "16.0 KiB", "1.2 GiB": one decimal from a KiB on, so that the
// line keeps its width while it counts.
std::string ShortBytes(std::uint64_t bytes);

// The bytes and, once time has passed, the rate over `seconds`:
// "1.2 GiB  45.3 MiB/s"; just the bytes while `seconds` is not above zero.
std::string TransferText(std::uint64_t bytes, double seconds);

}  // namespace varevor

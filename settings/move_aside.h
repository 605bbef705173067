// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moving a file out of the way under a name that nothing holds yet, so that
// an earlier file moved aside is never replaced by a later one.

#include <filesystem>
#include <string>

namespace varevor {

// How many numbered names are tried before giving up.
constexpr int MAX_ASIDE_NUMBER = 999;

// Renames from to the first free name of base, base.1, base.2, ...,
// base.999, in base's directory, without ever replacing an existing entry.
// On success sets chosen and returns an empty text, else what went wrong.
std::string MoveAsideUnderFreeName(const std::filesystem::path& from,
                                   const std::filesystem::path& base,
                                   std::filesystem::path& chosen);

}  // namespace varevor

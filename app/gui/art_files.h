// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The artwork files behind a candidate's art points: in every art directory
// that gave the candidate points, the entries named like the candidate up to
// its first "." and then a ".", letter case aside, as the art pass matches
// them.

#include <string>
#include <string_view>
#include <vector>

#include "engine/settings_model.h"

namespace varevor {

struct ArtFile {
    int slot = 0;      // art directory, 0 to 7
    int points = 0;    // what that directory gives
    std::string path;  // directory and entry name
};

// The art files of a candidate called `name`, in the art directories of
// `slots` (those its art points came from, bit s for slot s), in slot order
// and by name within a directory. Lists only those directories.
std::vector<ArtFile> FindArtFiles(const ArtSettings& art, std::string_view name, unsigned slots);

}  // namespace varevor

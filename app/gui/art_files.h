// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The artwork files behind a candidate's art points: in every art directory
// that gave the candidate points, the entries named like the candidate up to
// its first "." and then a ".", letter case aside, as the art pass matches
// them.

#include <string>
#include <vector>

namespace varevor {

struct ArtFile {
    int slot = 0;      // art directory, 0 to 7
    int points = 0;    // what that directory gives
    std::string path;  // directory and entry name
};

// The art files of candidate `candidate` of the last run, by the art
// directories its art points came from, in slot order and by name within a
// directory. Lists only those directories.
std::vector<ArtFile> FindArtFiles(int candidate);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Art points: what the art directories that hold a candidate's artwork are
// worth by the art settings. Which directories hold it is found by whoever
// lists them; the slots arrive here as a mask (bit s for slot s).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"

namespace varevor {

// The sum of the points of the enabled slots in `slots`; 2 for a name
// without any ".", which no art file can match.
int GetArtRank(const ArtSettings& art, std::string_view name, unsigned slots);

// Gives one record its art points; with art clearing exclusions, a file
// with art points is no longer excluded by its tags.
void ApplyArtPoints(const ArtSettings& art, std::string_view name, unsigned slots,
                    RomRecord& record);

// The same for every candidate: artSlots holds each candidate's slots, in
// the candidates' order (missing entries count as none).
void ApplyArtPoints(const ArtSettings& art, const std::vector<Candidate>& candidates,
                    const std::vector<uint8_t>& artSlots, std::vector<RomRecord>& records);

}  // namespace varevor

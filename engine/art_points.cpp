// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/art_points.h"

#include "engine/points.h"

namespace varevor {

int GetArtRank(const ArtSettings& art, std::string_view name, unsigned slots) {
    if (name.find('.') == std::string_view::npos) return 2;
    int64_t total = 0;
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if ((slots & (1u << slot)) != 0 && art.artDirEnabled[slot] != 0) {
            total += art.artDirPoints[slot];
        }
    }
    return SaturateToInt32(total);
}

void ApplyArtPoints(const ArtSettings& art, std::string_view name, unsigned slots,
                    RomRecord& record) {
    record.artPoints = GetArtRank(art, name, slots);
    if (art.artClearsExclusion != 0 && record.artPoints > 0) record.excludeFlag = EXCLUDE_NONE;
}

void ApplyArtPoints(const ArtSettings& art, const std::vector<Candidate>& candidates,
                    const std::vector<uint8_t>& artSlots, std::vector<RomRecord>& records) {
    records.resize(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const unsigned slots = i < artSlots.size() ? artSlots[i] : 0;
        ApplyArtPoints(art, candidates[i].name, slots, records[i]);
    }
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Artwork points. Instead of searching every art directory once per
// candidate, the candidates' art base names go into one table, each enabled
// art directory is listed once per run, and every listed name is looked up
// in that table. A run lists the art directories on two threads while
// it sorts and scores the names (see ArtSearch, which owns the table).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/cancel_token.h"
#include "run/user_interface.h"

namespace varevor {

class ArtSearch;

// The candidates' art base names (a name up to its first ".", folded to
// upper case and copied, so the table does not depend on the order of the
// candidates), each with the art slots that hold a matching file.
class ArtTable {
public:
    // Clears the table and enters the base names of the candidates.
    void IndexCandidates(const std::vector<Candidate>& candidates);
    // Marks `slot` for the base name equal to `foldedPrefix` (already
    // case-folded), if a candidate has it.
    void MatchFoldedPrefix(std::string_view foldedPrefix, int slot);
    // The slots marked for a name's base name (bit s for slot s); 0 for a
    // name without any "." and for a name that was not entered.
    unsigned SlotsOf(std::string_view name) const;

private:
    struct Entry {
        uint32_t offset;   // of the folded base name in arena_
        uint32_t hashTag;  // low hash bits, to skip most comparisons of names
        uint16_t length;   // of the base name; the entry is empty when `used` is 0
        uint8_t slotMask;  // bit s: art slot s holds a matching file
        uint8_t used;
    };
    std::size_t Probe(std::string_view folded, uint32_t& tag) const;

    std::vector<Entry> entries_;  // open addressing, at most half full
    std::vector<char> arena_;
    unsigned bits_ = 0;
};

// The art pass: finds the art slots of every candidate (through `search`,
// the run's art search, or one made here when it is null; waiting for it
// lets events run, so a cancel acts even while a listing blocks), keeps
// them in `artSlots` (bit s for slot s, one per candidate) and gives every
// record (resized to the candidates) its art points, with progress on the
// progress face. Returns -1 when a panel update fails or the run is
// cancelled while waiting, else 0.
int GetArtworkRankings(UiServices& ui, const CancelToken& cancel, const ArtSettings& art,
                       ArtSearch* search, const std::vector<Candidate>& candidates,
                       std::vector<RomRecord>& records, std::vector<uint8_t>& artSlots);

}  // namespace varevor

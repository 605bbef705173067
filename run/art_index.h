// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Artwork points. Instead of searching every art directory once per
// candidate, the candidates' art base names go into one table, each enabled
// art directory is listed once per run, and every listed name is looked up
// in that table. A run lists the art directories on a second thread while
// it sorts and scores the names (see ArtSearch).

#include <cstdint>
#include <string_view>

#include "engine/candidates.h"
#include "run/run_context.h"

namespace varevor {

class ArtSearch;

// Builds the table for candidates 0..count-1 and matches it against the
// enabled art directories, all on this thread. A file matches a candidate
// when its name starts with the candidate's art base name (its name up to
// the first ".") and a ".", ignoring ASCII case; every byte of the base
// name is taken literally.
void BuildArtIndex(int count);

// Art points of a name by the table last built: the sum of the points of the
// enabled slots that hold its art; 2 for a name without any ".".
int GetArtRank(const char* fileName);

// The enabled art slots (bit s for slot s) that hold art for a name, by the
// table last built; 0 for a name without any ".".
unsigned ArtSlotsOf(const char* fileName);

// Per candidate of the last art pass: the enabled slots that gave it art
// points (bit s for slot s), for reports and the results panel.
extern uint8_t artSlotMaskArray[MAX_ROM_FILES];

// The art pass: fills artPoints of candidates 0..count-1 with progress on the
// progress face, using the run's art search when it has one (waiting for it
// lets events run, so a cancel acts even while a listing blocks). Returns -1
// when a panel update fails or the run is cancelled while waiting, else 0.
int GetArtworkRankings(RunContext& context, int count);

// The table itself, for ArtSearch.
namespace art_table {
// Clears the table and enters the base names of candidates 0..count-1.
void IndexCandidates(int count);
// Marks `slot` for the candidates whose base name equals `foldedPrefix`
// (already case-folded).
void MatchFoldedPrefix(std::string_view foldedPrefix, int slot);
}  // namespace art_table

}  // namespace varevor

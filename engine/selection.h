// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Best-of-set selection: marks every candidate and lists the chosen file of
// every set that keeps an eligible file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/settings_model.h"

namespace varevor {

// Marks every record Excluded, Low Points, Outranked or WILL COPY and
// returns the chosen candidates by index: one per set that keeps an
// eligible file, and under the release rules' wholeDiscReleases the other
// discs of a chosen disc's release besides. The records hold the points of
// the parse stage and the art pass. With game groups, a title of a better
// (lower) priority is chosen over any title of a worse one in its set.
std::vector<int32_t> FindBestRoms(const SelectionSettings& settings,
                                  const std::vector<Candidate>& candidates,
                                  std::vector<RomRecord>& records,
                                  const GameGroups* groups = nullptr);

// FindBestRoms for candidates [begin, end) alone, whose sets lie wholly
// inside it (the candidates of whole directories); records already hold
// one entry per candidate. The chosen candidates are indices into all of
// them.
std::vector<int32_t> FindBestRomsIn(const SelectionSettings& settings,
                                    const std::vector<Candidate>& candidates,
                                    std::vector<RomRecord>& records, const GameGroups* groups,
                                    std::size_t begin, std::size_t end);

// Whether eligible candidate i beats eligible candidate best of the same
// set as FindBestRoms decides it, from the points it left in the records
// (the order of i and best in the list aside).
bool BeatsInSet(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                const std::vector<RomRecord>& records, int i, int best,
                const GameGroups* groups = nullptr);

// The files that may stand in for the chosen candidate `winner` when it
// cannot be put in place: the other eligible files of its set that are not
// chosen themselves (neither excluded nor below the cutoff), best first by
// the order FindBestRoms chooses by. None for a disc of a release taken
// whole under wholeDiscReleases: another release's disc would leave the
// chosen release incomplete and mixed.
std::vector<int32_t> StandInsFor(const SelectionSettings& settings,
                                 const std::vector<Candidate>& candidates,
                                 const std::vector<RomRecord>& records, int32_t winner,
                                 const GameGroups* groups = nullptr);

// The whole selection over sorted candidates: the parse stage, the art
// points of each candidate's art slots (artSlots in the candidates' order),
// and best-of-set selection. The same value in, the same value out.
Selection SelectBestRoms(const SelectionSettings& settings,
                         const std::vector<Candidate>& candidates,
                         const std::vector<uint8_t>& artSlots);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The limit of candidates a run takes (RunRequest::fileLimit: MAX_ROM_FILES
// for a flat run by the classic settings), cut between games: the
// candidates are sorted and grouped into sets as the run does it, whole
// sets are kept in that order (the folders of a tree by their path, each
// whole, then whole games of the folder that crosses the limit), and what
// is left out is described so that every report can name it.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/release_rules.h"
#include "run/run_values.h"

namespace varevor {

// How many of the first names left out a description keeps.
constexpr std::size_t LEFT_OUT_NAMES_KEPT = 3;

// Sorts the candidates (SortFileNames) when there are more than `limit`,
// keeps the first whole sets that fit in `limit` and drops the rest. A
// first set larger than the limit alone is cut at the limit, the only cut
// inside a game: keeping nothing would help nobody. Returns what was left
// out; nothing (and the candidates as they were) when they fit.
LeftOutByLimit KeepWholeSets(const ReleaseRules& rules, std::vector<Candidate>& candidates,
                             int limit = MAX_ROM_FILES);

// The label the description follows in the log, the reports and the
// closing lines.
constexpr const char* LEFT_OUT_LABEL = "Left out";

// "200 matching files of 100 games beyond the limit of 50000 files a run
// takes, neither scored nor copied: in Nintendo - SNES the 40 games from
// "Zelda (U).zip" on ("Zelda (U).zip", "Zelda (E).zip", "Zoo (J).zip" and
// 77 more files); the folders "Sega - Saturn" (3000 files) and ..." with at
// most `foldersNamed` folders named (0: every one) and the rest counted;
// "" when nothing was left out. Always one line.
std::string LeftOutText(const LeftOutByLimit& leftOut, std::size_t foldersNamed = 0);

}  // namespace varevor

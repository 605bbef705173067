// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sort order of the names, the game-set key, and the parse stage that
// scores every sorted name and numbers the sets.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/release_rules.h"
#include "engine/settings_model.h"

namespace varevor {

// Negative, 0 or positive as `a` sorts before, with or after `b`: byte order
// after turning a..z into A..Z.
int StringCompare(const char* a, const char* b);

// Comparator for the name sort: pointers to two name fields.
int Comparison_Function(const void* a, const void* b);

// 1 when both names have the same set key (the name cut before its first
// "(", else its first "[", else its first "."), compared as StringCompare
// does; else 0. Under rules.keepGamesApart the keys are those of
// SeparatingSetKey instead; under rules.namesAsText they are compared as
// text.
int InSameSet(const ReleaseRules& rules, const char* a, const char* b);

// The set key of a name by the rules, case-folded: names of one set have
// equal keys.
std::string SetKeyOf(const ReleaseRules& rules, std::string_view name);

// Gives every candidate (already sorted) its region, option and text points
// and its exclusion by tag; records get one entry per candidate. The set
// numbers and the art points are left as they are.
void ScoreNames(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                std::vector<RomRecord>& records);

// ScoreNames for candidates [begin, end) alone; records already hold one
// entry per candidate.
void ScoreNamesIn(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                  std::vector<RomRecord>& records, std::size_t begin, std::size_t end);

// NumberSets for candidates [begin, end) alone, the first candidates of a
// directory, counting from 1 there (as NumberSets does from the first
// candidate on); records already hold one entry per candidate. Returns the
// last set number given.
int32_t NumberSetsIn(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                     std::vector<RomRecord>& records, const GameGroups* groups, std::size_t begin,
                     std::size_t end);

// Numbers the sets of the sorted candidates: neighbours of one set (and of
// one directory) share a number, counting from 1. With game groups (not
// empty), neighbours of one group are one set, and a name of a group is
// never in the set of a name outside it.
void NumberSets(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                std::vector<RomRecord>& records, const GameGroups* groups = nullptr);

// The part of a name's set key that its game tags add under
// rules.keepGamesApart (a group's titles with the same tags are one set);
// empty without game tags.
std::string GameTagsKeyOf(const ReleaseRules& rules, std::string_view name);

// The parse stage: ScoreNames and NumberSets. Returns 0.
int ParseFilenames(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                   std::vector<RomRecord>& records, const GameGroups* groups = nullptr);

}  // namespace varevor

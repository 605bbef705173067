// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reports say about the clone lists of a run: the list each
// collection folder used and how it was found, and the games whose titles
// a list joined. Nothing at all for a run without lists, so that such a
// run's reports read as they always have.

#include <string>
#include <vector>

#include "engine/release_rules.h"
#include "run/run_context.h"

namespace varevor {

// Whether the run grouped its names by clone lists or the user's groups.
bool UsesCloneLists(const RunTables& tables);

// "Clone list of the source: Nintendo - ... (No-Intro) (named as the
// folder)", one line per collection folder ("none (...)" for a folder
// without one); a last line when the user's own groups join titles.
// Without the label ("the source: ..."), for a summary that labels them.
std::vector<std::string> CloneListLines(const RunTables& tables, bool labelled = true);

// The games of several titles per list that joined them: a game is a set
// of a group whose files have two titles or more; its joined files are
// those not of the title its first file has.
struct JoinedGames {
    std::string list;
    int games = 0;
    int files = 0;
};
std::vector<JoinedGames> CountJoinedGames(const RunTables& tables);

// "371 games had several titles: 430 files joined to their game by the
// Nintendo - ... (No-Intro) clone list", one line per list.
std::vector<std::string> JoinedGamesLines(const RunTables& tables);

// The group's name of candidate i, "" for none.
const std::string& GroupNameOf(const RunTables& tables, std::size_t i);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A merged GoodTools collection planned from the real name lists: one
// archive per game, named by the game's title ("Aero Blasters"), holding
// every dump of it ("Aero Blasters (U) [!].pce", "Aero Blasters (J).pce",
// "Aero Blasters (U) [b1].pce", ...).

#include <map>
#include <string>
#include <vector>

#include "bench/name_lists.h"
#include "bench/random.h"

namespace varevor::bench {

struct MergedPlan {
    int archives = 2000;  // games, one archive each
    int members = 10000;  // dumps in all archives together
};

struct MergedDump {
    std::string name;      // with the system's extension, e.g. "Aero Blasters (J).pce"
    bool derived = false;  // a dump code added to a listed name, not a name of the list
};

struct MergedGame {
    std::string title;  // the archive's name without its extension
    std::string list;   // the id of the list the game comes from
    std::vector<MergedDump> dumps;
};

struct MergedCollection {
    std::vector<MergedGame> games;  // in title order
    long listedDumps = 0;           // dumps named as in their list
    long derivedDumps = 0;          // dumps given an extra dump code to reach the count
    int singleDumpGames = 0;        // archives holding one dump, which a scan takes whole
};

// The title of a GoodTools name: the text before its first " (" or " [".
std::string GameTitle(const std::string& name);

// The extension the GoodTools sets give the dumps of a list: "bin" for the
// Atari 2600, "pce", "sms", "gg".
std::string DumpExtension(const std::string& listId);

// Plans exactly plan.archives games holding exactly plan.members dumps in
// all: fewer games when the lists hold fewer titles, one dump each when
// plan.members is below plan.archives. Titles are taken from the lists in the order given;
// a title that an earlier list already has (letter case aside) is left to
// that list, so that every archive name is free on any file system. Games
// with several dumps are taken before games with one, chosen at random.
// Where the chosen games hold more dumps than asked, dumps are left out at
// random from the largest games; where they hold fewer (the published lists
// are smaller than many collections), dumps are added to games chosen at
// random under the same name with a further GoodTools dump code ("[b2]",
// "[a3]", "[h1]", ...), marked as derived.
MergedCollection PlanMergedSets(const std::vector<const NameList*>& lists, const MergedPlan& plan,
                                Random& random);

}  // namespace varevor::bench

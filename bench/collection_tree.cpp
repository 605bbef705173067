// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/collection_tree.h"

#include <algorithm>
#include <vector>

namespace varevor::bench {
namespace {

struct SystemForm {
    const char* list;
    Form form;
    bool byLetter;
    const char* label;  // added to the system's folder name, so that each form has its own
};

constexpr SystemForm kRound[] = {
    {"redump-sega-saturn", Form::Sheets, false, ""},
    {"no-intro-nintendo-nes", Form::Roms, false, ""},
    {"redump-sega-cd", Form::DiscFolders, false, " (folders)"},
    {"no-intro-nintendo-snes", Form::Roms, true, " (A-Z)"},
    {"redump-sega-saturn", Form::ChdPlaylists, false, " (CHD)"},
    {"goodtools-atari-2600", Form::Roms, false, ""},
    {"redump-sega-cd", Form::Sheets, false, ""},
    {"no-intro-nintendo-gba", Form::Roms, false, ""},
    {"redump-sega-saturn", Form::DiscFolders, false, " (folders)"},
    {"goodtools-sega-master-system", Form::Roms, true, " (A-Z)"},
    {"redump-sega-cd", Form::ChdPlaylists, false, " (CHD)"},
    {"goodtools-nec-pc-engine", Form::Roms, false, ""},
    {"redump-sega-saturn", Form::Sheets, true, " (A-Z)"},
    {"goodtools-sega-game-gear", Form::Roms, false, ""},
    {"redump-sega-cd", Form::Sheets, true, " (A-Z)"},
};
constexpr int kRoundSize = static_cast<int>(sizeof kRound / sizeof kRound[0]);

// `count` names of a list from `start` on, wrapping at its end, in byte
// order as a directory listing sorts them.
std::vector<std::string> Slice(const std::vector<std::string>& names, long start, long count) {
    if (count >= static_cast<long>(names.size())) return names;
    std::vector<std::string> slice;
    for (long k = 0; k < count; ++k) {
        slice.push_back(
            names[static_cast<std::size_t>((start + k) % static_cast<long>(names.size()))]);
    }
    std::sort(slice.begin(), slice.end());
    return slice;
}

bool HoldsSheets(Form form) { return form == Form::Sheets || form == Form::DiscFolders; }

}  // namespace

PlannedCollection PlanTree(const std::map<std::string, NameList>& lists, const TreePlan& plan,
                           Random& random) {
    const long perSystem = std::max(1L, plan.candidates / std::max(1, plan.systems));
    std::map<std::string, long> taken;  // names given out per list so far
    std::vector<Shelf> shelves;
    for (int s = 0; s < plan.systems; ++s) {
        const SystemForm& kind = kRound[s % kRoundSize];
        const NameList& list = lists.at(kind.list);
        Shelf shelf;
        shelf.directory = list.system + kind.label;
        if (s >= kRoundSize) shelf.directory += " " + std::to_string(s / kRoundSize + 1);
        shelf.form = kind.form;
        shelf.byLetter = kind.byLetter;
        long& start = taken[kind.list];
        shelf.names = Slice(list.names, start, perSystem);
        start += static_cast<long>(shelf.names.size());
        shelves.push_back(std::move(shelf));
    }

    // The shelves without sheets first: what they hold is fixed by their
    // names. Then one sheet and at least one track per sheet disc, and the
    // files still wanted as further tracks.
    PlannedCollection tree;
    long sheetDiscs = 0;
    for (const Shelf& shelf : shelves) {
        if (HoldsSheets(shelf.form)) {
            sheetDiscs += static_cast<long>(shelf.names.size());
        } else {
            PlanShelf(shelf, "cue", tree);
        }
    }
    const long tracks = std::max(sheetDiscs, plan.files - tree.counts.Files() - sheetDiscs);
    const std::vector<int> spread = SpreadTracks(static_cast<int>(sheetDiscs), tracks, random);
    std::size_t next = 0;
    for (Shelf& shelf : shelves) {
        if (!HoldsSheets(shelf.form)) continue;
        shelf.tracks.assign(spread.begin() + static_cast<long>(next),
                            spread.begin() + static_cast<long>(next + shelf.names.size()));
        next += shelf.names.size();
        PlanShelf(shelf, "cue", tree);
    }
    return tree;
}

}  // namespace varevor::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clone list as a value: which titles are one game under their regional
// names ("Contra III - The Alien Wars", "Contra Spirits", "Super
// Probotector - Alien Rebels"), and the user's own groups that win over it.
// The settings layer reads the published files into these values; the
// engine groups the names of a collection by them.

#include <string>
#include <vector>

namespace varevor {

// How a title's search term is compared with a file name.
enum class CloneNameType {
    Title,       // the title: the name before its first " (", compared as text
    Regex,       // a regular expression (ECMAScript) over the title, matched whole
    Full,        // the whole name with its tags, without its extension
    RegionFree,  // the name without its region tag (the first tag naming regions)
};

// A title that a filter moves to another group when the name carries one of
// the regions (as the No-Intro region tag spells them: "Japan", "USA", ...).
struct CloneRegionFilter {
    std::vector<std::string> regions;  // matchRegions: any of them
    std::string group;                 // results.group: the group the title then belongs to
};

struct CloneTitle {
    std::string searchTerm;
    CloneNameType nameType = CloneNameType::Title;
    // 1 when the file gives none; a title of priority 2 or more is chosen
    // only when its set holds no title of a better (lower) priority.
    int priority = 1;
    std::vector<CloneRegionFilter> filters;
};

// One game: its titles, and the editions that hold more (supersets), which
// are members of the game chosen on points like any title.
struct CloneGroup {
    std::string name;
    std::vector<CloneTitle> titles;  // supersets included
};

struct CloneList {
    std::string name;  // the set's name, as the file's description gives it
    std::string file;  // where it was read from
    std::vector<CloneGroup> groups;
    // What the file holds that the program does not apply (compilations,
    // filters on languages or strings, ...), one line each with its count:
    // "12 compilations (kept as games of their own)".
    std::vector<std::string> notApplied;
};

// The user's own groups, from varevor.toml: titles that are one game, and
// titles a list joins that are to stay apart. They win over the list.
struct UserGroups {
    std::vector<std::vector<std::string>> same;
    std::vector<std::vector<std::string>> apart;
};

}  // namespace varevor

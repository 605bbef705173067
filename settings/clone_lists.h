// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which clone list each collection folder of a run uses: none, the one a
// name or a file gives, or (auto) the one named as the folder or whose
// titles the folder's names match clearly best. Lists are found in the
// data directory's "clonelists" folder (the user's own, which win over a
// shipped list of the same file name) and where the program's lists are
// installed.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_list.h"

namespace varevor {

// The setting: [groups] clone_list in varevor.toml (or --clone-list) and
// the user's own groups.
struct CloneListSetting {
    enum class Mode { None, Auto, Named, File } mode = Mode::None;
    std::string value;  // the set's name (Named) or the file (File)
    UserGroups user;
    // Where a Named or File choice came from, for the run's account of it:
    // "--clone-list", "varevor.toml"; empty says "given as clone_list".
    std::string givenBy;
};

// The values clone_list takes: "auto", "none", a list file (a text ending
// in ".json" or holding a "/") or a list's set name. An empty text is none.
CloneListSetting::Mode CloneListModeOf(std::string_view text);
// The text that stands for the setting's list: "auto", "none" or its value.
std::string CloneListChoiceText(const CloneListSetting& setting);

struct ChosenCloneList {
    std::shared_ptr<const CloneList> list;  // null: none
    std::string how;                        // how it was found, for the log
};

// The data directory's own lists folder, then the shipped ones: beside the
// installed program ("<program directory>/../share/varevor/clonelists"),
// the source tree's "resources/clonelists" and the directory the build
// installs them to.
std::vector<std::filesystem::path> CloneListDirectories(const std::filesystem::path& dataDirectory);

// The set names (file names without ".json") of the lists found, sorted,
// without repeats.
std::vector<std::string> CloneListNames(const std::filesystem::path& dataDirectory);

// The folder's set name as its dump groups name it, against a list's set
// name: "Nintendo - Super Nintendo Entertainment System (20240101-000000)"
// is "Nintendo - Super Nintendo Entertainment System (No-Intro)". Returns
// how long the list's name is without its " (No-Intro)" or " (Redump)"
// when it matches (the longest match is the most exact), 0 when not.
std::size_t FolderNameMatch(std::string_view folder, std::string_view listName);

// One entry per collection folder of the candidates (their directory; ""
// for the root, which source names). Lists that cannot be read, a name no
// list has and a file that cannot be read are named in problems; those
// folders then have none. In auto a folder gets the list named as it, else
// the list the most of whose titles its names hold when it is clearly the
// best: at least AUTO_MIN_TITLES titles that no other list holds, and at
// least AUTO_LEAD times as many as any other list.
std::map<std::string, ChosenCloneList> ChooseCloneLists(const CloneListSetting& setting,
                                                        const std::vector<Candidate>& candidates,
                                                        const std::filesystem::path& dataDirectory,
                                                        std::vector<std::string>& problems,
                                                        const std::filesystem::path& source = {});

constexpr int AUTO_MIN_TITLES = 25;
constexpr int AUTO_LEAD = 2;

}  // namespace varevor

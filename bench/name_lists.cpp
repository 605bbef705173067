// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/name_lists.h"

#include <cstdio>

namespace varevor::bench {
namespace {

struct KnownList {
    const char* id;
    const char* system;
    bool discs;
};

// The folder names are the systems' names in the lists' own repository.
constexpr KnownList kLists[] = {
    {"redump-sega-saturn", "Sega - Saturn", true},
    {"redump-sega-cd", "Sega - Mega-CD - Sega CD", true},
    {"no-intro-nintendo-nes", "Nintendo - Nintendo Entertainment System", false},
    {"no-intro-nintendo-snes", "Nintendo - Super Nintendo Entertainment System", false},
    {"no-intro-nintendo-gba", "Nintendo - Game Boy Advance", false},
    {"goodtools-atari-2600", "Atari - 2600", false},
    {"goodtools-sega-master-system", "Sega - Master System - Mark III", false},
    {"goodtools-nec-pc-engine", "NEC - PC Engine - TurboGrafx 16", false},
    {"goodtools-sega-game-gear", "Sega - Game Gear", false},
};

}  // namespace

const std::vector<std::string>& KnownNameLists() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> all;
        for (const KnownList& list : kLists) all.emplace_back(list.id);
        return all;
    }();
    return ids;
}

bool ReadNameList(const std::filesystem::path& directory, const std::string& id, NameList& list,
                  std::string& error) {
    const KnownList* known = nullptr;
    for (const KnownList& candidate : kLists) {
        if (id == candidate.id) known = &candidate;
    }
    if (known == nullptr) {
        error = "unknown name list \"" + id + "\"";
        return false;
    }
    const std::filesystem::path path = directory / (id + ".txt.gz");
    if (!std::filesystem::is_regular_file(path)) {
        error = "missing " + path.string();
        return false;
    }
    list = NameList{id, known->system, known->discs, {}};
    const std::string command = "gzip -dc '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        error = "cannot run gzip for " + path.string();
        return false;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) list.names.push_back(std::move(name));
    }
    if (::pclose(pipe) != 0 || list.names.empty()) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

}  // namespace varevor::bench

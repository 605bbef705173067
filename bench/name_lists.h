// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The published name lists kept in bench/data (see SOURCES.md there): one
// name per line, gzip-compressed, without extensions.

#include <filesystem>
#include <string>
#include <vector>

namespace varevor::bench {

struct NameList {
    std::string id;                  // the file name without ".txt.gz", e.g. "redump-sega-saturn"
    std::string system;              // the folder a collection keeps it in, e.g. "Sega - Saturn"
    bool discs = false;              // names of disc images rather than of cartridge dumps
    std::vector<std::string> names;  // in the list's order
};

// The ids of the lists this project keeps, disc lists first.
const std::vector<std::string>& KnownNameLists();

// Reads directory/<id>.txt.gz. Returns false, with the reason in error,
// when the id is unknown or the list cannot be read or is empty.
bool ReadNameList(const std::filesystem::path& directory, const std::string& id, NameList& list,
                  std::string& error);

}  // namespace varevor::bench

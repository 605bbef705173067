// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sheets and playlists of one directory the table takes, read before
// its files are: a sheet is one candidate with the files it names, which
// are then no candidates of their own; a playlist is kept aside.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "run/run_values.h"
#include "run/scan/extension_pattern.h"
#include "run/scan/list_files.h"

namespace varevor {

struct SourceListing;

// The sheets of one directory and what they and the playlists take along.
struct DirectorySheets {
    std::vector<ListFile> sheets;
    std::vector<int32_t> sheetAt;  // by listing index: the entry's sheet, -1 for none
    std::vector<bool> travelling;  // by listing index: a playlist or a file a sheet takes along

    // Whether entry k is a playlist or goes with a sheet.
    bool IsTravelling(std::size_t k) const { return k < travelling.size() && travelling[k]; }
    // The sheet entry k is, or null.
    const ListFile* SheetOf(std::size_t k) const {
        return k < sheetAt.size() && sheetAt[k] >= 0 ? &sheets[static_cast<std::size_t>(sheetAt[k])]
                                                     : nullptr;
    }
};

// Reads the sheets and playlists among the names `patterns` take. Each
// playlist is put into result.playlists (or said in result.problems when it
// cannot be read or is refused); each file a sheet takes along is counted
// once in result.passedOver.referencedFiles.
DirectorySheets TakeSheetsAndPlaylists(const std::vector<ExtensionPattern>& patterns,
                                       SourceListing& listing, const std::string& relative,
                                       ScanResult& result);

// The candidate of sheet `sheet`, named `name`, with its tracks.
Candidate SheetCandidate(const ListFile& sheet, const SourceListing& listing, std::string name,
                         const std::string& relative);

}  // namespace varevor

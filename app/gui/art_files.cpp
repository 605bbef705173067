// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/art_files.h"

#include <algorithm>
#include <cstring>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "run/art_index.h"
#include "run/directory_listing.h"

namespace varevor {
namespace {

std::string_view BaseName(std::string_view fileName) {
    return fileName.substr(0, std::min(fileName.find('.'), fileName.size()));
}

bool IsArtForBase(std::string_view base, std::string_view entry) {
    return entry.size() > base.size() && entry[base.size()] == '.' &&
           EqualsFolded(entry.substr(0, base.size()), base);
}

}  // namespace

std::vector<ArtFile> FindArtFiles(int candidate) {
    std::vector<ArtFile> found;
    if (candidate < 0 || candidate >= MAX_ROM_FILES) return found;
    const char* fileName = fileNameArray[candidate];
    const std::string_view name(fileName, strnlen(fileName, MAX_FILE_NAME_LEN));
    if (name.find('.') == std::string_view::npos) return found;
    const std::string_view base = BaseName(name);
    const unsigned slots = artSlotMaskArray[candidate];
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if ((slots & (1u << slot)) == 0) continue;
        const std::string directory = artOptionStruct.artDirectory[slot];
        std::vector<std::string> entries;
        ListDirectory(directory.c_str(), [&](std::string_view entry, EntryKind kind) {
            if (kind == EntryKind::Directory) return;
            if (IsArtForBase(base, entry)) entries.emplace_back(entry);
        });
        std::sort(entries.begin(), entries.end());
        for (const std::string& entry : entries) {
            found.push_back({slot, artOptionStruct.artDirPoints[slot], directory + "/" + entry});
        }
    }
    return found;
}

}  // namespace varevor

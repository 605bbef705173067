// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/art_files.h"

#include <algorithm>
#include <cstring>

#include "base/directory_listing.h"
#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/art/art_index.h"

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

std::vector<ArtFile> FindArtFiles(const ArtSettings& art, std::string_view name, unsigned slots) {
    std::vector<ArtFile> found;
    if (name.find('.') == std::string_view::npos) return found;
    const std::string_view base = BaseName(name);
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if ((slots & (1u << slot)) == 0) continue;
        const std::string directory(FieldText(art.artDirectory[slot]));
        std::vector<std::string> entries;
        ListDirectory(directory.c_str(), [&](std::string_view entry, EntryKind kind) {
            if (kind == EntryKind::Directory) return;
            if (IsArtForBase(base, entry)) entries.emplace_back(entry);
        });
        std::sort(entries.begin(), entries.end());
        for (const std::string& entry : entries) {
            found.push_back({slot, art.artDirPoints[slot], directory + "/" + entry});
        }
    }
    return found;
}

}  // namespace varevor

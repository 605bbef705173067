// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/preset_suggestion.h"

#include <algorithm>
#include <atomic>
#include <deque>

#include "base/directory_listing.h"
#include "settings/presets.h"

namespace varevor {

// Samples file names from a folder and turns the convention they follow into a preset worth
// offering. SampleFileNames gathers bare names, SuggestPreset classifies them and drops a
// suggestion that is unclear, already active or not installed, and NamesLookLikeText words what is
// left.
std::vector<std::string> SampleFileNames(const std::filesystem::path& directory, std::size_t limit,
                                         bool belowToo) {
    std::vector<std::string> names;
    // Ends both the walk over folders and the listing under way; a limit of 0 starts it as true,
    // so nothing is listed.
    std::atomic<bool> enough{limit == 0};
    std::deque<std::filesystem::path> folders{directory};
    for (std::size_t listed = 0; !folders.empty() && !enough && listed < kMaxSampledFolders;
         ++listed) {
        // Taking from the front and adding at the back finishes one depth before the next.
        const std::filesystem::path folder = std::move(folders.front());
        folders.pop_front();
        ListDirectory(
            folder.c_str(),
            [&](std::string_view entry, EntryKind kind) {
                const std::filesystem::path path = folder / std::string(entry);
                if (kind == EntryKind::Directory) {
                    // Without belowToo the queue does not grow, and the walk ends after the one
                    // folder.
                    if (belowToo) folders.push_back(path);
                    return;
                }
                if (!IsRegularFileEntry(path.c_str(), kind)) return;
                // Only the entry's own name is kept, so equal names from different folders each
                // count.
                names.emplace_back(entry);
                if (names.size() >= limit) enough = true;
            },
            nullptr, &enough);
    }
    return names;
}

std::optional<PresetSuggestion> SuggestPreset(const std::vector<std::string>& names,
                                              std::string_view activePreset) {
    const NamingConvention convention = DetectNamingConvention(names);
    if (convention == NamingConvention::Unclear) return std::nullopt;
    const std::string preset(ConventionPreset(convention));
    // The user's own edits of the fitting preset still fit the names.
    if (preset == activePreset) return std::nullopt;
    const std::vector<std::string> installed = PresetNames();
    if (std::find(installed.begin(), installed.end(), preset) == installed.end()) {
        return std::nullopt;
    }
    return PresetSuggestion{convention, preset};
}

std::string NamesLookLikeText(const PresetSuggestion& suggestion) {
    return "The names look like " + std::string(ConventionTitle(suggestion.convention)) + " names";
}

}  // namespace varevor

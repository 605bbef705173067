// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preset to suggest for a source folder: the one of the naming
// convention its names clearly follow, when the active settings come from
// another. Both programs offer it; neither applies it unasked.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/naming_convention.h"

namespace varevor {

struct PresetSuggestion {
    NamingConvention convention = NamingConvention::Unclear;
    std::string preset;  // "no-intro"
};

// The names of the first `limit` regular files directly in `directory`, in
// listing order: enough to tell a convention, few enough to list at once.
// With `belowToo` (a run that sorts every folder below the source), the
// folders below are listed too, nearest first, until the limit is reached
// or kMaxSampledFolders folders were listed; links to folders are not
// followed. Empty when the directory cannot be listed.
constexpr std::size_t kMaxSampledFolders = 200;
std::vector<std::string> SampleFileNames(const std::filesystem::path& directory,
                                         std::size_t limit = 2000, bool belowToo = false);

// The preset of the convention the names clearly follow, when the settings
// in use came from another preset (`activePreset`, empty when not known)
// and that preset is installed; nullopt otherwise.
std::optional<PresetSuggestion> SuggestPreset(const std::vector<std::string>& names,
                                              std::string_view activePreset);

// "The names look like No-Intro names"
std::string NamesLookLikeText(const PresetSuggestion& suggestion);

}  // namespace varevor

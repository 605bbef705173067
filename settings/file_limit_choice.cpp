// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/file_limit_choice.h"

#include "engine/candidates.h"
#include "settings/preset_origin.h"

namespace varevor {

// Settles a run's file limit in order of precedence: a given choice wins outright, even its 0,
// before preset and flatness count.
int RunFileLimit(const FileLimitChoice& choice, std::string_view presetName, bool flatRun) {
    if (choice.given) return choice.files;
    const bool classic = presetName.empty() || presetName == DEFAULT_PRESET_NAME;
    return classic && flatRun ? MAX_ROM_FILES : 0;
}

}  // namespace varevor

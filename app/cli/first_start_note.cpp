// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/first_start_note.h"

#include <string>

#include "app/cli/cli_output.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

namespace varevor {

// Prints two notes, the stock text less one trailing newline and then the ways to choose tables,
// and records the telling only after both. It doesn't check that this is a first start;
// ResolveSettings works that out as firstStart. Preset names "a" and "b" give " (presets: a, b)",
// and with no presets the whole bracket is left out.
void TellFirstStart(const std::filesystem::path& dataDirectory, bool remember) {
    std::string text = FIRST_START_TEXT;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    PrintMessage("Note", text);
    std::string presets;
    for (const std::string& name : PresetNames()) presets += (presets.empty() ? "" : ", ") + name;
    PrintMessage("Note", "choose the tables for one run with --preset NAME or --preset FILE" +
                             (presets.empty() ? std::string() : " (presets: " + presets + ")") +
                             ", or store a preset as the settings with \"varevor-cli settings "
                             "import PRESET\"");
    // Failing to remember costs only the note again next time.
    if (remember) RememberFirstStartTold(dataDirectory);
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli settings show: the data directory, the preset and the
// settings a sort would use.

#include <iostream>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/first_start_note.h"
#include "app/cli/settings_printer.h"
#include "settings/preset_origin.h"

namespace varevor {

int RunSettingsShow(const ResolvedSettings& settings) {
    // Shown, not remembered: showing the settings writes nothing.
    if (settings.firstStart) TellFirstStart(settings.dataDirectory, false);
    // The preset the stored tables came from, as the desktop program keeps it.
    const std::string preset =
        settings.presetGiven ? settings.presetName : DescribePresetOrigin(settings.stored.preset);
    std::string problem;
    const DesktopState desktop = ReadDesktopState(settings.dataDirectory, problem);
    if (!problem.empty()) PrintMessage("Warning", problem + " - the desktop state is not shown");
    PrintSettings(std::cout, {settings.dataDirectory.string(), preset}, settings.settings,
                  settings.stored.transfer, settings.stored.scan, settings.archives,
                  settings.groups, desktop);
    return CheckStandardOutput(kExitSuccess);
}

}  // namespace varevor

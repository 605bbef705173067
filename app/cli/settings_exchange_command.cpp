// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli settings import and settings export: a preset file stored as
// the settings of the data directory, and the stored settings written out
// as a preset file.

#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "run/run_lock.h"
#include "settings/options_tables.h"
#include "settings/preset_exchange.h"
#include "settings/preset_writer.h"

namespace varevor {

int RunSettingsImport(const ResolvedImport& import, bool quiet) {
    // No run reads the settings while they are replaced.
    std::string lockError;
    const std::optional<DataDirectoryLock> lock =
        DataDirectoryLock::TryAcquire(import.dataDirectory, lockError);
    if (!lock) {
        PrintError(lockError);
        return kExitFailed;
    }
    std::string error;
    if (!ImportPreset({import.dataDirectory, PrintMessage, nullptr}, import.preset, error)) {
        if (!error.empty()) PrintError(error);
        return kExitFailed;
    }
    if (!quiet) {
        PrintMessage("Settings Imported",
                     "the preset " + import.preset.name + " is stored as the settings in " +
                         SettingsFilePath(import.dataDirectory).string() + " and " +
                         SidecarFilePath(import.dataDirectory).string());
    }
    return kExitSuccess;
}

int RunSettingsExport(const ResolvedExport& exported, bool quiet) {
    const ResolvedSettings& stored = exported.settings;
    Preset preset = PresetOfSettings(stored.settings.selection, stored.stored);
    preset.description = "Settings exported from " + stored.dataDirectory.string();
    std::string error;
    if (!WritePresetFile(exported.path, PresetText(preset), exported.replace, error)) {
        PrintError(error);
        return kExitFailed;
    }
    // The stored tables may break a rule the presets keep (the options
    // panel of older copies did not check them all); the file is written as
    // they are, and the user learns why it will not be taken back.
    const int broken = ValidateOptions(preset.values);
    if (broken != 0) {
        PrintMessage("Warning", "the stored tables break a rule every preset keeps (" +
                                    AcceptOptionsErrorText(broken) +
                                    "): --preset and settings import refuse " + exported.path +
                                    " until that is fixed");
    }
    if (!quiet) {
        PrintMessage("Settings Exported",
                     "the stored settings were written to " + exported.path + " as a preset");
    }
    return kExitSuccess;
}

}  // namespace varevor

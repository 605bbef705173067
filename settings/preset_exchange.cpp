// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/preset_exchange.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/replacing_file.h"
#include "settings/regular_file.h"

namespace varevor {

// Carries a preset into the stored settings, takes one back out of them, and writes preset text to
// a file. An import reads varevor.dat over the defaults, lays the preset on top and saves, and
// only then updates the sidecar, so a failed first save leaves the sidecar's record of the preset
// as it was. Both reads come before their writes because everything the preset does not cover has
// to survive.
bool ImportPreset(const SettingsContext& context, const Preset& preset, std::string& error) {
    StoredSettings settings = DefaultStoredSettings();
    // A first start has no file yet: nothing to say, the import makes one.
    SettingsContext reading = context;
    reading.firstStartTitle = nullptr;
    if (ReadOptionInfo(reading, settings) == SettingsFileState::Unreadable) {
        error = SettingsFilePath(context.dataDirectory).string() +
                " is there but could not be read: it is left as it is and nothing was imported";
        return false;
    }
    ApplyPreset(preset, settings.selection);
    if (!SaveOptionInfo(context, settings)) return false;
    SidecarSettings sidecar = ReadSidecar(context);
    sidecar.releases = preset.releases;
    sidecar.archives = preset.archives;
    // Mode and value are set one by one: assigning the whole of groups would wipe the user's own
    // groups.
    sidecar.groups.mode = preset.groups.mode;
    sidecar.groups.value = preset.groups.value;
    sidecar.preset = PresetOrigin{preset.name, false};
    return SaveSidecar(context, sidecar);
}

Preset PresetOfSettings(const SelectionSettings& settings, const SidecarSettings& sidecar) {
    Preset preset;
    preset.values = CurrentOptionsValues(settings);
    preset.releases = sidecar.releases;
    preset.archives = sidecar.archives;
    preset.artInTotal = settings.artOptionStruct.artInTotal != 0;
    preset.groups.mode = sidecar.groups.mode;
    preset.groups.value = sidecar.groups.value;
    return preset;
}

bool WritePresetFile(const std::filesystem::path& path, const std::string& text, bool replace,
                     std::string& error) {
    struct stat there {};
    // lstat looks at the entry itself, so a link counts as a link even when it leads to a regular
    // file, and is refused below.
    if (::lstat(path.c_str(), &there) == 0) {
        if (!replace) {
            error = path.string() + " already exists: nothing was written (--force replaces it)";
            return false;
        }
        if (!S_ISREG(there.st_mode)) {
            error = path.string() + " is not replaced: " + KindOfNonRegularFile(there.st_mode);
            return false;
        }
    }
    ReplacingFile file(path);
    if (!file.IsOpen()) {
        error = "could not write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    file.Write(text);
    // Without leave to replace, a file made in the moment since the look
    // above stays as it is.
    const int failure = replace ? file.Commit(true) : file.CommitWithoutReplacing(true);
    // Another entry took the name in the meantime: the answer is the same as from the first look.
    if (failure == EEXIST && !replace) {
        error = path.string() + " already exists: nothing was written (--force replaces it)";
        return false;
    }
    if (failure != 0) {
        error = "could not write " + path.string() + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli settings import and settings export: preset files in and out
// of the stored settings.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/text_field.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"
#include "settings/stored_settings.h"
#include "tests/support/cli_fixture.h"

namespace varevor_test {
namespace {

fs::path InstalledPresetFile(const std::string& name) {
    for (const fs::path& directory : varevor::PresetDirectories()) {
        if (fs::exists(directory / (name + ".toml"))) return directory / (name + ".toml");
    }
    return {};
}

// The tables and switches a preset carries, compared as the bytes the
// settings file keeps of them.
void ExpectSameTables(const varevor::OptionsPanelValues& actual,
                      const varevor::OptionsPanelValues& expected) {
    EXPECT_EQ(std::memcmp(&actual.options, &expected.options, sizeof actual.options), 0);
    EXPECT_EQ(std::memcmp(&actual.text, &expected.text, sizeof actual.text), 0);
    EXPECT_EQ(actual.wildCardFlag, expected.wildCardFlag);
    EXPECT_EQ(actual.wildCardFlag2, expected.wildCardFlag2);
    EXPECT_EQ(actual.wildCardFlag3, expected.wildCardFlag3);
}

void ExpectSamePreset(const varevor::Preset& actual, const varevor::Preset& expected) {
    ExpectSameTables(actual.values, expected.values);
    EXPECT_TRUE(actual.releases == expected.releases);
    EXPECT_TRUE(actual.archives == expected.archives);
    EXPECT_EQ(actual.groups.mode, expected.groups.mode);
    EXPECT_EQ(actual.groups.value, expected.groups.value);
}

varevor::Preset Load(const fs::path& file) {
    varevor::Preset preset;
    std::string error;
    EXPECT_TRUE(varevor::LoadPresetFile(file, preset, error)) << error;
    return preset;
}

// Importing a preset file makes its tables the stored ones (varevor.dat)
// and its other sections and its name those of varevor.toml, leaving the
// directories, the other settings and keys the program does not know as
// they were; exporting writes them back as a preset file that reads as the
// same preset, and importing that gives the same varevor.dat again.
TEST_F(CliTest, ImportAndExportRoundTripAPresetsTables) {
    for (const std::string name : {"classic", "goodtools", "no-intro"}) {
        SCOPED_TRACE(name);
        fs::remove_all(data);
        fs::create_directories(data);
        StoreSampleSettings(source.string(), destination.string());
        WriteFile(data / "varevor.toml",
                  "[transfer]\nmode = \"hardlink\"\n\n[later]\nkept = \"yes\"\n");
        const fs::path file = scratch / (name + ".toml");
        fs::copy_file(InstalledPresetFile(name), file, fs::copy_options::overwrite_existing);
        const varevor::Preset original = Load(file);

        const CliResult imported = Run({"settings", "import", file.string()});

        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        varevor::StoredSettings stored = varevor::DefaultStoredSettings();
        ASSERT_EQ(varevor::ReadOptionInfo({data, nullptr}, stored),
                  varevor::SettingsFileState::Read);
        ExpectSameTables(varevor::CurrentOptionsValues(stored.selection), original.values);
        EXPECT_EQ(varevor::FieldText(stored.source), source.string());
        EXPECT_EQ(varevor::FieldText(stored.destination), destination.string());
        const varevor::SidecarSettings sidecar = varevor::ReadSidecar({data, nullptr});
        EXPECT_EQ(sidecar.preset.name, name);
        EXPECT_FALSE(sidecar.preset.changed);
        EXPECT_TRUE(sidecar.releases == original.releases);
        EXPECT_TRUE(sidecar.archives == original.archives);
        EXPECT_EQ(sidecar.groups.mode, original.groups.mode);
        EXPECT_EQ(sidecar.transfer.mode, varevor::TransferMode::HardLink);
        EXPECT_TRUE(Contains(ReadFile(data / "varevor.toml"), "[later]\nkept = 'yes'"))
            << ReadFile(data / "varevor.toml");
        const std::string importedSettings = ReadFile(data / "varevor.dat");

        const fs::path exported = scratch / ("exported-" + name + ".toml");
        fs::remove(exported);
        const CliResult written = Run({"settings", "export", exported.string()});

        ASSERT_EQ(written.exitCode, 0) << written.err;
        ExpectSamePreset(Load(exported), original);
        EXPECT_EQ(Load(exported).artInTotal, original.artInTotal);
        ASSERT_EQ(Run({"settings", "import", exported.string()}).exitCode, 0);
        EXPECT_EQ(ReadFile(data / "varevor.dat"), importedSettings);
    }
}

// Nothing is lost on the way: an export never replaces a file without
// --force, and never anything but a regular file nor a file of the data
// directory; an import of what is no preset, or over a varevor.dat that
// cannot be read, writes nothing.
TEST_F(CliTest, ImportAndExportRefuseWhatWouldLoseAFile) {
    StoreSampleSettings();
    const fs::path existing = scratch / "existing.toml";
    const fs::path folderEntry = scratch / "folder.toml";
    fs::create_directories(folderEntry);
    const struct {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    } cases[] = {
        {"ExistingFile",
         {"settings", "export", existing.string()},
         2,
         existing.string() + " already exists: nothing was written (--force replaces it)"},
        {"DirectoryWithForce",
         {"settings", "export", "--force", folderEntry.string()},
         1,
         folderEntry.string() + " is not replaced: it is a directory"},
        {"SettingsFileWithForce",
         {"settings", "export", "--force", (data / "varevor.dat").string()},
         2,
         (data / "varevor.dat").string() + " is refused: it is varevor.dat of the data directory"},
        {"MissingPreset",
         {"settings", "import", (scratch / "none.toml").string()},
         2,
         "the preset file " + (scratch / "none.toml").string() + " does not exist"},
        {"NoPreset",
         {"settings", "import", existing.string()},
         2,
         existing.string() + ": line 1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(existing, "not = [a preset\n");
        const std::string settingsBefore = ReadFile(data / "varevor.dat");

        const CliResult result = Run(c.args);

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(Contains(result.err, "Error: " + c.error)) << result.err;
        EXPECT_EQ(ReadFile(existing), "not = [a preset\n");
        EXPECT_TRUE(fs::is_directory(folderEntry));
        EXPECT_EQ(ReadFile(data / "varevor.dat"), settingsBefore);
        EXPECT_FALSE(fs::exists(data / "varevor.toml"));
    }

    // With --force a file of its own replaces the one there. The sample's
    // text table both includes and excludes a row, which no preset may: the
    // file is written as the settings are, with a warning that says why it
    // will be refused.
    const CliResult forced = Run({"settings", "export", "--force", existing.string()});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(Contains(forced.err,
                         "Warning: the stored tables break a rule every preset keeps "
                         "(You cannot both include and exclude an item."))
        << forced.err;
    varevor::Preset preset;
    std::string error;
    EXPECT_FALSE(varevor::LoadPresetFile(existing, preset, error));
    EXPECT_TRUE(Contains(error, "You cannot both include and exclude an item")) << error;

    // A varevor.dat that is there but cannot be read is never written over.
    fs::remove(data / "varevor.dat");
    fs::create_directories(data / "varevor.dat");
    const CliResult overUnreadable = Run({"settings", "import", "goodtools"});
    EXPECT_EQ(overUnreadable.exitCode, 1) << overUnreadable.err;
    EXPECT_TRUE(Contains(overUnreadable.err, "it is left as it is and nothing was imported"))
        << overUnreadable.err;
    EXPECT_TRUE(fs::is_directory(data / "varevor.dat"));
    EXPECT_FALSE(fs::exists(data / "varevor.toml"));
}

}  // namespace
}  // namespace varevor_test

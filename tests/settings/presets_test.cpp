// SPDX-License-Identifier: GPL-3.0-or-later
// Presets: the shipped files load and pass the options panel's rules,
// "classic" is exactly the built-in defaults, broken preset texts are
// refused with a reason, and so is what is no preset file.

#include "settings/presets.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/settings_model.h"
#include "settings/release_rules_toml.h"
#include "tests/support/fixture_files.h"

namespace {

TEST(Presets, TheShippedPresetsAreFound) {
    const std::vector<std::string> names = varevor::PresetNames();
    for (const char* name : {"classic", "goodtools", "no-intro"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        varevor::Preset preset;
        std::string error;
        EXPECT_TRUE(varevor::LoadPreset(name, preset, error)) << name << ": " << error;
        EXPECT_EQ(preset.name, name);
        EXPECT_FALSE(preset.description.empty()) << name;
        EXPECT_TRUE(preset.releases.wholeDiscReleases) << name;
    }
}

TEST(Presets, ClassicIsTheBuiltInDefaults) {
    const varevor::SelectionSettings defaults = varevor::DefaultSelectionSettings();

    varevor::Preset classic;
    std::string error;
    ASSERT_TRUE(varevor::LoadPreset("classic", classic, error)) << error;
    varevor::SelectionSettings settings;
    settings.wildCardFlag = 1;  // a preset sets every switch it covers
    varevor::ApplyPreset(classic, settings);

    EXPECT_EQ(
        std::memcmp(&settings.optionStruct, &defaults.optionStruct, sizeof defaults.optionStruct),
        0);
    EXPECT_EQ(std::memcmp(&settings.textOptionStruct, &defaults.textOptionStruct,
                          sizeof defaults.textOptionStruct),
              0);
    EXPECT_EQ(settings.wildCardFlag, 0);
    EXPECT_EQ(settings.releaseRules, defaults.releaseRules);
}

// The naming conventions' presets compare names as text; classic keeps the
// byte rules.
TEST(Presets, NamingPresetsCompareNamesAsText) {
    for (const auto& [name, asText] : {std::pair<const char*, bool>{"goodtools", true},
                                       {"no-intro", true},
                                       {"classic", false}}) {
        varevor::Preset preset;
        std::string error;
        ASSERT_TRUE(varevor::LoadPreset(name, preset, error)) << error;
        EXPECT_EQ(preset.releases.namesAsText, asText) << name;
        varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
        settings.releaseRules.namesAsText = !asText;
        varevor::ApplyPreset(preset, settings);
        EXPECT_EQ(settings.releaseRules.namesAsText, asText) << name;
    }
}

// Merged archives and one container per dump come with the naming
// conventions whose sets are kept that way; classic keeps today's scan.
TEST(Presets, GoodToolsAndNoIntroTakeMergedArchivesAndOneContainer) {
    const struct {
        const char* name;
        varevor::ArchiveOptions archives;
    } cases[] = {
        {"classic", {}},
        {"goodtools", {varevor::ArchiveMode::Merged, {"zip", "7z", ""}}},
        {"no-intro", {varevor::ArchiveMode::Merged, {"zip", "7z", ""}}},
    };
    for (const auto& c : cases) {
        varevor::Preset preset;
        preset.archives = {varevor::ArchiveMode::Merged, {"rar"}};
        std::string error;
        ASSERT_TRUE(varevor::LoadPreset(c.name, preset, error)) << error;
        EXPECT_EQ(preset.archives, c.archives) << c.name;
    }
}

TEST(Presets, NamingPresetsChooseTheirCloneListsAndClassicNone) {
    using Mode = varevor::CloneListSetting::Mode;
    const struct {
        const char* name;
        Mode mode;
    } cases[] = {{"classic", Mode::None}, {"goodtools", Mode::Auto}, {"no-intro", Mode::Auto}};
    for (const auto& c : cases) {
        varevor::Preset preset;
        preset.groups.mode = Mode::Named;
        std::string error;
        ASSERT_TRUE(varevor::LoadPreset(c.name, preset, error)) << error;
        EXPECT_EQ(preset.groups.mode, c.mode) << c.name;
    }
}

// The naming conventions' presets add art points to the total, so that a
// picture cannot lift a worse dump over a better one; classic keeps art
// first, and a preset that does not say leaves the choice as it was.
TEST(Presets, NamingPresetsAddArtPointsToTheTotal) {
    const struct {
        const char* name;  // nullptr: a preset text without art_in_total
        int32_t before;
        int32_t after;
    } cases[] = {{"goodtools", 0, 1},
                 {"no-intro", 0, 1},
                 {"classic", 1, 0},
                 {nullptr, 1, 1},
                 {nullptr, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "without art_in_total");
        varevor::Preset preset;
        std::string error;
        ASSERT_TRUE(c.name != nullptr
                        ? varevor::LoadPreset(c.name, preset, error)
                        : varevor::ParsePreset("extensions = [\"zip\"]\n", preset, error))
            << error;
        varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
        settings.artOptionStruct.artInTotal = c.before;
        varevor::ApplyPreset(preset, settings);
        EXPECT_EQ(settings.artOptionStruct.artInTotal, c.after);
    }
    varevor::Preset preset;
    std::string error;
    EXPECT_FALSE(varevor::ParsePreset("extensions = [\"zip\"]\nart_in_total = 1\n", preset, error));
    EXPECT_NE(error.find("art_in_total"), std::string::npos) << error;
}

TEST(Presets, BrokenPresetsAreRefusedWithAReason) {
    const struct {
        const char* text;
        const char* reason;  // part of the error
    } cases[] = {
        {"region = [ { code = \"U\" ", "line 1"},
        {"sum_points = 1\n", "sum_points"},
        {"region = [{ code = \"U\", points = 1 }, { code = \"U\", points = 2 }]\n", "region"},
        {"option = [{ code = \"!\", points = 9999999 }]\n", "out of range"},
        {"extensions = [\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\"]\n",
         "extensions"},
        {"region = [{ code = 5 }]\n", "region row 1"},
        {"[releases]\ngame_tags = \"C\"\n", "game_tags"},
        {"extensions = [\"zip\"]\n[releases]\nnames_as_text = \"yes\"\n", "names_as_text"},
        {"", "the preset is empty"},
        {" \n\t\n", "the preset is empty"},
        {"description = \"nothing\"\nsum_points = true\n", "names no extensions"},
        {"extensions = []\n", "names no extensions"},
        {"extensions = [\"7z\"]\n[scan]\narchives = \"split\"\n", "scan.archives"},
        {"extensions = [\"7z\"]\n[scan]\ncontainers = [\"7z\", \"pce\"]\n", "scan.containers"},
        {"extensions = [\"7z\"]\nscan = true\n", "scan must be a table"},
        {"extensions = [\"7z\"]\n[groups]\nclone_list = true\n", "groups.clone_list"},
        {"extensions = [\"7z\"]\n[groups]\nsame = [[\"A\"]]\n", "groups.same entry 1"},
        {"extensions = [\"7z\"]\ngroups = 1\n", "groups must be a table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        varevor::Preset preset;
        preset.description = "untouched";
        std::string error;
        EXPECT_FALSE(varevor::ParsePreset(c.text, preset, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(preset.description, "untouched");
    }
}

TEST(Presets, GameTagsBeyondTheBoundRefuseThePreset) {
    std::string tags = "\"C\"";
    for (std::size_t i = 1; i <= varevor::MAX_GAME_TAGS; ++i)
        tags += ", \"T" + std::to_string(i) + "\"";
    const std::string tooMany = "extensions = [\"zip\"]\n[releases]\ngame_tags = [" + tags + "]\n";
    const std::string tooLong = "extensions = [\"zip\"]\n[releases]\ngame_tags = [\"C\", \"" +
                                std::string(varevor::MAX_GAME_TAG_BYTES + 1, 'L') + "\"]\n";
    for (const std::string& text : {tooMany, tooLong}) {
        varevor::Preset preset;
        std::string error;
        EXPECT_FALSE(varevor::ParsePreset(text, preset, error));
        EXPECT_EQ(error.rfind("releases: game_tags ", 0), 0u) << error;
    }
}

// A preset directory in a temporary folder, with things in it that are
// named like presets but are none.
TEST(Presets, WhatIsNoPresetFileIsRefusedWithTheReason) {
    namespace fs = std::filesystem;
    const varevor_test::TempFolder folder;
    const fs::path dir = folder.path();
    const std::vector<fs::path> directories = {dir / "first", dir / "second"};
    fs::create_directories(directories[0]);
    fs::create_directories(directories[1]);
    std::ofstream(directories[1] / "usable.toml") << "extensions = [\"zip\"]\n";

    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
        bool listed;  // offered by name
    } cases[] = {
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is a named pipe", false},
        {"zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "it is a device",
         false},
        {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         "it is a directory", false},
        {"empty", [](const fs::path& p) { std::ofstream{p}; }, "the preset is empty", true},
        {"huge",
         [](const fs::path& p) {
             std::ofstream(p) << "extensions = [\"zip\"]\n# " << std::string(1024 * 1024, 'x');
         },
         "it is larger than 1 MiB", true},
        // The first directory that holds the name decides.
        {"usable", [](const fs::path& p) { fs::create_directories(p); }, "it is a directory", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = directories[0] / (std::string(c.name) + ".toml");
        c.make(path);
        varevor::Preset preset;
        std::string error;
        EXPECT_FALSE(varevor::LoadPresetFrom(directories, c.name, preset, error));
        EXPECT_EQ(error, path.string() + ": " + c.reason);
        const std::vector<std::string> names = varevor::PresetNamesIn(directories);
        EXPECT_EQ(std::find(names.begin(), names.end(), c.name) != names.end(), c.listed);
    }
    fs::remove_all(directories[0] / "usable.toml");
    varevor::Preset preset;
    std::string error;
    EXPECT_TRUE(varevor::LoadPresetFrom(directories, "usable", preset, error)) << error;
}

}  // namespace

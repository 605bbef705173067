// SPDX-License-Identifier: GPL-3.0-or-later
// Presets: the shipped files load and pass the options panel's rules,
// "classic" is exactly the built-in defaults, and broken preset texts are
// refused with a reason.

#include "settings/presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/settings_model.h"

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
    varevor::ClearAllSettings();
    varevor::InitOptions();
    const varevor::OptionSettings options = varevor::optionStruct;
    const varevor::TextSettings text = varevor::textOptionStruct;
    const varevor::ReleaseRules rules = varevor::g_releaseRules;

    varevor::Preset classic;
    std::string error;
    ASSERT_TRUE(varevor::LoadPreset("classic", classic, error)) << error;
    varevor::ClearAllSettings();
    varevor::g_wildCardFlag = 1;  // a preset sets every switch it covers
    varevor::ApplyPreset(classic);

    EXPECT_EQ(std::memcmp(&varevor::optionStruct, &options, sizeof options), 0);
    EXPECT_EQ(std::memcmp(&varevor::textOptionStruct, &text, sizeof text), 0);
    EXPECT_EQ(varevor::g_wildCardFlag, 0);
    EXPECT_EQ(varevor::g_releaseRules, rules);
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

}  // namespace

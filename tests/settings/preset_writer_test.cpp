// SPDX-License-Identifier: GPL-3.0-or-later
// The preset writer: every table a preset can hold reads back from the
// written text as the same bytes.

#include "settings/preset_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/text_field.h"
#include "settings/presets.h"

namespace varevor {
namespace {

Preset Installed(const std::string& name) {
    Preset preset;
    std::string error;
    EXPECT_TRUE(LoadPreset(name, preset, error)) << error;
    return preset;
}

// Rows and texts the installed presets do not have: a blank row between
// rows in use, a last row that only excludes (no points, not included), texts TOML must quote, a
// default row off, and switches the other way round.
TEST(PresetWriter, WrittenTablesReadBackAsTheSameBytes) {
    const struct {
        const char* what;
        std::function<void(OptionsPanelValues&)> change;
    } cases[] = {
        {"AsInstalled", [](OptionsPanelValues&) {}},
        {"BlankRowBetweenRows",
         [](OptionsPanelValues& v) {
             OptionSettings& o = v.options;
             // As a preset's reader leaves a row it does not name.
             std::memset(o.regionCode[1], 0, sizeof o.regionCode[1]);
             o.regionInclude[1] = 0;
             o.regionExclude[1] = 0;
             o.regionPoints[1] = 0;
         }},
        {"LastRowOnlyExcludes",
         [](OptionsPanelValues& v) {
             v.options.optionExclude[CODE_ROWS - 1] = 1;
             v.options.optionInclude[CODE_ROWS - 1] = 0;
             SetFieldText(v.options.optionCode[CODE_ROWS - 1], "zz");
             v.options.optionPoints[CODE_ROWS - 1] = 0;
         }},
        {"TextsToQuote",
         [](OptionsPanelValues& v) {
             SetFieldText(v.text.textTag[0], "a \"b\" \\ c 'd' \xC3\xA9");
             v.text.textInclude[0] = 1;
             v.text.textPoints[0] = -999999;
         }},
        {"DefaultRowOff",
         [](OptionsPanelValues& v) {
             v.options.regionInclude[DEFAULT_ROW] = 0;
             v.options.regionExclude[DEFAULT_ROW] = 1;
             v.options.optionPoints[DEFAULT_ROW] = 7;
         }},
        {"SwitchesTurned",
         [](OptionsPanelValues& v) {
             v.options.sumPoints = !v.options.sumPoints;
             v.wildCardFlag = !v.wildCardFlag;
             v.wildCardFlag2 = !v.wildCardFlag2;
             v.wildCardFlag3 = !v.wildCardFlag3;
             v.text.caseSensitive = !v.text.caseSensitive;
         }},
    };
    for (const char* name : {"classic", "goodtools", "no-intro"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.what);
            Preset preset = Installed(name);
            c.change(preset.values);
            const std::string text = PresetText(preset);

            Preset read;
            std::string error;
            ASSERT_TRUE(ParsePreset(text, read, error)) << error << "\n" << text;

            EXPECT_EQ(std::memcmp(&read.values.options, &preset.values.options,
                                  sizeof preset.values.options),
                      0)
                << text;
            EXPECT_EQ(
                std::memcmp(&read.values.text, &preset.values.text, sizeof preset.values.text), 0)
                << text;
            EXPECT_EQ(read.values.wildCardFlag, preset.values.wildCardFlag);
            EXPECT_EQ(read.values.wildCardFlag2, preset.values.wildCardFlag2);
            EXPECT_EQ(read.values.wildCardFlag3, preset.values.wildCardFlag3);
            EXPECT_TRUE(read.releases == preset.releases);
            EXPECT_TRUE(read.archives == preset.archives);
            EXPECT_EQ(read.groups.mode, preset.groups.mode);
            EXPECT_EQ(read.groups.value, preset.groups.value);
        }
    }
}

}  // namespace
}  // namespace varevor

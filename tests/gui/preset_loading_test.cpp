// SPDX-License-Identifier: GPL-3.0-or-later
// The options panel's presets and release switches: a preset loads into the
// panel and is kept by Accept or dropped by Cancel; the release switches
// are stored in "varevor.toml" when the program closes.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "engine/release_rules.h"
#include "engine/settings_model.h"
#include "settings/presets.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

class PresetLoadingTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        StartWindow();
        messages.clear();
    }

    void WithOptions(std::function<void(QDialog&)> body) {
        WithDialog("optionsButton", "OptionsDialog", std::move(body));
    }

    static void LoadInto(QDialog& dialog, const QString& name) {
        auto* combo = Find<QComboBox>(dialog, "presetCombo");
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->setCurrentIndex(index);
        Click(Find<QPushButton>(dialog, "loadPresetButton"));
    }
};

TEST_F(PresetLoadingTest, EachPresetLoadsIntoThePanelAndAcceptStoresIt) {
    for (const char* name : {"goodtools", "no-intro", "classic"}) {
        SCOPED_TRACE(name);
        varevor::Preset preset;
        std::string error;
        ASSERT_TRUE(varevor::LoadPreset(name, preset, error)) << error;

        WithOptions([&](QDialog& dialog) {
            LoadInto(dialog, name);
            // The panel shows the preset before anything is stored.
            EXPECT_EQ(Find<QLineEdit>(dialog, "cell_4_0")->text(),
                      QString::fromUtf8(preset.values.options.regionCode[0]));
            EXPECT_EQ(Find<QCheckBox>(dialog, "keepGamesApartCheck")->isChecked(),
                      preset.releases.keepGamesApart);
            Click(Find<QPushButton>(dialog, "acceptButton"));
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(std::memcmp(&varevor::optionStruct, &preset.values.options,
                              sizeof varevor::optionStruct),
                  0);
        EXPECT_EQ(std::memcmp(&varevor::textOptionStruct, &preset.values.text,
                              sizeof varevor::textOptionStruct),
                  0);
        EXPECT_EQ(varevor::g_wildCardFlag, preset.values.wildCardFlag);
        EXPECT_EQ(varevor::g_wildCardFlag2, preset.values.wildCardFlag2);
        EXPECT_EQ(varevor::g_releaseRules, preset.releases);
    }
}

TEST_F(PresetLoadingTest, CancelAfterLoadingKeepsTheStoredSettings) {
    const std::string before = StoredOptionsImage();
    const varevor::ReleaseRules rulesBefore = varevor::g_releaseRules;
    WithOptions([&](QDialog& dialog) {
        LoadInto(dialog, "no-intro");
        EXPECT_EQ(Find<QLineEdit>(dialog, "cell_4_0")->text(), "*USA*");
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
    EXPECT_EQ(StoredOptionsImage(), before);
    EXPECT_EQ(varevor::g_releaseRules, rulesBefore);
}

TEST_F(PresetLoadingTest, ReleaseSwitchesAreKeptInTheSidecarAcrossARestart) {
    EXPECT_TRUE(varevor::g_releaseRules.wholeDiscReleases) << "on without a sidecar file";
    WithOptions([](QDialog& dialog) {
        LoadInto(dialog, "goodtools");
        Click(Find<QCheckBox>(dialog, "wholeDiscCheck"));
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    Click(MainChild<QPushButton>("exitButton"));
    EXPECT_TRUE(fs::exists(data / "varevor.toml"));

    Restart();
    EXPECT_FALSE(varevor::g_releaseRules.wholeDiscReleases);
    EXPECT_TRUE(varevor::g_releaseRules.keepGamesApart);
    EXPECT_EQ(varevor::g_releaseRules.gameTags.size(), 7u);
    WithOptions([](QDialog& dialog) {
        EXPECT_FALSE(Find<QCheckBox>(dialog, "wholeDiscCheck")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "preferPlainCheck")->isChecked());
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
}

}  // namespace
}  // namespace varevor_gui_test

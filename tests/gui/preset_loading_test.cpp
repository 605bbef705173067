// SPDX-License-Identifier: GPL-3.0-or-later
// The options panel's presets and release switches: a preset loads into the
// panel and is kept by Accept (with its way of taking archives) or dropped
// by Cancel; the release switches and the preset the settings came from are
// stored in "varevor.toml" when the program closes.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <string>
#include <vector>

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

    // The release rules the window runs by and saves.
    varevor::ReleaseRules& Rules() { return settings().selection.releaseRules; }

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
        const varevor::SelectionSettings& stored = settings().selection;
        EXPECT_EQ(
            std::memcmp(&stored.optionStruct, &preset.values.options, sizeof stored.optionStruct),
            0);
        EXPECT_EQ(std::memcmp(&stored.textOptionStruct, &preset.values.text,
                              sizeof stored.textOptionStruct),
                  0);
        EXPECT_EQ(stored.wildCardFlag, preset.values.wildCardFlag);
        EXPECT_EQ(stored.wildCardFlag2, preset.values.wildCardFlag2);
        EXPECT_EQ(stored.releaseRules, preset.releases);
    }
}

TEST_F(PresetLoadingTest, CancelAfterLoadingKeepsTheStoredSettings) {
    const varevor::StoredSettings before = settings();
    WithOptions([&](QDialog& dialog) {
        LoadInto(dialog, "no-intro");
        EXPECT_EQ(Find<QLineEdit>(dialog, "cell_4_0")->text(), "*USA*");
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
    EXPECT_TRUE(SameSettings(settings(), before));
    EXPECT_EQ(Rules(), before.selection.releaseRules);
}

TEST_F(PresetLoadingTest, ReleaseSwitchesAreKeptInTheSidecarAcrossARestart) {
    EXPECT_TRUE(Rules().wholeDiscReleases) << "on without a sidecar file";
    WithOptions([](QDialog& dialog) {
        LoadInto(dialog, "goodtools");
        Click(Find<QCheckBox>(dialog, "wholeDiscCheck"));
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    Click(MainChild<QPushButton>("exitButton"));
    EXPECT_TRUE(fs::exists(data / "varevor.toml"));

    Restart();
    EXPECT_FALSE(Rules().wholeDiscReleases);
    EXPECT_TRUE(Rules().keepGamesApart);
    EXPECT_EQ(Rules().gameTags.size(), 7u);
    WithOptions([](QDialog& dialog) {
        EXPECT_FALSE(Find<QCheckBox>(dialog, "wholeDiscCheck")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "preferPlainCheck")->isChecked());
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
}

// The switch for names compared as text shows what a preset says, and a
// click on it is what Accept stores and a restart reads back.
TEST_F(PresetLoadingTest, NamesAsTextSwitchFollowsThePresetAndTheUser) {
    EXPECT_FALSE(Rules().namesAsText) << "bytes without a sidecar file";
    WithOptions([](QDialog& dialog) {
        auto* check = Find<QCheckBox>(dialog, "namesAsTextCheck");
        EXPECT_FALSE(check->isChecked());
        LoadInto(dialog, "no-intro");
        EXPECT_TRUE(check->isChecked());
        LoadInto(dialog, "classic");
        EXPECT_FALSE(check->isChecked());
        Click(check);
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    EXPECT_TRUE(Rules().namesAsText);
    Click(MainChild<QPushButton>("exitButton"));

    Restart();
    EXPECT_TRUE(Rules().namesAsText);
    WithOptions([](QDialog& dialog) {
        EXPECT_TRUE(Find<QCheckBox>(dialog, "namesAsTextCheck")->isChecked());
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
}

// The panel says which preset its tables came from and marks them changed
// once edited; the combo box shows that preset when the panel opens, also
// after a restart, and Restore Defaults names the default preset.
TEST_F(PresetLoadingTest, PanelSaysWhichPresetItsSettingsCameFrom) {
    const auto shown = [](QDialog& dialog) {
        return std::make_pair(Find<QComboBox>(dialog, "presetCombo")->currentText(),
                              Find<QLabel>(dialog, "presetOriginLabel")->text());
    };
    using Shown = std::pair<QString, QString>;
    WithOptions([&](QDialog& dialog) {
        // Settings from before presets were kept: the defaults are "classic".
        EXPECT_EQ(shown(dialog), Shown("classic", "Preset: classic"));
        LoadInto(dialog, "goodtools");
        EXPECT_EQ(shown(dialog), Shown("goodtools", "Preset: goodtools"));
        QLineEdit* code = Find<QLineEdit>(dialog, "cell_4_0");
        const QString before = code->text();
        Retype(code, "XYZ");
        EXPECT_EQ(shown(dialog), Shown("goodtools", "Preset: goodtools, changed"));
        Retype(code, before);  // an edit undone is no change
        EXPECT_EQ(shown(dialog).second, "Preset: goodtools");
        Click(Find<QCheckBox>(dialog, "preferPlainCheck"));
        EXPECT_EQ(shown(dialog).second, "Preset: goodtools, changed");
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    const varevor::StoredSettings accepted = settings();
    WithOptions([&](QDialog& dialog) {
        EXPECT_EQ(shown(dialog), Shown("goodtools", "Preset: goodtools, changed"));
        Click(Find<QPushButton>(dialog, "restoreDefaultsButton"));
        EXPECT_EQ(shown(dialog), Shown("classic", "Preset: classic"));
        Click(Find<QPushButton>(dialog, "exitButton"));  // Cancel keeps what was accepted
    });
    EXPECT_TRUE(SameSettings(settings(), accepted));
    Click(MainChild<QPushButton>("exitButton"));
    const std::string sidecar = ReadFile(data / "varevor.toml");
    EXPECT_NE(sidecar.find("[preset]\nchanged = true\nname = 'goodtools'"), std::string::npos)
        << sidecar;

    Restart();
    WithOptions([&](QDialog& dialog) {
        EXPECT_EQ(shown(dialog), Shown("goodtools", "Preset: goodtools, changed"));
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
}

// Restore Defaults only fills the panel: after Cancel the release rules
// the user had (a preset's switches and game-splitting tags) are still the
// ones the program runs by and saves to "varevor.toml" at its exit.
TEST_F(PresetLoadingTest, RestoreDefaultsThenCancelKeepsTheReleaseRules) {
    varevor::Preset goodtools;
    std::string error;
    ASSERT_TRUE(varevor::LoadPreset("goodtools", goodtools, error)) << error;
    ASSERT_NE(goodtools.releases, varevor::ReleaseRules{});
    WithOptions([](QDialog& dialog) {
        LoadInto(dialog, "goodtools");
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    ASSERT_EQ(Rules(), goodtools.releases);
    const varevor::StoredSettings accepted = settings();

    WithOptions([](QDialog& dialog) {
        Click(Find<QPushButton>(dialog, "restoreDefaultsButton"));
        // The panel shows the default switches...
        EXPECT_TRUE(Find<QCheckBox>(dialog, "wholeDiscCheck")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(dialog, "keepGamesApartCheck")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(dialog, "preferPlainCheck")->isChecked());
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
    // ...but Cancel stores none of it: the settings are as accepted, release
    // rules included.
    EXPECT_EQ(Rules(), goodtools.releases);
    EXPECT_TRUE(SameSettings(settings(), accepted));

    Click(MainChild<QPushButton>("exitButton"));
    const std::string sidecar = ReadFile(data / "varevor.toml");
    EXPECT_NE(sidecar.find("keep_games_apart = true"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("'S', 'C', '32X'"), std::string::npos) << sidecar;
    Restart();
    EXPECT_EQ(Rules(), goodtools.releases);
}

// The main window's archive choice follows a preset that the panel loads,
// once Accept keeps it, container order included: goodtools and no-intro
// open merged archives, classic and Restore Defaults take them whole.
// Cancel leaves the choice as it was, as it leaves the release rules, and
// an Accept with no preset loaded keeps the user's own choice.
TEST_F(PresetLoadingTest, ArchiveChoiceFollowsAnAcceptedPreset) {
    const auto archivesOf = [](const char* name) {
        varevor::Preset preset;
        std::string error;
        EXPECT_TRUE(varevor::LoadPreset(name, preset, error)) << error;
        return preset.archives;
    };
    const varevor::ArchiveOptions goodtools = archivesOf("goodtools");
    const varevor::ArchiveOptions noIntro = archivesOf("no-intro");
    const varevor::ArchiveOptions classic = archivesOf("classic");
    ASSERT_EQ(goodtools.mode, varevor::ArchiveMode::Merged);
    ASSERT_FALSE(noIntro.containers.empty());
    ASSERT_EQ(classic, varevor::ArchiveOptions{});
    const varevor::ArchiveOptions wholeNoIntro{varevor::ArchiveMode::Whole, noIntro.containers};

    auto* merged = MainChild<QCheckBox>("mergedArchivesCheck");
    auto* repack = MainChild<QCheckBox>("repackMembersCheck");
    const struct {
        const char* step;
        bool clickBoxFirst;
        std::vector<std::string> loads;  // presets loaded in turn; "" is Restore Defaults
        bool accept;
        varevor::ArchiveOptions expected;
    } steps[] = {
        {"goodtools, cancelled", false, {"goodtools"}, false, classic},
        {"goodtools, accepted", false, {"goodtools"}, true, goodtools},
        {"defaults, cancelled", false, {""}, false, goodtools},
        {"defaults, accepted", false, {""}, true, classic},
        {"no-intro after classic", false, {"classic", "no-intro"}, true, noIntro},
        {"the user's own choice", true, {}, true, wholeNoIntro},
        {"classic", false, {"classic"}, true, classic},
        {"goodtools", false, {"goodtools"}, true, goodtools},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.clickBoxFirst) Click(merged);
        const bool before = merged->isChecked();
        WithOptions([&](QDialog& dialog) {
            for (const std::string& name : step.loads) {
                if (name.empty()) {
                    Click(Find<QPushButton>(dialog, "restoreDefaultsButton"));
                } else {
                    LoadInto(dialog, QString::fromStdString(name));
                }
            }
            // The window's choice changes only once the panel is accepted.
            EXPECT_EQ(merged->isChecked(), before);
            Click(Find<QPushButton>(dialog, step.accept ? "acceptButton" : "exitButton"));
        });
        const bool on = step.expected.mode == varevor::ArchiveMode::Merged;
        EXPECT_EQ(window->lastRun().scan.archives, step.expected);
        EXPECT_EQ(merged->isChecked(), on);
        EXPECT_EQ(repack->isEnabled(), on);
    }
    EXPECT_TRUE(messages.empty());

    Click(MainChild<QPushButton>("exitButton"));
    Restart();
    EXPECT_TRUE(MainChild<QCheckBox>("mergedArchivesCheck")->isChecked());
    EXPECT_EQ(window->lastRun().scan.archives, goodtools);
}

}  // namespace
}  // namespace varevor_gui_test

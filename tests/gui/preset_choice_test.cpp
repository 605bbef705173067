// SPDX-License-Identifier: GPL-3.0-or-later
// Presets that a user finds: a source whose names follow a convention that
// the active preset does not fit brings an offer of the preset that does;
// the main window shows the active preset and loads another; the options
// panel's chooser loads what it is set to.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/settings_model.h"
#include "settings/presets.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/name_lists.h"

namespace varevor_gui_test {
namespace {

const QString kNoIntroOffer = "The names look like No-Intro names: use the no-intro preset?";
const QString kGoodToolsOffer = "The names look like GoodTools names: use the goodtools preset?";

varevor::Preset LoadedPreset(const char* name) {
    varevor::Preset preset;
    std::string error;
    EXPECT_TRUE(varevor::LoadPreset(name, preset, error)) << error;
    return preset;
}

// Whether the settings hold the preset's tables, switches, release rules
// and art choice.
::testing::AssertionResult HoldsPreset(const varevor::SelectionSettings& settings,
                                       const char* name) {
    const varevor::Preset preset = LoadedPreset(name);
    if (std::memcmp(&settings.optionStruct, &preset.values.options, sizeof settings.optionStruct) !=
        0) {
        return ::testing::AssertionFailure() << "the tables are not " << name << "'s";
    }
    if (!(settings.releaseRules == preset.releases)) {
        return ::testing::AssertionFailure() << "the release rules are not " << name << "'s";
    }
    if (preset.artInTotal && settings.artOptionStruct.artInTotal != (*preset.artInTotal ? 1 : 0)) {
        return ::testing::AssertionFailure() << "the art choice is not " << name << "'s";
    }
    return ::testing::AssertionSuccess();
}

// Chooses an entry the way a user does with the keyboard: each arrow key
// moves to the next entry and loads it.
void ChooseByKeys(QComboBox* combo, const QString& text) {
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    // As many presses as the entry is away: an entry refused on the way
    // (a No to the question) stays refused.
    const int from = combo->currentIndex();
    for (int step = 0; step < std::abs(target - from); ++step) {
        QTest::keyClick(combo, from < target ? Qt::Key_Down : Qt::Key_Up);
    }
}

class PresetChoiceTest : public GuiTest {
protected:
    // A source folder of the first names of a list, each a zip.
    QString SourceOf(const std::string& list, const std::string& name) {
        const fs::path source = folder.Make(name);
        std::vector<std::string> names = varevor_test::NameList(list);
        names.resize(60);
        for (const std::string& rom : names) WriteFile(source / (rom + ".zip"), rom);
        return QString::fromStdString(source.string());
    }

    void BrowseSource(const QString& source) {
        directoryAnswer = source;
        Click(MainChild<QPushButton>("browseSourceButton"));
    }

    QComboBox* presetBox() { return MainChild<QComboBox>("presetChoiceCombo"); }
};

TEST_F(PresetChoiceTest, AFirstStartOverNoIntroNamesOffersTheNoIntroPreset) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        fs::remove_all(data);
        data = folder.Make("data");
        StartWindow();
        ASSERT_FALSE(fs::exists(data / "varevor.dat"));
        const varevor::StoredSettings before = settings();
        EXPECT_EQ(presetBox()->currentText(), "classic");
        confirms.clear();
        confirmAnswer = yes;

        BrowseSource(SourceOf("no-intro-nintendo-snes.txt.gz", "snes"));

        EXPECT_EQ(confirms, (std::vector<Popup>{{"Preset", kNoIntroOffer}}));
        if (yes) {
            EXPECT_TRUE(HoldsPreset(settings().selection, "no-intro"));
            EXPECT_EQ(presetBox()->currentText(), "no-intro");
            EXPECT_TRUE(MainChild<QCheckBox>("mergedArchivesCheck")->isChecked());
        } else {
            EXPECT_TRUE(SameSettings(settings(), before));
            EXPECT_EQ(presetBox()->currentText(), "classic");
        }
        // The same folder again is not asked about twice.
        QTest::keyClick(MainChild<QLineEdit>("sourceDirEdit"), Qt::Key_Return);
        EXPECT_EQ(confirms.size(), 1u);
    }
}

TEST_F(PresetChoiceTest, OnlySourcesTheActivePresetDoesNotFitBringAnOffer) {
    StartWindow();
    confirmAnswer = true;
    const QString snes = SourceOf("no-intro-nintendo-snes.txt.gz", "snes");
    const QString gear = SourceOf("goodtools-sega-game-gear.txt.gz", "gear");
    const fs::path mixed = folder.Make("mixed");
    for (const char* name : {"A (USA).zip", "B (U) [!].zip", "C.zip", "D (J).zip", "E (Japan).zip"})
        WriteFile(mixed / name, name);
    const struct {
        QString source;
        std::vector<Popup> offers;
        const char* presetAfter;
    } steps[] = {
        {snes, {{"Preset", kNoIntroOffer}}, "no-intro"},
        {QString::fromStdString(mixed.string()), {}, "no-intro"},
        {gear, {{"Preset", kGoodToolsOffer}}, "goodtools"},
        {snes, {{"Preset", kNoIntroOffer}}, "no-intro"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.source.toStdString());
        confirms.clear();
        BrowseSource(step.source);
        EXPECT_EQ(confirms, step.offers);
        EXPECT_EQ(presetBox()->currentText(), step.presetAfter);
    }
    // A folder whose names the active preset fits is no reason to ask.
    confirms.clear();
    Retype(MainChild<QLineEdit>("sourceDirEdit"), SourceOf("no-intro-nintendo-nes.txt.gz", "nes"));
    QTest::keyClick(MainChild<QLineEdit>("sourceDirEdit"), Qt::Key_Return);
    EXPECT_TRUE(confirms.empty());
}

// A tree of one folder per system holds no names of its own: with Include
// subfolders the names below count, as the run will sort them.
TEST_F(PresetChoiceTest, WithIncludeSubfoldersTheNamesBelowCount) {
    StartWindow();
    const QString tree = QString::fromStdString(folder.Make("tree").string());
    const QString snes = SourceOf("no-intro-nintendo-snes.txt.gz", "tree/snes");
    ASSERT_TRUE(snes.startsWith(tree));
    BrowseSource(tree);
    EXPECT_TRUE(confirms.empty());
    Click(MainChild<QCheckBox>("includeSubfoldersCheck"));
    Retype(MainChild<QLineEdit>("sourceDirEdit"), QString());
    BrowseSource(tree);
    EXPECT_EQ(confirms, (std::vector<Popup>{{"Preset", kNoIntroOffer}}));
}

TEST_F(PresetChoiceTest, TheMainWindowShowsAndChangesTheActivePreset) {
    StartWindow();
    EXPECT_EQ(presetBox()->currentText(), "classic");
    ChooseByKeys(presetBox(), "goodtools");
    EXPECT_TRUE(HoldsPreset(settings().selection, "goodtools"));
    EXPECT_EQ(settings().selection.artOptionStruct.artInTotal, 1);
    EXPECT_TRUE(MainChild<QCheckBox>("mergedArchivesCheck")->isChecked());
    EXPECT_TRUE(confirms.empty());

    // An edit in the options panel shows as a change of the preset.
    WithDialog("optionsButton", "OptionsDialog", [](QDialog& dialog) {
        Retype(Find<QLineEdit>(dialog, "cell_4_0"), "XYZ");
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    EXPECT_EQ(presetBox()->currentText(), "goodtools, changed");

    // Loading another over the edits asks first; No keeps them.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        confirms.clear();
        confirmAnswer = yes;
        ChooseByKeys(presetBox(), "no-intro");
        ASSERT_EQ(confirms.size(), 1u);
        EXPECT_EQ(confirms[0].text,
                  "The scoring settings were changed since the preset goodtools was loaded. Load "
                  "the preset no-intro in their place?");
        EXPECT_EQ(presetBox()->currentText(), yes ? "no-intro" : "goodtools, changed");
        EXPECT_EQ(QString::fromUtf8(settings().selection.optionStruct.regionCode[0]),
                  yes ? "*USA*" : "XYZ");
    }
    // Kept for the next start, where the options panel says the same.
    Click(MainChild<QPushButton>("exitButton"));
    Restart();
    EXPECT_EQ(presetBox()->currentText(), "no-intro");
    WithDialog("optionsButton", "OptionsDialog", [](QDialog& dialog) {
        EXPECT_EQ(Find<QLabel>(dialog, "presetOriginLabel")->text(), "Preset: no-intro");
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
}

TEST_F(PresetChoiceTest, ChoosingInTheOptionsPanelLoadsThePreset) {
    StartWindow();
    WithDialog("optionsButton", "OptionsDialog", [](QDialog& dialog) {
        auto* combo = Find<QComboBox>(dialog, "presetCombo");
        auto* label = Find<QLabel>(dialog, "presetOriginLabel");
        EXPECT_EQ(label->text(), "Preset: classic");
        for (const char* name : {"no-intro", "goodtools", "classic", "no-intro"}) {
            SCOPED_TRACE(name);
            ChooseByKeys(combo, name);
            // The chooser and the label name the same preset, and the
            // panel holds it.
            EXPECT_EQ(label->text(), QStringLiteral("Preset: %1").arg(name));
            EXPECT_EQ(Find<QLineEdit>(dialog, "cell_4_0")->text(),
                      QString::fromUtf8(LoadedPreset(name).values.options.regionCode[0]));
        }
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    EXPECT_TRUE(HoldsPreset(settings().selection, "no-intro"));
    EXPECT_EQ(settings().selection.artOptionStruct.artInTotal, 1);
    EXPECT_EQ(presetBox()->currentText(), "no-intro");
}

}  // namespace
}  // namespace varevor_gui_test

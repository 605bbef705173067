// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options panel's preset chooser and release switches: a list of the
// presets with a "Load preset" button and, below it, which preset the
// panel's settings came from; and the switches for whole multi-disc
// releases, keeping different games apart, preferring the plain, latest
// release and comparing names as text. The tags that mark another game
// come with a loaded preset (or the stored settings) and are shown as a
// tooltip.

#include <string>
#include <vector>

#include "engine/release_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace varevor {

class ReleaseControls {
public:
    // The chooser goes on the dialog's button row, the switches into
    // switchArea (the scrolled part of the panel, above the buttons).
    ReleaseControls(QWidget* dialog, QWidget* switchArea);

    void Show(const ReleaseRules& rules);
    ReleaseRules Rules() const;
    std::string ChosenPreset() const;
    // Selects a preset in the chooser; none when it does not list it.
    void ChoosePreset(const std::string& name);
    QComboBox* presetCombo() const { return presetCombo_; }
    // Says which preset the settings came from ("goodtools, changed").
    void ShowOrigin(const std::string& description);
    // Lays the chooser out from the top of the panel's button row.
    void PlaceChooser(int buttonTop);
    // Lays the switches out in one row at `top` of their area.
    void PlaceSwitches(int top);
    static constexpr int SWITCH_ROW_HEIGHT = 24;

    QPushButton* loadButton() const { return loadPresetButton_; }
    // The switches, in their order on the panel.
    std::vector<QCheckBox*> switches() const;

private:
    QComboBox* presetCombo_;
    QPushButton* loadPresetButton_;
    QLabel* originLabel_;
    QCheckBox* wholeDiscCheck_;
    QCheckBox* keepGamesApartCheck_;
    QCheckBox* preferPlainCheck_;
    QCheckBox* namesAsTextCheck_;
    ReleaseRules shown_;
};

}  // namespace varevor

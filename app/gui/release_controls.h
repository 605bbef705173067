// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options panel's preset chooser and release switches: a list of the
// presets with a "Load preset" button, and the switches for whole
// multi-disc releases, keeping different games apart and preferring the
// plain, latest release. The tags that mark another game come with a
// loaded preset (or the stored settings) and are shown as a tooltip.

#include <string>

#include "engine/release_rules.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace varevor {

class ReleaseControls {
public:
    explicit ReleaseControls(QWidget* dialog);

    void Show(const ReleaseRules& rules);
    ReleaseRules Rules() const;
    std::string ChosenPreset() const;
    // Lays the controls out from the top of the panel's button row.
    void Place(int buttonTop);

    QPushButton* loadButton() const { return loadPresetButton_; }

private:
    QComboBox* presetCombo_;
    QPushButton* loadPresetButton_;
    QCheckBox* wholeDiscCheck_;
    QCheckBox* keepGamesApartCheck_;
    QCheckBox* preferPlainCheck_;
    ReleaseRules shown_;
};

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/release_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "settings/presets.h"

namespace varevor {
namespace {

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setToolTip(tip);
    return check;
}

}  // namespace

ReleaseControls::ReleaseControls(QWidget* dialog, QWidget* switchArea)
    : presetCombo_(new QComboBox(dialog)),
      loadPresetButton_(new QPushButton(QObject::tr("&Load preset"), dialog)),
      originLabel_(new QLabel(dialog)),
      wholeDiscCheck_(MakeCheck(switchArea, "wholeDiscCheck",
                                QObject::tr("&Copy every disc of a release"),
                                QObject::tr("When one disc of a multi-disc release wins, all its "
                                            "discs are copied"))),
      keepGamesApartCheck_(MakeCheck(switchArea, "keepGamesApartCheck",
                                     QObject::tr("&Keep different games apart"), QString())),
      preferPlainCheck_(MakeCheck(
          switchArea, "preferPlainCheck", QObject::tr("Prefer the pla&in, latest release"),
          QObject::tr("Of files with equal points: the later revision, then "
                      "the name with fewer tags"))),
      namesAsTextCheck_(MakeCheck(
          switchArea, "namesAsTextCheck", QObject::tr("&Names as text"),
          QObject::tr("Sort, group and match names as Unicode text: an accented letter "
                      "written as one character or as a letter and an accent, and upper "
                      "and lower case (also beyond a..z), are the same. Off: names are "
                      "bytes and only a..z ignore case. Names that are no UTF-8 are bytes "
                      "either way"))) {
    originLabel_->setObjectName(QStringLiteral("presetOriginLabel"));
    originLabel_->setToolTip(
        QObject::tr("The preset the tables and switches came from, and whether "
                    "they were changed since"));
    presetCombo_->setObjectName(QStringLiteral("presetCombo"));
    presetCombo_->setToolTip(QObject::tr(
        "Built-in settings for a naming convention: choosing one fills the panel with it"));
    for (const std::string& name : PresetNames())
        presetCombo_->addItem(QString::fromStdString(name));
    loadPresetButton_->setObjectName(QStringLiteral("loadPresetButton"));
    loadPresetButton_->setToolTip(
        QObject::tr("Fill the panel with the chosen preset again; Accept keeps it, Cancel drops "
                    "it"));
    loadPresetButton_->setEnabled(presetCombo_->count() > 0);
    loadPresetButton_->setAutoDefault(false);
}

void ReleaseControls::Show(const ReleaseRules& rules) {
    shown_ = rules;
    wholeDiscCheck_->setChecked(rules.wholeDiscReleases);
    keepGamesApartCheck_->setChecked(rules.keepGamesApart);
    preferPlainCheck_->setChecked(rules.preferPlainRelease);
    namesAsTextCheck_->setChecked(rules.namesAsText);
    QString tip = QObject::tr(
        "Untagged names are grouped up to their extension, and these tags mark another game:");
    for (const std::string& tag : rules.gameTags) tip += " " + QString::fromStdString(tag);
    if (rules.gameTags.empty()) tip += QObject::tr(" none");
    keepGamesApartCheck_->setToolTip(tip);
}

ReleaseRules ReleaseControls::Rules() const {
    ReleaseRules rules = shown_;
    rules.wholeDiscReleases = wholeDiscCheck_->isChecked();
    rules.keepGamesApart = keepGamesApartCheck_->isChecked();
    rules.preferPlainRelease = preferPlainCheck_->isChecked();
    rules.namesAsText = namesAsTextCheck_->isChecked();
    return rules;
}

std::string ReleaseControls::ChosenPreset() const {
    return presetCombo_->currentText().toStdString();
}

void ReleaseControls::ChoosePreset(const std::string& name) {
    // Settings from no listed preset select none, so that the chooser never
    // names a preset the label does not.
    presetCombo_->setCurrentIndex(presetCombo_->findText(QString::fromStdString(name)));
}

void ReleaseControls::ShowOrigin(const std::string& description) {
    originLabel_->setText(QObject::tr("Preset: %1").arg(QString::fromStdString(description)));
}

void ReleaseControls::PlaceChooser(int buttonTop) {
    presetCombo_->setGeometry(375, buttonTop + 2, 105, 26);
    loadPresetButton_->setGeometry(485, buttonTop, 105, 30);
    originLabel_->setGeometry(375, buttonTop + 34, 320, 24);
}

void ReleaseControls::PlaceSwitches(int top) {
    // Side by side, each as wide as its text: four fit the panel's width.
    int x = 10;
    for (QCheckBox* check : switches()) {
        const int width = check->sizeHint().width();
        check->setGeometry(x, top, width, SWITCH_ROW_HEIGHT);
        x += width + 12;
    }
}

std::vector<QCheckBox*> ReleaseControls::switches() const {
    return {wholeDiscCheck_, keepGamesApartCheck_, preferPlainCheck_, namesAsTextCheck_};
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options panel: extension, region, option and text tables with their
// switches. Accept validates and stores; Cancel (or Escape) stores nothing.
// The expand button shows or hides the text table and is remembered.

#include <QDialog>
#include <map>
#include <memory>

#include "settings/options_rules.h"

class QGridLayout;
class QScrollArea;

namespace Ui {
class OptionsDialog;
}

namespace varevor {

class QtUi;
class ReleaseControls;

constexpr int OPTIONS_RETRACTED_HEIGHT = 530;
constexpr int OPTIONS_EXPANDED_HEIGHT = 780;
constexpr int EXPAND_BUTTON_RETRACTED_TOP = 460;
constexpr int EXPAND_BUTTON_EXPANDED_TOP = 710;
// The buttons keep this distance from the bottom edge at any height.
constexpr int OPTIONS_BUTTON_ROW_FROM_BOTTOM = OPTIONS_RETRACTED_HEIGHT - EXPAND_BUTTON_RETRACTED_TOP;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(QtUi& ui, QWidget* parent);
    ~OptionsDialog() override;

    void PopulateOptions();
    void StoreOptions();
    OptionsPanelValues Snapshot() const;

    // The widget of a settings cell, by the id GetControlConst gives.
    QWidget* Cell(int columnCode, int row) const;

    void MiscCallback();
    void AcceptOptionsCallback();
    void ExitOptionsCallback();
    void RankOrderCallback();
    // Fills the panel with the preset chosen beside the button.
    void LoadPresetCallback();
    // Fills the panel with the built-in defaults; Accept or Cancel as usual.
    void RestoreDefaultsCallback();

protected:
    // Fits the panel again once its widgets are polished for the screen.
    void showEvent(QShowEvent* event) override;

private:
    void BuildTables();
    void ShowValues(OptionsPanelValues values);
    void SetTabOrder();
    void AddCodeRow(QGridLayout* grid, int gridRow, int row, int include, int exclude,
                    int code, int points);
    void ApplyGeometry();
    // Moves the tables and switches into a scroll area so that a screen too
    // low for the panel scrolls them while the buttons stay in view.
    void WrapTablesInScrollArea();

    QtUi& ui_;
    std::unique_ptr<Ui::OptionsDialog> form_;
    std::map<int, QWidget*> cells_;
    QScrollArea* tablesScroll_ = nullptr;
    std::unique_ptr<ReleaseControls> releaseControls_;
};

// Opens the options panel as a modal dialog.
void OptionsCallback(QtUi& ui, QWidget* parent);

}  // namespace varevor

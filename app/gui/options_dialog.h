// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options panel: extension, region, option and text tables with their
// switches, the release switches and the presets. Accept validates and
// stores; Cancel (or Escape) stores nothing. The expand button shows or
// hides the text table and is remembered. The panel says which preset its
// settings came from and whether they were changed since.

#include <QDialog>
#include <map>
#include <memory>
#include <optional>

#include "app/panels/options_rules.h"
#include "engine/archive_options.h"
#include "run/run_values.h"
#include "settings/preset_origin.h"
#include "settings/presets.h"
#include "settings/stored_settings.h"

class QGridLayout;
class QScrollArea;
class QTimer;

namespace Ui {
class OptionsDialog;
}

namespace varevor {

class QtUi;
class ReleaseControls;
class LiveResultsPane;

constexpr int OPTIONS_RETRACTED_HEIGHT = 530;
constexpr int OPTIONS_EXPANDED_HEIGHT = 780;
constexpr int EXPAND_BUTTON_RETRACTED_TOP = 460;
constexpr int EXPAND_BUTTON_EXPANDED_TOP = 710;
// The buttons keep this distance from the bottom edge at any height.
constexpr int OPTIONS_BUTTON_ROW_FROM_BOTTOM =
    OPTIONS_RETRACTED_HEIGHT - EXPAND_BUTTON_RETRACTED_TOP;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of `settings`; Accept stores into the copy (see
    // settings()).
    OptionsDialog(QtUi& ui, QWidget* parent, StoredSettings settings);
    ~OptionsDialog() override;

    // Fills the panel from its settings, which came from `origin`; the live
    // results scan the source as `scan` says (subfolders, game folders,
    // archives), as the run does.
    void PopulateOptions(const PresetOrigin& origin = {}, const ScanOptions& scan = {});
    // The panel's settings: as given, or as accepted. The expanded state is
    // kept as the panel last showed it.
    const StoredSettings& settings() const { return settings_; }
    // Where Accept leaves the preset the accepted settings came from.
    void KeepOriginIn(PresetOrigin* origin) { keptOrigin_ = origin; }
    const PresetOrigin& origin() const { return origin_; }
    // How the preset last loaded into the panel (Restore Defaults loads the
    // default one) takes archives; nothing while no preset was loaded.
    const std::optional<ArchiveOptions>& loadedArchives() const { return loadedArchives_; }
    void StoreOptions();
    OptionsPanelValues Snapshot() const;

    // The selection settings as the panel shows them now, accepted or not.
    SelectionSettings EditedSelection() const;
    LiveResultsPane* liveResults() const { return livePane_; }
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
    void AddCodeRow(QGridLayout* grid, int gridRow, int row, int include, int exclude, int code,
                    int points);
    void ApplyGeometry();
    // Whether the panel shows that preset's settings.
    bool MatchesShown(const Preset& preset) const;
    // Updates the panel's word on where its settings came from.
    void ShowOrigin();
    // Marks the settings changed once any cell or switch is edited.
    void WatchEdits();
    // Moves the tables and switches into a scroll area so that a screen too
    // low for the panel scrolls them while the buttons stay in view.
    void WrapTablesInScrollArea();
    // Shows the winners of the edited settings once the current edit (or
    // fill of every cell) is done.
    void ScheduleLiveUpdate();

    QtUi& ui_;
    std::unique_ptr<Ui::OptionsDialog> form_;
    std::map<int, QWidget*> cells_;
    QScrollArea* tablesScroll_ = nullptr;
    std::unique_ptr<ReleaseControls> releaseControls_;
    int designTablesHeight_ = 0;
    int designTextHeight_ = 0;
    PresetOrigin origin_;
    std::optional<Preset> baseline_;  // the origin's own settings, when readable
    PresetOrigin* keptOrigin_ = nullptr;
    std::optional<ArchiveOptions> loadedArchives_;
    // Whether the preset last loaded adds art points to the total; Accept
    // keeps it. Nothing while no preset (or one that does not say) was loaded.
    std::optional<bool> loadedArtInTotal_;
    StoredSettings settings_;
    LiveResultsPane* livePane_ = nullptr;
    QTimer* liveTimer_ = nullptr;
};

// Opens the options panel as a modal dialog over `settings`: Accept stores
// the panel's tables, switches and release rules there, leaves in *origin
// the preset they came from and, when a preset was loaded, in *archives how
// that preset takes archives; Cancel leaves all of them as they were. The
// panel's expanded state is kept either way.
//
// `groups` (null for none): the main window's clone-list choice, which the
// live results take as the run does, with the lists of `dataDirectory`;
// `scan` (null for none): its subfolders and game-folder choice, which they
// take too.
void OptionsCallback(QtUi& ui, QWidget* parent, StoredSettings& settings,
                     PresetOrigin* origin = nullptr, ArchiveOptions* archives = nullptr,
                     const CloneListSetting* groups = nullptr,
                     const std::filesystem::path& dataDirectory = {},
                     const ScanOptions* scan = nullptr, int fileLimit = MAX_ROM_FILES);

}  // namespace varevor

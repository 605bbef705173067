// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: source and destination directories, the point cutoff
// and the commands. Settings are read when it starts and written when it
// closes, by the Exit button or the close box alike.

#include <QMainWindow>
#include <filesystem>
#include <memory>

#include "run/run_context.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

class QLineEdit;

namespace Ui {
class MainWindow;
}

namespace varevor {

class QtUi;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(QtUi& ui, std::filesystem::path dataDirectory);
    ~MainWindow() override;

    // Installs the defaults, reads the settings file and fills the window.
    void LoadSettings();
    // Copies the directory fields into the settings and writes the file,
    // unless a file that could not be read at start stands in its place.
    bool SaveSettings();

    const RunContext& lastRun() const { return context_; }

    void BrowseSourceCallback();
    void BrowseDestinationCallback();
    void PointCutoffCallback();
    void IgnorePCCallback(bool checked);
    void TransferModeCallback(int index);
    void SkipIdenticalCallback(bool checked);
    void CompareContentsCallback(bool checked);
    void ExitCallback();
    void SortCommand();
    void CopyAllCommand();
    void AboutCallback();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A source is picked, never made: only a destination may be created.
    void BrowseInto(QLineEdit* field, const QString& title, bool mayCreate);
    SettingsContext Settings();
    // False, after an "Error" message, when a directory field is empty.
    bool DirectoriesGiven();

    QtUi& ui_;
    std::filesystem::path dataDirectory_;
    SidecarSettings sidecar_;  // varevor.toml as read at start, kept whole for the save
    std::unique_ptr<Ui::MainWindow> form_;
    RunContext context_;
    bool saved_ = false;
    SettingsFileState settingsFile_ = SettingsFileState::Missing;
};

// The program's icon, drawn from the SVG file that is also installed for the
// desktop's launcher; null when that drawing cannot be read.
QIcon MakeAppIcon();

}  // namespace varevor

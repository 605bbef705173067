// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: source and destination directories, whether subfolders
// are sorted too and merged archives opened, the point cutoff, how files
// reach the destination and the commands. Settings are read when it starts
// and written when it closes, by the Exit button or the close box alike.
// A sort or a copy-all works on a thread of its own; while it does, the
// controls that would start another run or change its inputs are dimmed.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/gui/desktop_store.h"
#include "app/gui/run_summary.h"
#include "app/gui/run_worker.h"
#include "run/run_context.h"
#include "run/run_lock.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"
#include "settings/stored_settings.h"

class QLineEdit;

namespace Ui {
class MainWindow;
}

namespace varevor {

class QtUi;
class DirectoryField;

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
    // Whether a sort or a copy-all is at work.
    bool running() const { return worker_.busy(); }
    // The settings as the window holds them: read at start, changed by the
    // panels, written at exit.
    const StoredSettings& settings() const { return settings_; }
    StoredSettings& settings() { return settings_; }

    void BrowseSourceCallback();
    void BrowseDestinationCallback();
    void PointCutoffCallback();
    void IgnorePCCallback(bool checked);
    void TransferModeCallback(int index);
    void SkipIdenticalCallback(bool checked);
    void CompareContentsCallback(bool checked);
    // Whether a sort walks every folder below the source; kept in varevor.toml.
    void IncludeSubfoldersCallback(bool checked);
    // Whether each file of a merged archive is a candidate of its own, and
    // whether such a file reaches the destination as a one-file zip; both
    // kept in varevor.toml.
    void MergedArchivesCallback(bool checked);
    void RepackMembersCallback(bool checked);
    // Which clone list a sort uses (none, auto or one list); kept in
    // varevor.toml.
    void CloneListCallback(int index);
    // Loads the preset chosen in the main window, as the options panel's
    // Load preset and Accept do.
    void PresetChoiceCallback(int index);
    void ExitCallback();
    void SortCommand();
    // A dry run that shows the results panel at once and copies nothing.
    void PreviewCommand();
    void CopyAllCommand();
    void AboutCallback();
    void OpenDestinationCallback();

    DirectoryField* sourceField() const { return sourceField_; }
    DirectoryField* destinationField() const { return destinationField_; }

protected:
    // During a run: cancels it and closes once it has stopped.
    void closeEvent(QCloseEvent* event) override;

private:
    // A source is picked, never made: only a destination may be created.
    void BrowseInto(QLineEdit* field, const QString& title, bool mayCreate);
    SettingsContext Settings();
    // False, after an "Error" message, when a directory field is empty.
    bool DirectoriesGiven();
    // False, after one "Error" message, when the directories would make
    // every file of a run fail.
    bool DirectoriesUsable();
    // Runs the sort command, as a preview or not, and says how it went.
    void RunSort(bool preview);
    // The file limit a run by the window's settings and scan choices takes.
    int FileLimit() const;
    // Worker thread: the copy-all's checks and question, then the copy;
    // false when nothing was copied (refused, a No, or a source that cannot
    // be listed).
    bool CopyAllFiles(const QString& source, const QString& destination);
    // Worker thread: holds the data directory for the run; false, after an
    // "Error" message, when another run holds it.
    bool LockForRun();
    // Starts `work` on the worker thread with the inputs dimmed; `finish`
    // runs on this thread after it, then the data directory is let go.
    void StartRun(std::function<void()> work, std::function<void()> finish);
    // Dims (or lights again) the controls that start a run or change what
    // it runs on, leaving those dimmed for their own reasons as they are.
    void DimRunInputs(bool dim);
    // After a command: its summary line, the directories it used in the
    // recent lists, the destination button.
    void Finish(RunKind kind);
    void UpdateDestinationButton();
    // Shows how the run takes archives and writes their members.
    void ShowArchiveChoice();
    // Fills the clone-list box (none, auto, the lists found) and shows the
    // stored choice.
    void ShowCloneListChoice();
    // The preset the scoring settings came from: the one kept in
    // varevor.toml, else the preset they equal unchanged; none when neither.
    PresetOrigin ActiveOrigin() const;
    // Shows the active preset in the preset box and beside it.
    void ShowPresetChoice();
    // Puts the preset's tables, switches, release rules, art choice and way
    // of taking archives into the window's settings; false, after an
    // "Error" message, when the preset cannot be read.
    bool UsePreset(const std::string& name);
    // Offers the preset whose naming convention the source's names clearly
    // follow when the active one is another; once per source folder.
    void OfferPresetFor(const QString& source);

    QtUi& ui_;
    std::filesystem::path dataDirectory_;
    DesktopStore desktopStore_;  // window places and recent directories, in the data directory
    StoredSettings settings_;
    SidecarSettings sidecar_;  // varevor.toml as read at start, kept whole for the save
    std::unique_ptr<Ui::MainWindow> form_;
    RunContext context_;
    DirectoryField* sourceField_ = nullptr;
    DirectoryField* destinationField_ = nullptr;
    bool saved_ = false;
    SettingsFileState settingsFile_ = SettingsFileState::Missing;
    std::optional<DataDirectoryLock> runLock_;  // held while a run works
    QElapsedTimer runTimer_;
    qint64 userWaitAtStart_ = 0;  // the UI's wait for the user when the run started
    std::vector<QPointer<QWidget>> dimmedInputs_;
    bool closeWhenDone_ = false;  // closed during a run
    QString presetOfferedFor_;    // the source folder last offered a preset for
    // Last, so that it is gone before the members a run uses.
    RunWorker worker_;
};

// The program's icon, drawn from the SVG file that is also installed for the
// desktop's launcher; null when that drawing cannot be read.
QIcon MakeAppIcon();

}  // namespace varevor

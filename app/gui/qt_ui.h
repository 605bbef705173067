// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's user interface services: message boxes, the
// directory and save-file dialogs, the wait cursor, event processing, and the progress and
// results dialogs. Every popup goes through here, so a test can answer it
// through PopupHooks instead of a real modal window.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/desktop_store.h"
#include "run/user_interface.h"

class QDialog;
class QLineEdit;
class QWidget;

namespace varevor {

class ProgressDialog;

struct PopupHooks {
    // Replaces the message box; gets the text as the program said it.
    std::function<void(const QString& title, const QString& text)> message;
    // Replaces opening a folder, file or web page with the desktop's own
    // program for it; returns whether that worked.
    std::function<bool(const QUrl& url)> openUrl;
    // Replaces the directory dialog; nullopt means the user cancelled.
    std::function<std::optional<QString>(const QString& title)> directory;
    // Replaces the save-file dialog, which suggests `suggested` (a path);
    // nullopt means the user cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& suggested)> saveFile;
    // Called with a modal dialog already shown instead of running its own
    // event loop; the hook should finish the dialog (accept or reject). The
    // question box of Ask comes here too, as a QMessageBox named
    // "questionBox".
    std::function<void(QDialog& dialog)> modal;
};

class QtUi : public UiServices {
public:
    explicit QtUi(PopupHooks hooks = {});
    ~QtUi() override;

    void SetWindow(QWidget* window) { window_ = window; }
    // Where the program's dialogs keep the places they were left at.
    void SetDesktopStore(DesktopStore store) { store_ = std::move(store); }
    void SetDirectoryFields(QLineEdit* source, QLineEdit* destination);

    // Runs a modal dialog and returns its result (QDialog::Accepted or
    // Rejected).
    int RunModal(QDialog& dialog);
    // Asks for a directory, starting at `start` (when it exists); offers to
    // make a new one only when mayCreate.
    std::optional<QString> BrowseDirectory(const QString& title, const QString& start = {},
                                           bool mayCreate = true);
    // Asks for the name of a file to write, suggesting `suggested` (a path)
    // and showing the files that match `filter` ("JSON files (*.json)").
    std::optional<QString> AskSaveFile(const QString& title, const QString& suggested,
                                       const QString& filter);
    // Opens a folder, file or web page with the desktop's program for it; an
    // "Error" message when that fails.
    bool OpenUrl(const QUrl& url);
    // Where the closing message of a copy finds the whole list of failed
    // files ("name: reason"), of which the message itself names only some.
    void SetFailureSource(std::function<std::vector<std::string>()> source) {
        failureSource_ = std::move(source);
    }

    void ShowMessage(std::string_view title, std::string_view text) override;
    // A Yes / No / Cancel box; Escape and the close box mean Cancel.
    Answer Ask(std::string_view title, std::string_view text) override;
    void SetWaitCursor(bool on) override;
    void ProcessEvents() override;
    void OpenProgressPanel(std::function<void()> onCancel) override;
    bool SetStatusText(std::string_view text) override;
    bool ShowProgressFace(std::string_view caption) override;
    bool SetCurrentFile(std::string_view name) override;
    bool PlotProgressStep() override;
    bool SetPercentText(std::string_view text) override;
    void SetItemCount(int item, int total) override;
    void DiscardProgressPanel() override;
    ResultsButton RunResultsPanel(std::string_view reportText, const RunReports& reports) override;
    bool ResultsPanelShowsWarnings() const override { return true; }
    // Asked by the copy-all command after every file: counts it on the
    // progress panel that BeginCopyAllProgress opened, lets events through
    // and reports whether that panel's Cancel was pressed.
    bool StopRequested() override;
    // The main panel's directory fields, as they stand now: what the window
    // puts into a run's request.
    std::string SourceDirectory();
    std::string DestinationDirectory();

    // The copy-all command's progress panel: "n of N files" and the chart,
    // with a Cancel that stops the copy between two files.
    void BeginCopyAllProgress(int files);
    void EndCopyAllProgress();

    // The open progress dialog, for tests; null when none is open.
    ProgressDialog* progressDialog() const;

    // Pending events are handled at an event point only when this many
    // milliseconds have passed since they were last handled there, or when
    // the panel changed its status line or its face since. The run's event
    // points stay the same; only the work done at each one shrinks.
    static constexpr int EVENT_INTERVAL_MS = 8;
    // How long opening the progress panel waits at most for the window
    // system to show it.
    static constexpr int MAP_WAIT_MS = 300;

private:
    // Hands the file name, chart steps and percent text gathered since the
    // last event point to the progress dialog.
    void FlushProgress();

    PopupHooks hooks_;
    QWidget* window_ = nullptr;
    DesktopStore store_;
    QPointer<QLineEdit> sourceField_;
    QPointer<QLineEdit> destinationField_;
    QPointer<ProgressDialog> progress_;
    std::function<std::vector<std::string>()> failureSource_;
    bool waitCursor_ = false;

    QElapsedTimer sinceEvents_;
    bool panelChanged_ = false;
    std::string pendingFile_;
    std::string pendingPercent_;
    int pendingSteps_ = 0;
    int pendingItem_ = 0;  // 0: no "n of N" waiting to be shown
    int pendingTotal_ = 0;
    bool filePending_ = false;
    bool percentPending_ = false;

    int copyAllFiles_ = -1;  // -1: no copy-all running
    int copyAllDone_ = 0;
    bool stopRequested_ = false;
};

QString ToQString(std::string_view text);

}  // namespace varevor

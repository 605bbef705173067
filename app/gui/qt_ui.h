// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's user interface services: message boxes, the
// directory and save-file dialogs, the wait cursor, and the progress and
// results dialogs. Every popup goes through here, so a test can answer it
// through PopupHooks instead of a real modal window.
//
// A run calls these from its worker thread. Every widget lives on the
// window's thread: a popup, a question, the results panel and the directory
// fields are blocking calls into that thread (the worker waits for the
// answer); progress updates are queued there and the worker goes on. Called
// on the window's thread, each does its work at once.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstdint>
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
    // Called on the window's thread at each of the run's event points that
    // hands the progress gathered since the last one to the panel, once the
    // panel shows it; the run waits until it returns. A test watches the
    // panel, or presses its Cancel, at the same points of every run.
    std::function<void()> eventPoint;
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
    // Window's thread: the milliseconds modal dialogs have waited for the
    // user so far, so that a run's time can leave them out.
    qint64 userWaitMs() const { return userWaitMs_; }
    // Asks for a directory, starting at `start` (when it exists); offers to
    // make a new one only when mayCreate.
    std::optional<QString> BrowseDirectory(const QString& title, const QString& start = {},
                                           bool mayCreate = true);
    // Asks for the name of a file to write, suggesting `suggested` (a path)
    // and showing the files that match `filter` ("JSON files (*.json)").
    std::optional<QString> AskSaveFile(const QString& title, const QString& suggested,
                                       const QString& filter);
    // Opens a folder, file or web page with the desktop's program for it
    // (`folder`: the place must be a directory). When that fails, an "Error"
    // question says why (missing, not a directory, no program for it) and
    // offers to copy the path to the clipboard.
    bool OpenUrl(const QUrl& url, bool folder = false);
    // Where the closing message of a copy finds the whole list of failed
    // files ("name: reason"), of which the message itself names only some.
    void SetFailureSource(std::function<std::vector<std::string>()> source) {
        failureSource_ = std::move(source);
    }

    void ShowMessage(std::string_view title, std::string_view text) override;
    // A Yes / No / Cancel box; Escape and the close box mean Cancel.
    Answer Ask(std::string_view title, std::string_view text) override;
    // The same with `preferred` (Yes or No) as the button Enter presses:
    // No where a slip of the key would do much at once. `labels` name the
    // Yes, No and Cancel buttons by what they do, where those words do not
    // fit the question; an empty label keeps the button's own.
    struct AnswerLabels {
        QString yes;
        QString no;
        QString cancel;
    };
    Answer Ask(std::string_view title, std::string_view text, Answer preferred,
               const AnswerLabels& labels = {});
    void SetWaitCursor(bool on) override;
    // Hands the progress gathered since the last event point to the panel
    // (queued: the window's own event loop shows it). User input is never
    // handled here: the window handles it all the time, and its Cancel
    // sets the run's cancel token at once.
    void ProcessEvents() override;
    void OpenProgressPanel(std::function<void()> onCancel) override;
    bool SetStatusText(std::string_view text) override;
    bool ShowProgressFace(std::string_view caption) override;
    bool SetCurrentFile(std::string_view name) override;
    bool PlotProgressStep() override;
    bool SetPercentText(std::string_view text) override;
    void SetItemCount(int item, int total) override;
    void AddCopiedBytes(std::uint64_t bytes) override;
    void DiscardProgressPanel() override;
    ResultsButton RunResultsPanel(std::string_view reportText, const RunReports& reports) override;
    bool ResultsPanelShowsWarnings() const override { return true; }
    // Asked by the copy-all command after every file: counts it on the
    // progress panel that BeginCopyAllProgress opened, hands that to the
    // panel and reports whether the panel's Cancel was pressed.
    bool StopRequested() override;
    // The main panel's directory fields, as they stand now: what the window
    // puts into a run's request.
    std::string SourceDirectory();
    std::string DestinationDirectory();

    // The copy-all command's progress panel: "n of N files" and the chart,
    // with a Cancel that stops the copy between two files.
    void BeginCopyAllProgress(int files);
    void EndCopyAllProgress();

    // Window's thread: cancels the run at work as its progress panel's
    // Cancel does, and any progress panel it opens from now on at once,
    // until AllowRuns. For a window that is closed during a run.
    void CancelRuns();
    void AllowRuns() { cancelRuns_ = false; }

    // Window's thread: the open progress dialog, for tests; null when none
    // is open.
    ProgressDialog* progressDialog() const;

    // Progress is handed to the panel at an event point only when this many
    // milliseconds have passed since it was last handed there, or when the
    // panel changed its status line or its face since. The run's event
    // points stay the same; only the work done at each one shrinks.
    static constexpr int EVENT_INTERVAL_MS = 8;

private:
    // Runs `work` on the window's thread and waits for it: at once when
    // called there, else as a blocking queued call.
    void OnWindowThread(const std::function<void()>& work);
    // Queues `work` to the window's thread without waiting (at once when
    // called there). Queued calls run in the order they were made.
    void Post(std::function<void()> work);
    // Hands the file name, chart steps and percent text gathered since the
    // last event point to the progress dialog.
    void FlushProgress();
    // Window's thread: the wait cursor over the main window, a message box,
    // and the results panel (true for its Continue).
    void ShowWaitCursor(bool on);
    void ShowMessageHere(std::string_view title, std::string_view text);
    bool RunResultsPanelHere(std::string_view reportText, const RunReports& reports);

    PopupHooks hooks_;
    QWidget* window_ = nullptr;
    DesktopStore store_;
    QPointer<QLineEdit> sourceField_;
    QPointer<QLineEdit> destinationField_;
    // Lives on the window's thread: the receiver of the calls made there.
    QObject windowThread_;
    // The next five belong to the window's thread.
    QPointer<ProgressDialog> progress_;
    std::function<std::vector<std::string>()> failureSource_;
    bool waitCursor_ = false;
    qint64 userWaitMs_ = 0;
    std::atomic<bool> cancelRuns_{false};

    // The members below belong to the thread of the run.
    // Whether the run's progress panel is open: false once the run
    // discarded it or its Cancel was pressed.
    std::atomic<bool> panelOpen_{false};

    QElapsedTimer sinceEvents_;
    bool panelChanged_ = false;
    std::string pendingFile_;
    std::string pendingPercent_;
    int pendingSteps_ = 0;
    int pendingItem_ = 0;  // 0: no "n of N" waiting to be shown
    int pendingTotal_ = 0;
    std::uint64_t copiedBytes_ = 0;  // by the copy of the panel now open
    bool bytesPending_ = false;
    bool filePending_ = false;
    bool percentPending_ = false;

    int copyAllFiles_ = -1;  // -1: no copy-all running
    int copyAllDone_ = 0;
    std::atomic<bool> stopRequested_{false};  // set by the panel's Cancel
};

QString ToQString(std::string_view text);

}  // namespace varevor

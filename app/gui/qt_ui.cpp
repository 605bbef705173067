// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/qt_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <utility>

#include "app/gui/failure_summary.h"
#include "app/gui/progress_dialog.h"
#include "app/gui/results_dialog.h"
#include "app/gui/screen_fit.h"
#include "app/gui/stored_fields.h"
#include "app/gui/window_places.h"
#include "run/progress.h"

namespace varevor {

// Puts a run in front of the user through Qt: questions, messages, file choosers, the results and
// the progress panel. Dialogs that wait for an answer go through RunModal, or are replaced by a
// hook. Progress calls mostly just record pending values; ProcessEvents, when due, has
// FlushProgress draw them and then runs the event loop, which is where a click on Cancel is
// delivered. Copy All uses the same panel: BeginCopyAllProgress, then StopRequested for each file,
// then EndCopyAllProgress.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QtUi::QtUi(PopupHooks hooks) : hooks_(std::move(hooks)) {}

QtUi::~QtUi() {
    ShowWaitCursor(false);
    if (progress_) delete progress_.data();
}

void QtUi::OnWindowThread(const std::function<void()>& work) {
    if (QThread::currentThread() == windowThread_.thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(&windowThread_, work, Qt::BlockingQueuedConnection);
}

void QtUi::Post(std::function<void()> work) {
    if (QThread::currentThread() == windowThread_.thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(&windowThread_, std::move(work), Qt::QueuedConnection);
}

// Only the pointers are kept; SourceDirectory and DestinationDirectory read the fields anew at
// each call.
void QtUi::SetDirectoryFields(QLineEdit* source, QLineEdit* destination) {
    sourceField_ = source;
    destinationField_ = destination;
}

int QtUi::RunModal(QDialog& dialog) {
    // The program's own dialogs open where the user last left them.
    const bool remembered = dialog.objectName().endsWith(QLatin1String("Dialog"));
    dialog.ensurePolished();
    const bool placed = remembered && RestoreWindowPlace(&dialog, dialog.objectName(), store_);
    // Whatever size it was designed or left at, a dialog opens whole on the
    // screen it opens on. One with no place of its own (every message box,
    // a first opening) is not moved: a move would pin it to the screen's
    // corner instead of letting it open over the middle of its window.
    if (placed) {
        FitOnScreen(&dialog);
    } else {
        FitSizeOnScreen(&dialog);
    }
    QElapsedTimer waiting;
    waiting.start();
    int result = 0;
    if (!hooks_.modal) {
        result = dialog.exec();
    } else {
        dialog.setModal(true);
        dialog.show();
        hooks_.modal(dialog);
        if (dialog.isVisible()) dialog.reject();
        result = dialog.result();
    }
    userWaitMs_ += waiting.elapsed();
    if (remembered) SaveWindowPlace(&dialog, dialog.objectName(), store_);
    return result;
}

std::optional<QString> QtUi::BrowseDirectory(const QString& title, const QString& start,
                                             bool mayCreate) {
    if (hooks_.directory) return hooks_.directory(title);
    QFileDialog dialog(window_, title, start);
    dialog.setObjectName(QStringLiteral("directoryDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A directory that is picked, not made, offers no new folder.
    dialog.setOption(QFileDialog::ReadOnly, !mayCreate);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Gives nothing on cancel. The default suffix comes from the suggested name: with "list.txt"
// suggested, a typed "mine" comes back as "mine.txt".
std::optional<QString> QtUi::AskSaveFile(const QString& title, const QString& suggested,
                                         const QString& filter) {
    if (hooks_.saveFile) return hooks_.saveFile(title, suggested);
    QFileDialog dialog(window_, title, suggested, filter);
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the suggested one.
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

namespace {

// Why a local place cannot be opened before any program is asked; empty
// when it is there as it should be.
std::string LocalPlaceProblem(const QString& path, bool folder) {
    const QFileInfo place(path);
    if (!place.exists()) return "it does not exist";
    if (folder && !place.isDir()) return "it is not a directory";
    return {};
}

}  // namespace

bool QtUi::OpenUrl(const QUrl& url, bool folder) {
    const QString place = url.isLocalFile() ? url.toLocalFile() : url.toString();
    std::string reason = url.isLocalFile() ? LocalPlaceProblem(place, folder) : std::string();
    bool opened = false;
    if (reason.empty()) {
        opened = hooks_.openUrl ? hooks_.openUrl(url) : QDesktopServices::openUrl(url);
        if (!opened) reason = "no program is set up to open it on this desktop";
    }
    if (opened) return true;
    const std::string question = "Could not open " + place.toStdString() + ": " + reason +
                                 ".\n\nCopy " + (url.isLocalFile() ? "the path" : "the address") +
                                 " to the clipboard?";
    if (Ask("Error", question) == Answer::Yes) QGuiApplication::clipboard()->setText(place);
    return false;
}

void QtUi::ShowMessage(std::string_view title, std::string_view text) {
    OnWindowThread([&] { ShowMessageHere(title, text); });
}

void QtUi::ShowMessageHere(std::string_view title, std::string_view text) {
    const QString qtitle = ToQString(title);
    if (hooks_.message) {
        hooks_.message(qtitle, ToQString(text));
        return;
    }
    // Many files that failed for one reason are said once, their names
    // under the details.
    const FailureSummary summary = SummariseFailures(
        std::string(text), failureSource_ ? failureSource_() : std::vector<std::string>());
    // Messages end in line feeds; a message box shows them as blank lines.
    const QString qtext = ToQString(summary.text).trimmed();
    // The first start's notice that there is no settings file yet says
    // itself that this is normal: it informs, it does not alarm.
    const bool normal = qtext.contains(QLatin1String("this is normal"));
    QMessageBox::Icon icon = QMessageBox::Information;
    if (qtitle.compare("error", Qt::CaseInsensitive) == 0 && !normal) {
        icon = QMessageBox::Critical;
    } else if (qtitle == "Warning") {
        icon = QMessageBox::Warning;
    }
    QMessageBox box(icon, qtitle, qtext, QMessageBox::Ok, window_);
    box.setObjectName(QStringLiteral("messageBox"));
    if (!summary.details.empty()) box.setDetailedText(ToQString(summary.details));
    const bool restore = waitCursor_;
    if (restore) ShowWaitCursor(false);
    RunModal(box);
    if (restore) ShowWaitCursor(true);
}

Answer QtUi::Ask(std::string_view title, std::string_view text) {
    return Ask(title, text, Answer::Yes);
}

Answer QtUi::Ask(std::string_view title, std::string_view text, Answer preferred,
                 const AnswerLabels& labels) {
    Answer answer = Answer::Cancel;
    OnWindowThread([&] {
        QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window_);
        box.setObjectName(QStringLiteral("questionBox"));
        box.setDefaultButton(preferred == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        for (const auto& [button, label] :
             {std::pair{QMessageBox::Yes, labels.yes}, std::pair{QMessageBox::No, labels.no},
              std::pair{QMessageBox::Cancel, labels.cancel}}) {
            if (!label.isEmpty()) box.button(button)->setText(label);
        }
        box.setEscapeButton(QMessageBox::Cancel);
        RunModal(box);
        const QMessageBox::StandardButton button = box.standardButton(box.clickedButton());
        if (button == QMessageBox::Yes) answer = Answer::Yes;
        if (button == QMessageBox::No) answer = Answer::No;
    });
    return answer;
}

void QtUi::SetWaitCursor(bool on) {
    Post([this, on] { ShowWaitCursor(on); });
}

void QtUi::ShowWaitCursor(bool on) {
    if (on == waitCursor_) return;
    waitCursor_ = on;
    // Busy over the main window only: the progress panel, its Cancel button
    // and the popups keep the normal pointer.
    if (window_ != nullptr) {
        if (on) {
            window_->setCursor(Qt::WaitCursor);
        } else {
            window_->unsetCursor();
        }
    } else if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtUi::ProcessEvents() {
    const bool due =
        !sinceEvents_.isValid() || panelChanged_ || sinceEvents_.elapsed() >= EVENT_INTERVAL_MS;
    if (!due) return;
    FlushProgress();
    panelChanged_ = false;
    if (hooks_.eventPoint) OnWindowThread(hooks_.eventPoint);
    sinceEvents_.start();
}

void QtUi::FlushProgress() {
    if (!filePending_ && !percentPending_ && pendingSteps_ == 0 && pendingItem_ == 0 &&
        !bytesPending_)
        return;
    std::optional<QString> file;
    std::optional<QString> percent;
    if (filePending_) file = ToQString(pendingFile_);
    if (percentPending_) percent = ToQString(pendingPercent_);
    std::optional<quint64> bytes;
    if (bytesPending_) bytes = copiedBytes_;
    Post([this, file, percent, steps = pendingSteps_, item = pendingItem_, total = pendingTotal_,
          bytes] {
        if (!progress_) return;
        if (file) progress_->SetCurrentFile(*file);
        if (percent) progress_->SetPercent(*percent);
        if (steps > 0) progress_->PlotSteps(steps);
        if (item > 0) progress_->SetItemCount(item, total);
        if (bytes) progress_->SetCopiedBytes(*bytes);
    });
    pendingItem_ = 0;
    bytesPending_ = false;
    filePending_ = false;
    percentPending_ = false;
    pendingSteps_ = 0;
}

void QtUi::OpenProgressPanel(std::function<void()> onCancel) {
    filePending_ = percentPending_ = bytesPending_ = false;
    copiedBytes_ = 0;
    pendingSteps_ = 0;
    pendingItem_ = 0;
    panelChanged_ = true;
    panelOpen_ = true;
    // Shown by the time this returns; the window's own event loop paints it
    // while the run goes on.
    OnWindowThread([&] {
        if (progress_) delete progress_.data();
        progress_ = new ProgressDialog(window_, std::move(onCancel));
        progress_->show();
        // A window that is closing lets no new run work.
        if (cancelRuns_) progress_->reject();
    });
    sinceEvents_.start();
}

bool QtUi::SetStatusText(std::string_view text) {
    if (!panelOpen_) return false;
    Post([this, status = ToQString(text)] {
        if (progress_) progress_->SetStatus(status);
    });
    panelChanged_ = true;
    return true;
}

bool QtUi::ShowProgressFace(std::string_view caption) {
    if (!panelOpen_) return false;
    FlushProgress();
    Post([this, face = ToQString(caption)] {
        if (progress_) progress_->ShowProgressFace(face);
    });
    panelChanged_ = true;
    return true;
}

bool QtUi::SetCurrentFile(std::string_view name) {
    if (!panelOpen_) return false;
    pendingFile_.assign(name);
    filePending_ = true;
    return true;
}

bool QtUi::PlotProgressStep() {
    if (!panelOpen_) return false;
    ++pendingSteps_;
    return true;
}

bool QtUi::SetPercentText(std::string_view text) {
    if (!panelOpen_) return false;
    pendingPercent_.assign(text);
    percentPending_ = true;
    return true;
}

// Items count from 1, since FlushProgress takes 0 as nothing pending.
void QtUi::SetItemCount(int item, int total) {
    // Shown with the next event point, as the percent text is.
    pendingItem_ = item;
    pendingTotal_ = total;
}

void QtUi::AddCopiedBytes(std::uint64_t bytes) {
    // Shown with the next event point, with the rate so far.
    copiedBytes_ += bytes;
    bytesPending_ = true;
}

void QtUi::DiscardProgressPanel() {
    // Also called on the window's thread, by the panel's Cancel: the run's
    // next update then returns false. What the run gathered for the panel
    // is dropped when it opens the next one.
    panelOpen_ = false;
    Post([this] {
        if (!progress_) return;
        ProgressDialog* dialog = progress_.data();
        progress_ = nullptr;
        dialog->hide();
        dialog->deleteLater();  // may be inside the dialog's own Cancel click
    });
}

void QtUi::CancelRuns() {
    cancelRuns_ = true;
    if (progress_) progress_->reject();
}

ResultsButton QtUi::RunResultsPanel(std::string_view reportText, const RunReports& reports) {
    FlushProgress();
    // The run waits here; the panel reads its tables while it does.
    bool goOn = false;
    OnWindowThread([&] { goOn = RunResultsPanelHere(reportText, reports); });
    return goOn ? ResultsButton::Continue : ResultsButton::Cancel;
}

bool QtUi::RunResultsPanelHere(std::string_view reportText, const RunReports& reports) {
    // The progress panel waits out of sight while the user reads the
    // results, instead of showing its last stage behind them.
    const QPointer<ProgressDialog> waiting = progress_;
    if (waiting) waiting->hide();
    ResultsDialog dialog(*this, window_,
                         QByteArray(reportText.data(), static_cast<qsizetype>(reportText.size())),
                         reports);
    const bool restore = waitCursor_;
    if (restore) ShowWaitCursor(false);
    const int result = RunModal(dialog);
    if (restore) ShowWaitCursor(true);
    const bool goOn = result == QDialog::Accepted;
    if (goOn && waiting && waiting == progress_) waiting->show();
    return goOn;
}

void QtUi::BeginCopyAllProgress(int files) {
    copyAllFiles_ = files;
    copyAllDone_ = 0;
    stopRequested_ = false;
    OpenProgressPanel([this] {
        stopRequested_ = true;
        DiscardProgressPanel();
    });
    ShowProgressFace("Copying all files");
    Post([this] {
        if (progress_) progress_->setWindowTitle(QStringLiteral("Copy All"));
    });
    SetCurrentFile(QStringLiteral("0 of %1 files").arg(files).toStdString());
    ProcessEvents();
}

void QtUi::EndCopyAllProgress() {
    // A negative count means no Copy All is under way, and StopRequested then answers false at
    // once.
    copyAllFiles_ = -1;
    DiscardProgressPanel();
}

bool QtUi::StopRequested() {
    if (copyAllFiles_ < 0) return false;
    const int file = copyAllDone_++;
    if (file < copyAllFiles_) {
        SetCurrentFile(
            QStringLiteral("%1 of %2 files").arg(file + 1).arg(copyAllFiles_).toStdString());
        PlotItemSteps(*this, file, copyAllFiles_);
        ShowItemPercent(*this, file, copyAllFiles_);
    }
    ProcessEvents();
    return stopRequested_;
}

ProgressDialog* QtUi::progressDialog() const { return progress_.data(); }

std::string QtUi::SourceDirectory() {
    std::string text;
    OnWindowThread([&] { text = sourceField_ ? StoredText(sourceField_) : std::string(); });
    return text;
}

std::string QtUi::DestinationDirectory() {
    std::string text;
    OnWindowThread(
        [&] { text = destinationField_ ? StoredText(destinationField_) : std::string(); });
    return text;
}

}  // namespace varevor

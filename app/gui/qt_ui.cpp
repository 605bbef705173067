#include "app/gui/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "app/gui/progress_dialog.h"
#include "app/gui/results_dialog.h"
#include "app/gui/stored_fields.h"

namespace varevor {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QtUi::QtUi(PopupHooks hooks) : hooks_(std::move(hooks)) {}

QtUi::~QtUi() {
    SetWaitCursor(false);
    if (progress_) delete progress_.data();
}

void QtUi::SetDirectoryFields(QLineEdit* source, QLineEdit* destination) {
    sourceField_ = source;
    destinationField_ = destination;
}

int QtUi::RunModal(QDialog& dialog) {
    if (!hooks_.modal) return dialog.exec();
    dialog.setModal(true);
    dialog.show();
    hooks_.modal(dialog);
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
}

std::optional<QString> QtUi::BrowseDirectory(const QString& title) {
    if (hooks_.directory) return hooks_.directory(title);
    const QString chosen = QFileDialog::getExistingDirectory(window_, title, QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

void QtUi::ShowMessage(std::string_view title, std::string_view text) {
    const QString qtitle = ToQString(title);
    // Messages end in line feeds; a message box shows them as blank lines.
    const QString qtext = ToQString(text).trimmed();
    if (hooks_.message) {
        hooks_.message(qtitle, ToQString(text));
        return;
    }
    const bool restore = waitCursor_;
    if (restore) QApplication::restoreOverrideCursor();
    if (qtitle.compare("error", Qt::CaseInsensitive) == 0) {
        QMessageBox::critical(window_, qtitle, qtext);
    } else if (qtitle == "Warning") {
        QMessageBox::warning(window_, qtitle, qtext);
    } else {
        QMessageBox::information(window_, qtitle, qtext);
    }
    if (restore) QApplication::setOverrideCursor(Qt::WaitCursor);
}

Answer QtUi::Ask(std::string_view title, std::string_view text) {
    QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window_);
    box.setObjectName(QStringLiteral("questionBox"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    RunModal(box);
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

void QtUi::SetWaitCursor(bool on) {
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtUi::ProcessEvents() { QCoreApplication::processEvents(); }

void QtUi::OpenProgressPanel(std::function<void()> onCancel) {
    if (progress_) delete progress_.data();
    progress_ = new ProgressDialog(window_, std::move(onCancel));
    progress_->show();
}

bool QtUi::SetStatusText(std::string_view text) {
    if (!progress_) return false;
    progress_->SetStatus(ToQString(text));
    return true;
}

bool QtUi::ShowProgressFace(std::string_view caption) {
    if (!progress_) return false;
    progress_->ShowProgressFace(ToQString(caption));
    return true;
}

bool QtUi::SetCurrentFile(std::string_view name) {
    if (!progress_) return false;
    progress_->SetCurrentFile(ToQString(name));
    return true;
}

bool QtUi::PlotProgressStep() {
    if (!progress_) return false;
    progress_->PlotStep();
    return true;
}

bool QtUi::SetPercentText(std::string_view text) {
    if (!progress_) return false;
    progress_->SetPercent(ToQString(text));
    return true;
}

void QtUi::DiscardProgressPanel() {
    if (!progress_) return;
    ProgressDialog* dialog = progress_.data();
    progress_ = nullptr;
    dialog->hide();
    dialog->deleteLater();  // may be inside the dialog's own Cancel click
}

ResultsButton QtUi::RunResultsPanel(std::string_view reportText) {
    ResultsDialog dialog(window_, ToQString(reportText));
    const bool restore = waitCursor_;
    if (restore) SetWaitCursor(false);
    const int result = RunModal(dialog);
    if (restore) SetWaitCursor(true);
    return result == QDialog::Accepted ? ResultsButton::Continue : ResultsButton::Cancel;
}

ProgressDialog* QtUi::progressDialog() const { return progress_.data(); }

std::string QtUi::SourceDirectory() {
    return sourceField_ ? StoredText(sourceField_) : std::string();
}

std::string QtUi::DestinationDirectory() {
    return destinationField_ ? StoredText(destinationField_) : std::string();
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/progress_dialog.h"

#include <QFontMetrics>
#include <algorithm>

#include "app/ui/progress_text.h"
#include "ui_progress.h"

namespace varevor {

ProgressDialog::ProgressDialog(QWidget* parent, std::function<void()> onCancel)
    : QDialog(parent), ui_(std::make_unique<Ui::ProgressDialog>()), onCancel_(std::move(onCancel)) {
    ui_->setupUi(this);
    setModal(true);
    // A long path or file name is shortened in its middle, not allowed to
    // widen the panel beyond the screen; the whole text is its tooltip.
    for (QLabel* label : {ui_->statusLabel, ui_->currentFileLabel}) {
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    connect(ui_->cancelButton, &QPushButton::clicked, this, &ProgressDialog::Cancel);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::SetStatus(const QString& text) {
    status_ = text;
    ShowElided(ui_->statusLabel, status_);
}

void ProgressDialog::ShowElided(QLabel* label, const QString& text) {
    const int room = std::max(label->width(), width() - 2 * layout()->contentsMargins().left());
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    label->setToolTip(text);
}

void ProgressDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ShowElided(ui_->statusLabel, status_);
    ShowElided(ui_->currentFileLabel, currentFile_);
}

void ProgressDialog::ShowProgressFace(const QString& caption) {
    ui_->progressBar->setValue(0);
    ui_->statusLabel->setVisible(false);
    ui_->stageCaptionLabel->setVisible(true);
    ui_->currentFileLabel->setVisible(true);
    ui_->progressBar->setVisible(true);
    ui_->percentLabel->setVisible(true);
    ui_->itemCountLabel->setVisible(true);
    ui_->itemCountLabel->clear();
    ui_->remainingLabel->setVisible(true);
    ui_->remainingLabel->clear();
    ui_->transferLabel->setVisible(false);
    ui_->transferLabel->clear();
    passTime_.start();
    ui_->stageCaptionLabel->setText(caption);
    // The title names the stage, so a glance at the window (or the task
    // bar) tells whether the run is still looking or already copying.
    setWindowTitle(caption);
}

void ProgressDialog::SetCurrentFile(const QString& name) {
    currentFile_ = name;
    ShowElided(ui_->currentFileLabel, currentFile_);
}

QString ProgressDialog::currentFile() const { return currentFile_; }

void ProgressDialog::PlotStep() { PlotSteps(1); }

void ProgressDialog::PlotSteps(int steps) {
    QProgressBar* bar = ui_->progressBar;
    bar->setValue(std::min(bar->maximum(), bar->value() + steps));
    if (passTime_.isValid()) {
        ui_->remainingLabel->setText(
            RemainingText(passTime_.elapsed(), bar->value(), bar->maximum()));
    }
}

QString ProgressDialog::remaining() const { return ui_->remainingLabel->text(); }

QString RemainingText(qint64 elapsedMs, int done, int total) {
    if (total <= 0 || elapsedMs < 2000 || done * 50 < total) return {};
    if (done >= total) return {};
    // The pass so far, at the same pace, for the part still to do.
    const qint64 left = elapsedMs * (total - done) / done;
    // Seconds under a minute; beyond that whole minutes are enough.
    if (left < 60000)
        return ProgressDialog::tr("About %1 s left").arg(std::max<qint64>(1, (left + 999) / 1000));
    return ProgressDialog::tr("About %1 min left").arg((left + 30000) / 60000);
}

void ProgressDialog::SetPercent(const QString& text) { ui_->percentLabel->setText(text); }

void ProgressDialog::SetItemCount(int item, int total) {
    ui_->itemCountLabel->setText(tr("%1 of %2").arg(item).arg(total));
}

QString ProgressDialog::itemCount() const { return ui_->itemCountLabel->text(); }

void ProgressDialog::SetCopiedBytes(quint64 bytes) {
    const double seconds = passTime_.isValid() ? passTime_.elapsed() / 1000.0 : 0.0;
    ui_->transferLabel->setText(QString::fromStdString(TransferText(bytes, seconds)));
    ui_->transferLabel->setVisible(true);
}

QString ProgressDialog::transfer() const { return ui_->transferLabel->text(); }

QString ProgressDialog::status() const { return status_; }

int ProgressDialog::plotted() const { return ui_->progressBar->value(); }

void ProgressDialog::reject() { Cancel(); }

void ProgressDialog::Cancel() {
    // The handler discards this dialog (later, not while its button is
    // still delivering the click).
    if (onCancel_) {
        const auto cancel = onCancel_;
        onCancel_ = nullptr;
        cancel();
    }
}

}  // namespace varevor

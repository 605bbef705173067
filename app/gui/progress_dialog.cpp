// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/progress_dialog.h"

#include <algorithm>

#include "ui_progress.h"

namespace varevor {

ProgressDialog::ProgressDialog(QWidget* parent, std::function<void()> onCancel)
    : QDialog(parent), ui_(std::make_unique<Ui::ProgressDialog>()), onCancel_(std::move(onCancel)) {
    ui_->setupUi(this);
    setModal(true);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &ProgressDialog::Cancel);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::SetStatus(const QString& text) { ui_->statusLabel->setText(text); }

void ProgressDialog::ShowProgressFace(const QString& caption) {
    ui_->progressBar->setValue(0);
    ui_->statusLabel->setVisible(false);
    ui_->stageCaptionLabel->setVisible(true);
    ui_->currentFileLabel->setVisible(true);
    ui_->progressBar->setVisible(true);
    ui_->percentLabel->setVisible(true);
    ui_->stageCaptionLabel->setText(caption);
}

void ProgressDialog::SetCurrentFile(const QString& name) { ui_->currentFileLabel->setText(name); }

void ProgressDialog::PlotStep() { PlotSteps(1); }

void ProgressDialog::PlotSteps(int steps) {
    QProgressBar* bar = ui_->progressBar;
    bar->setValue(std::min(bar->maximum(), bar->value() + steps));
}

void ProgressDialog::SetPercent(const QString& text) { ui_->percentLabel->setText(text); }

QString ProgressDialog::status() const { return ui_->statusLabel->text(); }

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

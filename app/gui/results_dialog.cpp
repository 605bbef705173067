#include "app/gui/results_dialog.h"

#include <QFontDatabase>

#include "ui_results.h"

namespace varevor {

ResultsDialog::ResultsDialog(QWidget* parent, const QString& report)
    : QDialog(parent), ui_(std::make_unique<Ui::ResultsDialog>()) {
    ui_->setupUi(this);
    ui_->reportText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->reportText->setPlainText(report);
    connect(ui_->continueButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ResultsDialog::~ResultsDialog() = default;

}  // namespace varevor

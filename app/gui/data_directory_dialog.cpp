// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/data_directory_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "run/catalog/catalog_upkeep.h"
#include "run/text_format.h"

namespace varevor {
namespace {

// A label of plain text: a path is shown as it is, whatever it holds.
QLabel* PlainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QString CatalogText(const CatalogDescription& description) {
    const QString file = PathText(description.file.string());
    if (!description.exists) {
        return QStringLiteral(
                   "Catalog: %1\nNo catalog yet: a run that looks into archives keeps "
                   "their listings here")
            .arg(file);
    }
    const QString size = QString::fromStdString(ReadableBytes(description.bytes));
    if (!description.error.empty()) {
        return QStringLiteral(
                   "Catalog: %1 (%2)\nIt cannot be read (%3): the next run that looks "
                   "into archives moves a damaged one aside and starts a new one")
            .arg(file, size, QString::fromStdString(description.error));
    }
    QString text = QStringLiteral("Catalog: %1 (%2)\n%3")
                       .arg(file, size,
                            QString::fromStdString(
                                CountOf(description.summary.entries, "archive", "archives")));
    for (const auto& [collection, entries] : description.summary.collections) {
        text += QStringLiteral("\n  %1 (%2)")
                    .arg(PathText(collection),
                         QString::fromStdString(CountOf(entries, "archive", "archives")));
    }
    return text;
}

DataDirectoryDialog::DataDirectoryDialog(QtUi& ui, std::filesystem::path dataDirectory,
                                         QWidget* parent)
    : QDialog(parent), ui_(ui), dataDirectory_(std::move(dataDirectory)) {
    setObjectName(QStringLiteral("DataDirectoryDialog"));
    setWindowTitle(QStringLiteral("Data Directory"));
    // Wide enough for a usual path on one line.
    setMinimumWidth(fontMetrics().averageCharWidth() * 72);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(QStringLiteral("Data directory: %1\nThe settings, the log, the "
                                                "report and the catalog live here.")
                                     .arg(PathText(dataDirectory_.string())),
                                 "directoryLabel", this));
    catalogLabel_ = PlainLabel(QString(), "catalogLabel", this);
    layout->addWidget(catalogLabel_);

    auto* buttons = new QDialogButtonBox(this);
    auto* open = buttons->addButton(QStringLiteral("&Open Folder"), QDialogButtonBox::ActionRole);
    open->setObjectName(QStringLiteral("openFolderButton"));
    clearButton_ =
        buttons->addButton(QStringLiteral("C&lear Catalog"), QDialogButtonBox::ActionRole);
    clearButton_->setObjectName(QStringLiteral("clearCatalogButton"));
    clearButton_->setToolTip(QStringLiteral("The next run reads every archive afresh"));
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);

    connect(open, &QPushButton::clicked, this, [this] {
        ui_.OpenUrl(QUrl::fromLocalFile(PathText(dataDirectory_.string())));
        accept();
    });
    connect(clearButton_, &QPushButton::clicked, this, &DataDirectoryDialog::ClearCatalogCallback);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ShowCatalog();
}

void DataDirectoryDialog::ShowCatalog() {
    const CatalogDescription description = DescribeCatalog(dataDirectory_);
    catalogLabel_->setText(CatalogText(description));
    clearButton_->setEnabled(description.exists);
}

void DataDirectoryDialog::ClearCatalogCallback() {
    const CatalogRemoval removal = ClearCatalog(dataDirectory_);
    if (!removal.error.empty()) {
        ui_.ShowMessage("Error", "Could not remove " + removal.error + "\n");
    }
    ShowCatalog();
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Help menu's data directory: where the program keeps its files, the
// catalog of what runs read from the collections (its entries, size and
// collections), a button to open the folder and one to clear the catalog.

#include <QDialog>
#include <QString>
#include <filesystem>

class QLabel;
class QPushButton;

namespace varevor {

class QtUi;
struct CatalogDescription;

class DataDirectoryDialog : public QDialog {
    Q_OBJECT
public:
    DataDirectoryDialog(QtUi& ui, std::filesystem::path dataDirectory, QWidget* parent = nullptr);

private:
    void ShowCatalog();
    void ClearCatalogCallback();

    QtUi& ui_;
    const std::filesystem::path dataDirectory_;
    QLabel* catalogLabel_ = nullptr;
    QPushButton* clearButton_ = nullptr;
};

// What the dialog says of the catalog, as plain text.
QString CatalogText(const CatalogDescription& description);

}  // namespace varevor

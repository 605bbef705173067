// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The art panel: eight art directories with their enable switch and points,
// and the two art switches. Accept refuses a directory enabled twice.

#include <QDialog>
#include <map>
#include <memory>

#include "engine/settings_model.h"

namespace Ui {
class ArtDialog;
}

class QPushButton;

namespace varevor {

class QtUi;

class ArtDialog : public QDialog {
    Q_OBJECT
public:
    ArtDialog(QtUi& ui, QWidget* parent);
    ~ArtDialog() override;

    void PopulateArtOptions();
    void StoreArtOptions();
    ArtSettings Snapshot() const;
    int ValidateArtOptions() const;

    QWidget* Cell(int columnCode, int row) const;
    QPushButton* BrowseButton(int row) const { return browseButtons_[row]; }

    void AcceptArtworkCallback();
    void BrowseArtCallback(int row);

private:
    QtUi& ui_;
    std::unique_ptr<Ui::ArtDialog> form_;
    std::map<int, QWidget*> cells_;
    QPushButton* browseButtons_[ART_DIRS] = {};
};

// Opens the art panel as a modal dialog.
void ArtworkOptionsCallback(QtUi& ui, QWidget* parent);

}  // namespace varevor

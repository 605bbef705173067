// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The art panel: eight art directories with their enable switch and points,
// and the two art switches. A directory typed, chosen or dropped into a row
// switches it on. Accept refuses a directory enabled twice and warns about
// switched-on directories that cannot be read.

#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // Edits a copy of `art`; Accept stores into the copy (see art()).
    ArtDialog(QtUi& ui, QWidget* parent, const ArtSettings& art);
    ~ArtDialog() override;

    void PopulateArtOptions();
    void StoreArtOptions();
    // The panel's settings: as given, or as accepted.
    const ArtSettings& art() const { return art_; }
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
    ArtSettings art_;
};

// The warning Accept gives for switched-on art directories that cannot be
// listed, one line each; empty when every one of them can be.
// The switched-on art directories that cannot be listed, by row.
std::vector<int> UnreadableArtRows(const ArtSettings& art);
std::string UnreadableArtText(const ArtSettings& art);

// Opens the art panel as a modal dialog over `art`, which Accept changes
// and Cancel leaves as it was.
void ArtworkOptionsCallback(QtUi& ui, QWidget* parent, ArtSettings& art);

}  // namespace varevor

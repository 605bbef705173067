// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/art_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cstring>

#include "app/gui/directory_field.h"
#include "app/gui/field_limits.h"
#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "app/panels/options_rules.h"
#include "engine/text_field.h"
#include "run/preflight.h"
#include "ui_art.h"

namespace varevor {

ArtDialog::ArtDialog(QtUi& ui, QWidget* parent, const ArtSettings& art)
    : QDialog(parent), ui_(ui), form_(std::make_unique<Ui::ArtDialog>()), art_(art) {
    form_->setupUi(this);
    QGridLayout* grid = form_->artGrid;
    auto* onHeader = new QLabel(tr("On"));
    onHeader->setToolTip(tr("Search this directory for artwork"));
    auto* dirHeader = new QLabel(tr("Directory"));
    dirHeader->setToolTip(tr(
        "A file here named like the ROM (up to its first dot) and any extension is its artwork"));
    auto* pointsHeader = new QLabel(tr("Points"));
    pointsHeader->setToolTip(tr("Points a file earns when this directory holds its artwork"));
    grid->addWidget(onHeader, 0, 1);
    grid->addWidget(dirHeader, 0, 2);
    grid->addWidget(pointsHeader, 0, 4);

    for (int row = 0; row < ART_DIRS; ++row) {
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(row + 1)), row + 1, 0);
        auto* enable = new QCheckBox();
        auto* directory = new QLineEdit();
        LimitUtf8Bytes(directory, MAX_TEXT_FIELD_BYTES);
        auto* points = new QSpinBox();
        points->setRange(MIN_POINTS, MAX_POINTS);
        auto* browse = new QPushButton(tr("Browse... (&%1)").arg(row + 1));
        enable->setObjectName(QStringLiteral("cell_%1_%2").arg(COL_ART_ENABLED).arg(row));
        directory->setObjectName(QStringLiteral("cell_%1_%2").arg(COL_ART_DIRECTORY).arg(row));
        points->setObjectName(QStringLiteral("cell_%1_%2").arg(COL_ART_POINTS).arg(row));
        browse->setObjectName(QStringLiteral("browseArtButton%1").arg(row + 1));
        cells_[GetControlConst(1, COL_ART_ENABLED, row)] = enable;
        cells_[GetControlConst(1, COL_ART_DIRECTORY, row)] = directory;
        cells_[GetControlConst(1, COL_ART_POINTS, row)] = points;
        browseButtons_[row] = browse;
        grid->addWidget(enable, row + 1, 1);
        grid->addWidget(directory, row + 1, 2);
        grid->addWidget(browse, row + 1, 3);
        grid->addWidget(points, row + 1, 4);
        connect(browse, &QPushButton::clicked, this, [this, row] { BrowseArtCallback(row); });
        new DirectoryField(directory);
        // A directory given to a slot is meant to be used: typing, choosing
        // or dropping one switches the slot on, emptying the field off.
        connect(directory, &QLineEdit::textChanged, enable,
                [enable](const QString& text) { enable->setChecked(!text.isEmpty()); });
    }
    // Row by row, then the switches and the buttons; the first row's switch
    // has the focus when the panel opens.
    QWidget* previous = nullptr;
    const auto chain = [this, &previous](QWidget* next) {
        if (previous != nullptr) setTabOrder(previous, next);
        previous = next;
    };
    for (int row = 0; row < ART_DIRS; ++row) {
        chain(Cell(COL_ART_ENABLED, row));
        chain(Cell(COL_ART_DIRECTORY, row));
        chain(browseButtons_[row]);
        chain(Cell(COL_ART_POINTS, row));
    }
    for (QWidget* next :
         {static_cast<QWidget*>(form_->artClearsExclusionCheck),
          static_cast<QWidget*>(form_->artInTotalCheck), static_cast<QWidget*>(form_->acceptButton),
          static_cast<QWidget*>(form_->cancelButton)}) {
        chain(next);
    }
    Cell(COL_ART_ENABLED, 0)->setFocus();
    connect(form_->acceptButton, &QPushButton::clicked, this, &ArtDialog::AcceptArtworkCallback);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ArtDialog::~ArtDialog() = default;

QWidget* ArtDialog::Cell(int columnCode, int row) const {
    const auto it = cells_.find(GetControlConst(1, columnCode, row));
    return it == cells_.end() ? nullptr : it->second;
}

void ArtDialog::PopulateArtOptions() {
    const ArtSettings& art = art_;
    // Every control gives back what it shows here unless the user changes it.
    for (int row = 0; row < ART_DIRS; ++row) {
        ShowStoredFlag(static_cast<QCheckBox*>(Cell(COL_ART_ENABLED, row)), art.artDirEnabled[row]);
        auto* directory = static_cast<QLineEdit*>(Cell(COL_ART_DIRECTORY, row));
        const QSignalBlocker block(directory);
        ShowStoredText(directory, FieldText(art.artDirectory[row]));
        static_cast<QSpinBox*>(Cell(COL_ART_POINTS, row))->setValue(art.artDirPoints[row]);
    }
    ShowStoredFlag(form_->artClearsExclusionCheck, art.artClearsExclusion);
    ShowStoredFlag(form_->artInTotalCheck, art.artInTotal);
}

ArtSettings ArtDialog::Snapshot() const {
    ArtSettings art{};
    for (int row = 0; row < ART_DIRS; ++row) {
        art.artDirEnabled[row] = StoredFlag(static_cast<QCheckBox*>(Cell(COL_ART_ENABLED, row)));
        StoreFieldText(static_cast<QLineEdit*>(Cell(COL_ART_DIRECTORY, row)),
                       art.artDirectory[row]);
        art.artDirPoints[row] = static_cast<QSpinBox*>(Cell(COL_ART_POINTS, row))->value();
    }
    art.artClearsExclusion = StoredFlag(form_->artClearsExclusionCheck);
    art.artInTotal = StoredFlag(form_->artInTotalCheck);
    return art;
}

void ArtDialog::StoreArtOptions() { art_ = Snapshot(); }

int ArtDialog::ValidateArtOptions() const { return varevor::ValidateArtOptions(Snapshot()); }

namespace {

std::string ArtDirectoryOf(const ArtSettings& art, int row) {
    return std::string(art.artDirectory[row], strnlen(art.artDirectory[row], NAME_FIELD_LEN));
}

}  // namespace

std::vector<int> UnreadableArtRows(const ArtSettings& art) {
    std::vector<int> rows;
    for (int row = 0; row < ART_DIRS; ++row) {
        if (art.artDirEnabled[row] == 0) continue;
        const std::string directory = ArtDirectoryOf(art, row);
        if (directory.empty()) continue;  // no directory: nothing to read, as in the run
        if (DirectoryListingError(directory) != 0) rows.push_back(row);
    }
    return rows;
}

std::string UnreadableArtText(const ArtSettings& art) {
    std::string listed;
    for (const int row : UnreadableArtRows(art)) {
        const std::string directory = ArtDirectoryOf(art, row);
        listed += "  #" + std::to_string(row + 1) + " " + directory + ": " +
                  std::strerror(DirectoryListingError(directory)) + "\n";
    }
    if (listed.empty()) return listed;
    return "These art directories are switched on but cannot be read, so they give no points:\n" +
           listed;
}

void ArtDialog::AcceptArtworkCallback() {
    const int broken = ValidateArtOptions();
    if (broken != 0) {
        ui_.ShowMessage("Error", ArtErrorText(broken));
        return;
    }
    // Kept if the user says so (a drive may be unplugged for now), but not
    // in silence; or cleared, or replaced by another folder.
    const std::vector<int> unreadable = UnreadableArtRows(Snapshot());
    if (!unreadable.empty()) {
        const Answer answer = ui_.Ask(
            "Warning",
            UnreadableArtText(Snapshot()) +
                "\nKeep them for when they can be read, clear them, or choose other directories?",
            Answer::Yes, {tr("&Keep"), tr("C&lear"), tr("C&hoose Other...")});
        if (answer == Answer::Cancel) {
            // Back in the panel, with the first one's directory to choose.
            BrowseArtCallback(unreadable.front());
            return;
        }
        if (answer == Answer::No) {
            for (const int row : unreadable) {
                // An emptied field switches its row off.
                static_cast<QLineEdit*>(Cell(COL_ART_DIRECTORY, row))->clear();
            }
        }
    }
    StoreArtOptions();
    accept();
}

void ArtDialog::BrowseArtCallback(int row) {
    const std::optional<QString> chosen =
        ui_.BrowseDirectory(QStringLiteral("Art Source #%1 directory").arg(row + 1),
                            static_cast<QLineEdit*>(Cell(COL_ART_DIRECTORY, row))->text(), false);
    if (!chosen) return;
    // A shortened path would name another directory: refuse it whole.
    if (PathBytes(*chosen).size() > static_cast<std::size_t>(MAX_TEXT_FIELD_BYTES)) {
        ui_.ShowMessage("Error", "The directory " + chosen->toStdString() +
                                     " is longer than 199 bytes and cannot be stored.  Choose a "
                                     "directory with a shorter path.\n");
        return;
    }
    static_cast<QLineEdit*>(Cell(COL_ART_DIRECTORY, row))->setText(*chosen);
    static_cast<QCheckBox*>(Cell(COL_ART_ENABLED, row))->setChecked(true);
}

void ArtworkOptionsCallback(QtUi& ui, QWidget* parent, ArtSettings& art) {
    ArtDialog dialog(ui, parent, art);
    dialog.PopulateArtOptions();
    if (ui.RunModal(dialog) == QDialog::Accepted) art = dialog.art();
}

}  // namespace varevor

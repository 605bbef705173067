// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/results_dialog.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <cstring>
#include <unordered_set>

#include "app/gui/qt_ui.h"
#include "app/gui/report_lines_model.h"
#include "app/gui/stored_fields.h"
#include "engine/candidates.h"
#include "run/run_report.h"
#include "ui_results.h"

namespace varevor {
namespace {

// The number of games of the last run, when the report is that run's: every
// candidate line names the file of the candidate table at its place.
int CountGames(const ReportLinesModel& model) {
    const int files = model.counts().files;
    if (files > MAX_ROM_FILES) return -1;
    std::unordered_set<int32_t> sets;
    for (int candidate = 0; candidate < files; ++candidate) {
        const QByteArray name = model.FileNameOfLine(candidate + ReportLinesModel::HEADING_LINES);
        if (name != fileNameArray[candidate]) return -1;
        sets.insert(romStructArray[candidate].setNumber);
    }
    return static_cast<int>(sets.size());
}

QString Number(int n) { return QLocale().toString(n); }

}  // namespace

ResultsDialog::ResultsDialog(QtUi& ui, QWidget* parent, QByteArray report, RunReports reports)
    : QDialog(parent),
      qtUi_(ui),
      reports_(std::move(reports)),
      saveDirectory_(QDir::homePath()),
      ui_(std::make_unique<Ui::ResultsDialog>()) {
    ui_->setupUi(this);
    model_ = new ReportLinesModel(std::move(report), this);
    ui_->reportView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(ui_->reportView->font());
    // Fixed-width: the longest line is as wide as that many M, plus the
    // item's text margins.
    model_->SetRowSize(QSize(metrics.horizontalAdvance(QString(model_->longestLine(), QLatin1Char('M'))) + 16,
                             metrics.height() + 2));
    ui_->reportView->setTextElideMode(Qt::ElideNone);
    ui_->reportView->setModel(model_);
    ui_->countsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ui_->resultsSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui_->resultsSplitter->setStretchFactor(0, 3);
    ui_->resultsSplitter->setStretchFactor(1, 1);
    ui_->artImageLabel->installEventFilter(this);
    ShowCounts();
    ApplyFilter(QString());
    ShowArtOfRow(-1);

    connect(ui_->filterEdit, &QLineEdit::textChanged, this, &ResultsDialog::ApplyFilter);
    connect(ui_->reportView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowArtOfRow(current.isValid() ? current.row() : -1); });
    connect(ui_->artChoiceCombo, &QComboBox::currentIndexChanged, this, &ResultsDialog::ShowArtFile);
    ui_->saveJsonButton->setEnabled(static_cast<bool>(reports_.json));
    ui_->saveCsvButton->setEnabled(static_cast<bool>(reports_.csv));
    connect(ui_->saveJsonButton, &QPushButton::clicked, this,
            [this] { SaveReport(QStringLiteral("JSON"), reports_.json); });
    connect(ui_->saveCsvButton, &QPushButton::clicked, this,
            [this] { SaveReport(QStringLiteral("CSV"), reports_.csv); });
    connect(ui_->continueButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ResultsDialog::~ResultsDialog() = default;

void ResultsDialog::ShowCounts() {
    const ReportCounts& counts = model_->counts();
    const int games = CountGames(*model_);
    const QString files = games >= 0 ? tr("%1 files in %2 games").arg(Number(counts.files), Number(games))
                                     : tr("%1 files").arg(Number(counts.files));
    ui_->countsLabel->setText(tr("%1: %2 chosen, %3 excluded, %4 below the cutoff, %5 outranked")
                                  .arg(files, Number(counts.chosen), Number(counts.excluded),
                                       Number(counts.belowCutoff), Number(counts.outranked)));
}

void ResultsDialog::ApplyFilter(const QString& text) {
    model_->SetFilter(text);
    const int shown = model_->rowCount() - std::min(model_->rowCount(), int{ReportLinesModel::HEADING_LINES});
    ui_->shownLabel->setText(text.isEmpty() ? QString()
                                            : tr("%1 of %2 files").arg(Number(shown), Number(model_->counts().files)));
    // With a filter, the first file found is selected and its art shown.
    if (!text.isEmpty() && shown > 0) {
        ui_->reportView->setCurrentIndex(model_->index(ReportLinesModel::HEADING_LINES));
    } else {
        ShowArtOfRow(-1);
    }
}

void ResultsDialog::ShowArtOfRow(int row) {
    const int candidate = row >= 0 ? model_->CandidateOfRow(row) : -1;
    artFiles_.clear();
    // The art of the candidate table only belongs to this line when the
    // table still holds the file the line names.
    if (candidate >= 0 && candidate < MAX_ROM_FILES &&
        model_->FileNameOfLine(model_->LineOfRow(row)) == fileNameArray[candidate]) {
        artFiles_ = FindArtFiles(candidate);
    }
    {
        const QSignalBlocker block(ui_->artChoiceCombo);
        ui_->artChoiceCombo->clear();
        for (const ArtFile& file : artFiles_) {
            const QString name = QString::fromUtf8(file.path.c_str()).section(QLatin1Char('/'), -1);
            ui_->artChoiceCombo->addItem(tr("Art directory #%1: %2").arg(file.slot + 1).arg(name));
        }
        ui_->artChoiceCombo->setVisible(artFiles_.size() > 1);
    }
    if (artFiles_.empty()) {
        art_ = QImage();
        ui_->artImageLabel->setPixmap(QPixmap());
        ui_->artImageLabel->setText(candidate >= 0 ? tr("No artwork") : QString());
        ui_->artCaptionLabel->setText(candidate >= 0 ? tr("No art directory gave this file points.")
                                                     : tr("Select a file to see its artwork."));
        return;
    }
    ShowArtFile(0);
}

void ResultsDialog::ShowArtFile(int index) {
    if (index < 0 || index >= static_cast<int>(artFiles_.size())) return;
    const ArtFile& file = artFiles_[static_cast<std::size_t>(index)];
    const QString path = QString::fromUtf8(file.path.c_str());
    QImageReader reader(path);
    art_ = reader.read();
    const QString points = tr("Art directory #%1 gives %2 points").arg(file.slot + 1).arg(file.points);
    if (art_.isNull()) {
        ui_->artImageLabel->setPixmap(QPixmap());
        ui_->artImageLabel->setText(tr("Not a picture"));
        ui_->artCaptionLabel->setText(points + ":\n" + path);
        return;
    }
    ui_->artImageLabel->setText(QString());
    ui_->artCaptionLabel->setText(
        tr("%1:\n%2\n%3 x %4 pixels").arg(points, path).arg(art_.width()).arg(art_.height()));
    ScaleArt();
}

void ResultsDialog::ScaleArt() {
    if (art_.isNull()) return;
    const QSize room = ui_->artImageLabel->contentsRect().size();
    if (room.isEmpty()) return;
    const qreal ratio = ui_->artImageLabel->devicePixelRatioF();
    QImage scaled = art_.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    ui_->artImageLabel->setPixmap(QPixmap::fromImage(scaled));
}

void ResultsDialog::SaveReport(const QString& kind, const std::function<std::string()>& make) {
    if (!make) return;
    const QString extension = kind.toLower();
    const std::optional<QString> chosen = qtUi_.AskSaveFile(
        tr("Save %1 Report").arg(kind),
        QDir(saveDirectory_).filePath(QStringLiteral("varevor-results.") + extension),
        tr("%1 files (*.%2)").arg(kind, extension));
    if (!chosen || chosen->isEmpty()) return;
    const std::string path = PathBytes(*chosen);
    std::string error = reports_.refusal ? reports_.refusal(path) : std::string();
    if (!error.empty() || !WriteRunReport(path, make(), error)) {
        ui_->saveStatusLabel->clear();
        ui_->saveStatusLabel->setToolTip(QString());
        qtUi_.ShowMessage("Error", "Could not write the " + kind.toStdString() + " report " + path +
                                       ": " + error + "\n");
        return;
    }
    saveDirectory_ = QFileInfo(*chosen).absolutePath();
    ui_->saveStatusLabel->setText(
        tr("%1 report saved: %2").arg(kind, QFileInfo(*chosen).fileName()));
    ui_->saveStatusLabel->setToolTip(*chosen);
}

bool ResultsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->artImageLabel && event->type() == QEvent::Resize) ScaleArt();
    return QDialog::eventFilter(watched, event);
}

}  // namespace varevor

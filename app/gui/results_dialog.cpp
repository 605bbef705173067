// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/results_dialog.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTreeView>
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "app/gui/qt_ui.h"
#include "app/gui/results_table_model.h"
#include "app/gui/screen_fit.h"
#include "app/gui/stored_fields.h"
#include "engine/candidates.h"
#include "engine/selection_reason.h"
#include "run/report/clone_list_text.h"
#include "run/report/passed_over_text.h"
#include "run/report/run_report.h"
#include "run/run_context.h"
#include "ui_results.h"

namespace varevor {
namespace {

QString Number(int n) { return QLocale().toString(n); }

// How many lines of warnings the panel shows before they scroll.
constexpr int WARNING_LINES_SHOWN = 6;
// How many files the table shows with every game open.
constexpr int OPEN_GAMES_UP_TO = 10000;

}  // namespace

ResultsDialog::ResultsDialog(QtUi& ui, QWidget* parent, QByteArray report, RunReports reports)
    : QDialog(parent),
      qtUi_(ui),
      reports_(std::move(reports)),
      saveDirectory_(QDir::homePath()),
      ui_(std::make_unique<Ui::ResultsDialog>()) {
    ui_->setupUi(this);
    model_ = new ResultsTableModel(std::move(report), this);
    ofTables_ = ReportIsOfTheTables();
    if (ofTables_) {
        std::vector<int32_t> games(static_cast<std::size_t>(model_->counts().files));
        for (std::size_t k = 0; k < games.size(); ++k)
            games[k] = reports_.run->tables.records[k].setNumber;
        model_->SetGames(games);
        ShowGroups();
        model_->SetExplanation([this](int candidate) { return Explanation(candidate); });
    }
    SetUpTable();
    ui_->countsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ui_->resultsSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui_->resultsSplitter->setStretchFactor(0, 1);
    ui_->resultsSplitter->setStretchFactor(1, 0);
    // Two lines for the reason, whether the line at hand needs them or not,
    // so that the list does not change height from one line to the next.
    ui_->reasonLabel->setMinimumHeight(2 * ui_->reasonLabel->fontMetrics().lineSpacing());
    ui_->reasonLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui_->artImageLabel->installEventFilter(this);
    ui_->filterEdit->installEventFilter(this);
    SizeArtPane();
    ShowCounts();
    ShowWarnings();
    // A new order or filter is a new table: its games open again.
    connect(model_, &QAbstractItemModel::modelReset, this, &ResultsDialog::OpenGames);
    ApplyFilter();
    ShowLine(QModelIndex());

    connect(ui_->filterEdit, &QLineEdit::textChanged, this, &ResultsDialog::ApplyFilter);
    connect(ui_->resultFilterCombo, &QComboBox::currentIndexChanged, this,
            &ResultsDialog::ApplyFilter);
    connect(ui_->reportView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ResultsDialog::ShowLine);
    connect(ui_->artChoiceCombo, &QComboBox::currentIndexChanged, this,
            &ResultsDialog::ShowArtFile);
    ui_->saveJsonButton->setEnabled(static_cast<bool>(reports_.json));
    ui_->saveCsvButton->setEnabled(static_cast<bool>(reports_.csv));
    connect(ui_->saveJsonButton, &QPushButton::clicked, this,
            [this] { SaveReport(QStringLiteral("JSON"), reports_.json); });
    connect(ui_->saveCsvButton, &QPushButton::clicked, this,
            [this] { SaveReport(QStringLiteral("CSV"), reports_.csv); });
    if (reports_.dryRun) {
        // Nothing is copied from a dry run's report.
        ui_->continueButton->hide();
        ui_->cancelButton->setText(tr("C&lose"));
    }
    connect(ui_->continueButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ui_->filterEdit->setFocus();
}

ResultsDialog::~ResultsDialog() {
    // The model goes before the view: the view's persistent indexes of its
    // open games are then dropped at once instead of one by one, which took
    // minutes for thousands of games.
    delete model_;
}

bool ResultsDialog::ReportIsOfTheTables() const {
    // Every candidate line names the run's candidate at its place.
    if (reports_.run == nullptr) return false;
    const RunTables& tables = reports_.run->tables;
    const int files = model_->counts().files;
    if (static_cast<std::size_t>(files) >
        std::min(tables.candidates.size(), tables.records.size())) {
        return false;
    }
    for (int candidate = 0; candidate < files; ++candidate) {
        const QByteArray name = model_->DisplayNameOf(candidate);
        const std::string expected =
            DisplayName(tables.candidates[static_cast<std::size_t>(candidate)]);
        if (name !=
            QByteArray::fromRawData(expected.data(), static_cast<qsizetype>(expected.size()))) {
            return false;
        }
    }
    return true;
}

void ResultsDialog::ShowCounts() {
    const ReportCounts& counts = model_->counts();
    int games = -1;
    if (ofTables_) {
        std::unordered_set<int32_t> sets;
        for (int candidate = 0; candidate < counts.files; ++candidate)
            sets.insert(reports_.run->tables.records[candidate].setNumber);
        games = static_cast<int>(sets.size());
    }
    const QString files = games >= 0
                              ? tr("%1 files in %2 games").arg(Number(counts.files), Number(games))
                              : tr("%1 files").arg(Number(counts.files));
    ui_->countsLabel->setText(tr("%1: %2 chosen, %3 excluded, %4 below the cutoff, %5 outranked")
                                  .arg(files, Number(counts.chosen), Number(counts.excluded),
                                       Number(counts.belowCutoff), Number(counts.outranked)));
    // What the scan left alone, in the words of the log and results.txt.
    ui_->passedOverLabel->setText(reports_.passedOver.empty()
                                      ? QString()
                                      : QString::fromLatin1(PASSED_OVER_LABEL) +
                                            QStringLiteral(": ") + ToQString(reports_.passedOver));
    ui_->passedOverLabel->setVisible(!reports_.passedOver.empty());
}

void ResultsDialog::ShowWarnings() {
    const std::vector<std::string>& warnings = reports_.warnings;
    ui_->warningsPane->setVisible(!warnings.empty());
    if (warnings.empty()) return;
    QStringList lines;
    for (const std::string& warning : warnings) lines << ToQString(warning).trimmed();
    const QString all = lines.join(QLatin1Char('\n'));
    // The count line stays one line whatever the warnings say; the whole
    // list is in the bounded view under it.
    const QString count = warnings.size() == 1
                              ? tr("1 warning")
                              : tr("%1 warnings").arg(Number(static_cast<int>(warnings.size())));
    ui_->warningLabel->setText(count + QStringLiteral(": ") + lines.front().section('\n', 0, 0));
    ui_->warningLabel->setToolTip(lines.front());
    QPalette palette = ui_->warningLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(0xa0, 0x30, 0x00));
    ui_->warningLabel->setPalette(palette);
    QFont bold = ui_->warningLabel->font();
    bold.setBold(true);
    ui_->warningLabel->setFont(bold);
    ui_->warningDetailsView->setPlainText(all);
    const int lineCount = static_cast<int>(all.count(QLatin1Char('\n'))) + 1;
    SizeWarningDetails(lineCount);
    connect(ui_->warningDetailsButton, &QPushButton::toggled, this,
            &ResultsDialog::ShowWarningDetails);
    // A few warnings are shown at once; many wait for the button.
    ui_->warningDetailsButton->setChecked(lineCount <= WARNING_LINES_SHOWN);
    ShowWarningDetails(ui_->warningDetailsButton->isChecked());
}

void ResultsDialog::SizeWarningDetails(int lineCount) {
    QPlainTextEdit* details = ui_->warningDetailsView;
    // At most a few lines high, so that no number of warnings pushes the
    // table and the buttons off the screen; the rest scrolls.
    const int shownLines = std::min(lineCount, WARNING_LINES_SHOWN);
    // Lines are not wrapped: room for the sideways scroll bar a long path needs.
    details->setFixedHeight(shownLines * details->fontMetrics().lineSpacing() +
                            2 * static_cast<int>(details->document()->documentMargin()) +
                            2 * details->frameWidth() +
                            details->horizontalScrollBar()->sizeHint().height());
}

void ResultsDialog::ShowWarningDetails(bool shown) {
    ui_->warningDetailsView->setVisible(shown);
    ui_->warningDetailsButton->setText(shown ? tr("Hide &details") : tr("Show &details..."));
}

void ResultsDialog::SetUpTable() {
    QTreeView* view = ui_->reportView;
    view->setModel(model_);
    QHeaderView* header = view->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ResultsTableModel::NameColumn, QHeaderView::Stretch);
    // Widths from the font, never from the rows: a million rows open at once.
    const QFontMetrics metrics(view->font());
    const int margin = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    // A heading needs room for its title, its margins and the sort arrow.
    const int headingExtra = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize) +
                             3 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
    const auto fit = [&](int column, const QString& widest) {
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        header->resizeSection(
            column, std::max(metrics.horizontalAdvance(widest) + margin,
                             header->fontMetrics().horizontalAdvance(title) + headingExtra));
    };
    fit(ResultsTableModel::ResultColumn, QStringLiteral("WILL COPY   "));
    for (int column : {ResultsTableModel::PointsColumn, ResultsTableModel::RegionColumn,
                       ResultsTableModel::OptionColumn, ResultsTableModel::TextColumn,
                       ResultsTableModel::ArtColumn}) {
        fit(column, model_->WidestNumber(column));
    }
    // A folder or an archive column only for a run that has them.
    for (int column : {ResultsTableModel::FolderColumn, ResultsTableModel::ArchiveColumn}) {
        fit(column, QString(16, QLatin1Char('x')));
        header->setSectionHidden(column, !model_->AnyFileHas(column));
    }
    // No sort indicator at first: the report's own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
}

void ResultsDialog::OpenGames() {
    // Opening every game walks every row once; beyond a few thousand files
    // the games stay closed (each names its chosen file) until a filter
    // narrows them.
    if (model_->shownFiles() <= OPEN_GAMES_UP_TO) ui_->reportView->expandAll();
}

void ResultsDialog::ApplyFilter() {
    const QString text = ui_->filterEdit->text();
    const auto kind =
        static_cast<ResultFilter>(std::max(0, ui_->resultFilterCombo->currentIndex()));
    model_->SetFilter(text, kind);
    const int shown = model_->shownFiles();
    const bool filtered = !text.isEmpty() || kind != ResultFilter::All;
    ui_->shownLabel->setText(
        filtered ? tr("%1 of %2 files").arg(Number(shown), Number(model_->counts().files))
                 : QString());
    // With a filter, the first file found is selected and its art shown.
    if (filtered && shown > 0) {
        ui_->reportView->setCurrentIndex(model_->FirstFile());
    } else {
        ShowLine(QModelIndex());
    }
}

void ResultsDialog::ShowLine(const QModelIndex& index) {
    int candidate = model_->CandidateOf(index);
    // What the tables say of a candidate belongs to this line only while
    // they still hold the run the report is of.
    if (!ofTables_) candidate = -1;
    ui_->reasonLabel->setText(Explanation(candidate));
    ShowArtOfCandidate(index.isValid() ? candidate : -1);
    if (index.isValid() && candidate < 0) ui_->artCaptionLabel->setText(QString());
}

QString ResultsDialog::Explanation(int candidate) const {
    if (candidate < 0 || !ofTables_) return QString();
    const RunTables& tables = reports_.run->tables;
    return ToQString(ExplainSelection(reports_.run->settings, tables.candidates, tables.records,
                                      candidate, &tables.groups)) +
           GroupLine(candidate);
}

void ResultsDialog::ShowGroups() {
    const RunTables& tables = reports_.run->tables;
    if (!UsesCloneLists(tables)) return;
    std::vector<QString> groups(static_cast<std::size_t>(model_->counts().files));
    for (std::size_t k = 0; k < groups.size(); ++k) groups[k] = ToQString(GroupNameOf(tables, k));
    model_->SetGroupNames(std::move(groups));
}

QString ResultsDialog::GroupLine(int candidate) const {
    const RunTables& tables = reports_.run->tables;
    const auto at = static_cast<std::size_t>(candidate);
    const int32_t group = tables.groups.GroupAt(at);
    if (group < 0) return QString();
    const std::string& list = tables.groups.lists[static_cast<std::size_t>(group)];
    const QString by = list == USER_GROUPS_NAME ? tr("by your own groups")
                                                : tr("by the %1 clone list").arg(ToQString(list));
    return QLatin1Char('\n') + tr("Game: %1, %2").arg(ToQString(GroupNameOf(tables, at)), by);
}

void ResultsDialog::ShowArtOfCandidate(int candidate) {
    artFiles_.clear();
    if (candidate >= 0) {
        const RunTables& tables = reports_.run->tables;
        const std::size_t at = static_cast<std::size_t>(candidate);
        artFiles_ = FindArtFiles(reports_.run->settings.artOptionStruct, tables.candidates[at].name,
                                 at < tables.artSlots.size() ? tables.artSlots[at] : 0);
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
        ui_->artCaptionLabel->setText(
            candidate >= 0 ? tr("No art directory gave this file points.")
                           : tr("Select a file to see its artwork and why it got its mark."));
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
    const QString points =
        tr("Art directory #%1 gives %2 points").arg(file.slot + 1).arg(file.points);
    ui_->artCaptionLabel->setToolTip(path);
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

void ResultsDialog::SizeArtPane() {
    const QRect room = AvailableScreenRect(this);
    // The artwork keeps one width whatever the selected line's caption
    // says; a narrow screen leaves more of its width to the report.
    ui_->artPane->setFixedWidth(std::clamp(room.width() / 4, 200, 300));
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
    if (watched == ui_->filterEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the filter filters; it never reaches a button of the panel.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ApplyFilter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace varevor

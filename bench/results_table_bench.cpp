// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the desktop program's results panel on the offscreen platform over
// a run of many files (three per game, a million by default) and prints how
// long the panel takes until it is shown and painted, how long each filter,
// result choice and sort takes until the table is painted again, and how
// long it takes to close.

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/gui/qt_ui.h"
#include "app/gui/results_dialog.h"
#include "app/gui/results_table_model.h"
#include "engine/candidates.h"
#include "run/report/results_report.h"
#include "run/run_context.h"

namespace {

// A run's tables as selection leaves them: per game a chosen (U) dump, an
// outranked (J) one and an excluded [b] one, some in folders, some members
// of an archive.
void FillTables(int files, varevor::RunTables& tables) {
    const char* regions[] = {"(U) [!]", "(J)", "(U) [b1]"};
    const int32_t results[] = {varevor::RESULT_WILL_COPY, varevor::RESULT_OUTRANKED,
                               varevor::RESULT_EXCLUDED};
    tables.candidates.reserve(static_cast<std::size_t>(files));
    tables.records.reserve(static_cast<std::size_t>(files));
    for (int k = 0; k < files; ++k) {
        const int game = k / 3;
        varevor::Candidate candidate(
            "Game " + std::to_string(game) + " " + regions[k % 3] + ".zip",
            game % 4 == 0 ? "Systems/System " + std::to_string(game % 7) : std::string());
        if (game % 10 == 1) {
            candidate.kind = varevor::CandidateKind::ArchiveMember;
            candidate.EditExtra().container = "Pack " + std::to_string(game / 100) + ".7z";
        }
        tables.candidates.push_back(std::move(candidate));
        const int32_t region = k % 3 == 1 ? 13 : 19;
        const int32_t option = k % 3 == 0 ? 1 : 0;
        tables.records.push_back({game, region, option, 0, k % 3 == 2 ? 1 : 0, 0, results[k % 3],
                                  k % 3 == 2 ? 0 : region + option});
    }
}

std::string Report(const varevor::RunTables& tables) {
    std::string report = std::string(varevor::RESULTS_HEADER) + "\n";
    for (std::size_t k = 0; k < tables.candidates.size(); ++k)
        varevor::AppendResultLine(report, varevor::DisplayName(tables.candidates[k]),
                                  tables.records[k]);
    return report;
}

// Seconds from the start of `change` until the panel is painted again.
template <typename Change>
double Timed(QWidget& panel, Change change) {
    QElapsedTimer timer;
    timer.start();
    change();
    QCoreApplication::processEvents();
    panel.grab();
    return timer.nsecsElapsed() / 1e9;
}

// What the filter would cost as a QSortFilterProxyModel over a list of the
// same names: it walks every name's QString for each text typed, and puts
// back the rows an emptied filter shows again one range at a time.
void ProxyFilterFigures(const varevor::ResultsTableModel& model) {
    QStringList names;
    names.reserve(model.counts().files);
    for (int k = 0; k < model.counts().files; ++k)
        names << QString::fromUtf8(model.DisplayNameOf(k));
    QStringListModel list(names);
    QSortFilterProxyModel proxy;
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&list);
    for (const char* text : {"game 12345", "(j)", ""}) {
        QElapsedTimer timer;
        timer.start();
        proxy.setFilterFixedString(QString::fromLatin1(text));
        std::printf(
            "%-52s %9.3f %9d\n",
            (std::string("for comparison, a proxy model's filter \"") + text + "\"").c_str(),
            timer.nsecsElapsed() / 1e9, proxy.rowCount());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    CLI::App options{"Time the desktop program's results panel over many files",
                     "varevor-results-bench"};
    int files = 1000000;
    bool compareProxy = false;
    options.add_option("--files", files, "Files of the run")->capture_default_str();
    options.add_flag("--compare-proxy", compareProxy,
                     "Also time a QSortFilterProxyModel's filter over the same names (emptying "
                     "it takes minutes for a million)");
    CLI11_PARSE(options, argc, argv);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    QApplication app(argc, argv);
    varevor::QtUi ui;
    varevor::RunContext run(ui);
    FillTables(std::max(files, 1), run.tables);
    const std::string report = Report(run.tables);
    varevor::RunReports reports;
    reports.run = &run;

    QElapsedTimer opening;
    opening.start();
    auto* shown = new varevor::ResultsDialog(
        ui, nullptr, QByteArray(report.data(), static_cast<qsizetype>(report.size())), reports);
    varevor::ResultsDialog& panel = *shown;
    panel.resize(1200, 800);
    panel.show();
    QCoreApplication::processEvents();
    panel.grab();
    const double openSeconds = opening.nsecsElapsed() / 1e9;

    auto* filter = panel.findChild<QLineEdit*>("filterEdit");
    auto* choice = panel.findChild<QComboBox*>("resultFilterCombo");
    auto* view = panel.findChild<QTreeView*>("reportView");
    const auto* model = qobject_cast<const varevor::ResultsTableModel*>(view->model());
    std::printf("%d files in %d games\n", model->counts().files, model->shownGames());
    std::printf("%-52s %9s %9s\n", "results panel (seconds)", "time", "shown");
    std::printf("%-52s %9.3f %9d\n", "opened, shown and painted", openSeconds, model->shownFiles());
    const auto row = [&](const char* what, double seconds) {
        std::printf("%-52s %9.3f %9d\n", what, seconds, model->shownFiles());
    };
    // A text typed at once, as a paste; each key of a typed text filters alike.
    row("filter \"game 12345\" typed", Timed(panel, [&] { filter->setText("game 12345"); }));
    row("filter \"(j)\"", Timed(panel, [&] { filter->setText("(j)"); }));
    row("filter \"zzz\" (nothing found)", Timed(panel, [&] { filter->setText("zzz"); }));
    row("filter emptied", Timed(panel, [&] { filter->clear(); }));
    row("result choice: chosen", Timed(panel, [&] { choice->setCurrentIndex(1); }));
    row("result choice: all files", Timed(panel, [&] { choice->setCurrentIndex(0); }));
    row("sorted by points, descending", Timed(panel, [&] {
            view->sortByColumn(varevor::ResultsTableModel::PointsColumn, Qt::DescendingOrder);
        }));
    row("sorted by name, ascending", Timed(panel, [&] {
            view->sortByColumn(varevor::ResultsTableModel::NameColumn, Qt::AscendingOrder);
        }));
    row("report order again",
        Timed(panel, [&] { view->header()->setSortIndicator(-1, Qt::AscendingOrder); }));
    if (compareProxy) ProxyFilterFigures(*model);

    QElapsedTimer closing;
    closing.start();
    delete shown;
    std::printf("%-52s %9.3f\n", "closed", closing.nsecsElapsed() / 1e9);
    return 0;
}

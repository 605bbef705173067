// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the desktop program's real main window on the offscreen platform
// over a generated collection (see varevor-generate-collection) and prints
// how long a sorting run takes from the click on "Sort and Copy" until the
// report is ready for the results panel, against varevor-cli's dry run of
// the same collection, how long the results panel takes until it is shown
// and painted, and how long the options panel's live results take from one
// edit of a table cell until they are shown again.

#include <CLI/CLI.hpp>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/gui/live_results_pane.h"
#include "app/gui/main_window.h"
#include "app/gui/options_dialog.h"
#include "app/gui/qt_ui.h"

namespace {

// The desktop program's UI services, noting when the run hands over its
// report and when the results panel is up.
class TimedUi : public varevor::QtUi {
public:
    explicit TimedUi(varevor::PopupHooks hooks) : QtUi(std::move(hooks)) {}

    varevor::ResultsButton RunResultsPanel(std::string_view reportText,
                                           const varevor::RunReports& reports) override {
        reportReadyNs = clock.nsecsElapsed();
        return QtUi::RunResultsPanel(reportText, reports);
    }

    QElapsedTimer clock;
    qint64 reportReadyNs = 0;
};

struct Summary {
    double median = 0, min = 0, max = 0;
};

Summary Summarize(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return {seconds[(seconds.size() - 1) / 2], seconds.front(), seconds.back()};
}

void Row(const char* what, const Summary& s) {
    std::printf("%-48s %9.3f %9.3f %9.3f\n", what, s.median, s.min, s.max);
}

// How long one run may take before the benchmark gives up on it.
constexpr qint64 kMostRunMs = 600000;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    CLI::App options{"Time the desktop program's sorting run against the command line's",
                     "varevor-gui-bench"};
    std::string dataDir;
    std::string cli;
    int runs = 5;
    options.add_option("--data-dir", dataDir, "Data directory of the generated collection")
        ->required();
    options.add_option("--cli", cli, "varevor-cli to compare with (left out: not compared)");
    options.add_option("--runs", runs, "Runs of each side")->capture_default_str();
    CLI11_PARSE(options, argc, argv);
    runs = std::max(runs, 1);

    QApplication app(argc, argv);
    QElapsedTimer* clock = nullptr;
    qint64 panelReadyNs = 0;
    varevor::PopupHooks hooks;
    // The run's messages; the results panel is cancelled, so nothing is copied.
    hooks.message = [](const QString& title, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text.trimmed()));
    };
    hooks.modal = [&](QDialog& dialog) {
        if (auto* question = qobject_cast<QMessageBox*>(&dialog)) {
            // Show the results first; keep the stored tables when a preset
            // that fits the names is offered, so both sides score alike.
            const bool results = question->windowTitle() == QLatin1String("Results Option");
            QAbstractButton* answer =
                question->button(results ? QMessageBox::Yes : QMessageBox::No);
            if (answer != nullptr) answer->click();
            return;
        }
        QCoreApplication::processEvents();  // the panel's first paint
        panelReadyNs = clock->nsecsElapsed();
        dialog.reject();  // Cancel: nothing is copied
    };
    TimedUi ui(std::move(hooks));
    clock = &ui.clock;

    const QTemporaryDir destination;
    std::vector<double> desktop;
    std::vector<double> panel;
    for (int run = 0; run <= runs; ++run) {  // run 0 warms the caches
        // Each window holds its own settings, loaded afresh from the data
        // directory.
        varevor::MainWindow window(ui, dataDir);
        window.LoadSettings();
        // The run refuses an empty destination; it never copies into it here.
        window.findChild<QLineEdit*>("destinationDirEdit")->setText(destination.path());
        window.show();
        QCoreApplication::processEvents();
        auto* sort = window.findChild<QPushButton*>("sortButton");
        ui.reportReadyNs = 0;
        ui.clock.start();
        sort->click();
        // The run works on a thread of its own; the window keeps answering
        // its questions and the panel meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (window.running() && waited.elapsed() < kMostRunMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (ui.reportReadyNs == 0) {
            std::fprintf(stderr, "the run did not reach the results panel\n");
            return 1;
        }
        if (run == 0) continue;
        desktop.push_back(ui.reportReadyNs / 1e9);
        panel.push_back((panelReadyNs - ui.reportReadyNs) / 1e9);
    }

    std::vector<double> command;
    if (!cli.empty()) {
        for (int run = 0; run <= runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            process.start(QString::fromStdString(cli),
                          {"sort", "--data-dir", QString::fromStdString(dataDir), "--dry-run"});
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                std::fprintf(stderr, "%s failed\n", cli.c_str());
                return 1;
            }
            if (run > 0) command.push_back(timer.nsecsElapsed() / 1e9);
        }
    }

    std::printf("%-48s %9s %9s %9s\n", "desktop program (seconds)", "median", "min", "max");
    const Summary d = Summarize(desktop);
    Row("sorting run, click to report", d);
    if (!command.empty()) {
        const Summary c = Summarize(command);
        Row("varevor-cli sort --dry-run", c);
        std::printf("%-48s %8.2fx\n", "  ratio (target at most 1.1x)", d.median / c.median);
    }
    Row("results panel shown and painted (target < 0.3)", Summarize(panel));

    // The options panel's live results: one edit of a region row's points
    // until the pane shows the new winners and is painted.
    varevor::MainWindow window(ui, dataDir);
    window.LoadSettings();
    window.show();
    varevor::OptionsDialog optionsPanel(ui, &window, window.settings());
    QElapsedTimer opening;
    opening.start();
    optionsPanel.PopulateOptions();
    optionsPanel.show();
    QCoreApplication::processEvents();
    const double openSeconds = opening.nsecsElapsed() / 1e9;
    auto* points = qobject_cast<QSpinBox*>(optionsPanel.Cell(varevor::COL_REGION_POINTS, 0));
    std::vector<double> edits;
    for (int edit = 0; edit <= 4 * runs; ++edit) {
        QElapsedTimer timer;
        timer.start();
        points->setValue(edit % 2 == 0 ? -50 : 10 + edit);
        QCoreApplication::processEvents();   // the update waits for the edit's events
        optionsPanel.liveResults()->grab();  // and is painted
        if (edit > 0) edits.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::printf("%-48s %9.3f\n", "options panel opened with live results", openSeconds);
    Row("one edit to refreshed live results", Summarize(edits));
    return 0;
}

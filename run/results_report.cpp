// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/results_report.h"

#include <cstdio>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/copy_stage.h"
#include "run/escape_text.h"
#include "run/progress.h"
#include "run/report_path.h"
#include "run/run_report.h"
#include "run/run_warnings.h"
#include "run/text_format.h"
#include "settings/replacing_file.h"

namespace varevor {

void AppendResultLine(std::string& out, int i) {
    // "%s|  %4.1d (%3.1d/%3.1d/%3.1d/%3.1d)| %s\n", without printf.
    const RomRecord& rom = romStructArray[i];
    out += ResultLabel(rom.resultCode);
    out += "|  ";
    AppendPadded(out, rom.totalPoints, 4);
    out += " (";
    AppendPadded(out, rom.regionPoints, 3);
    out += '/';
    AppendPadded(out, rom.optionPoints, 3);
    out += '/';
    AppendPadded(out, rom.textPoints, 3);
    out += '/';
    AppendPadded(out, rom.artPoints, 3);
    out += ")| ";
    AppendOnOneLine(out, fileNameArray[i]);
    out += '\n';
}


int ShowInfo(RunContext& context, int count) {
    UiServices& ui = context.ui;
    std::string report;
    report.reserve(static_cast<std::size_t>(count) * 80 + 64);
    report += RESULTS_HEADER;
    report += "\n";
    for (int i = 0; i < count; ++i) AppendResultLine(report, i);

    const std::filesystem::path path = context.dataDirectory / RESULTS_FILE_NAME;
    // Through a temporary file and a rename: the report on disk is always
    // one run's whole report, and a failed write leaves the old one.
    ReplacingFile file(path);
    file.Write(report);
    if (file.Commit() != 0) {
        // Without a report there is nothing to decide on: end the run here
        // instead of leaving the user on a progress panel with nothing to do.
        context.outcome.reportFailed = true;
        ui.SetWaitCursor(false);
        ui.DiscardProgressPanel();
        ui.ShowMessage("Error", "Could not write the results report " + path.string() +
                                    " - no files copied\n");
        return -1;
    }

    context.outcome.summary.resultsFile = path;
    ui.SetWaitCursor(false);
    ui.ShowRunSummary(context.outcome.summary);
    // The panel may save the reports for scripts as they stand before the
    // copy: every chosen file not copied yet.
    RunReports reports;
    reports.json = [&context] { return JsonRunReport(context); };
    reports.csv = [&context] { return CsvRunReport(context); };
    reports.dryRun = context.dryRun;
    const bool panelShown = !context.dryRun || context.outcome.showResults;
    // What the run found out on its way is said before anything is decided.
    if (panelShown && ui.ResultsPanelShowsWarnings()) {
        reports.warnings = RunWarnings(context.outcome);
    } else {
        ShowRunWarnings(context);
    }
    reports.refusal = [&context](const std::string& path) {
        return ReportPathRefusal(path, RunPlaces{context.outcome.source, context.outcome.destination,
                                                 context.dataDirectory});
    };
    if (context.dryRun) {
        // A dry run shows the report when asked to, and never copies.
        if (panelShown) ui.RunResultsPanel(report, reports);
        ExitResultsCallback(context, ResultsButton::Continue);
        return 0;
    }
    ExitResultsCallback(context, ui.RunResultsPanel(report, reports));
    return 0;
}

int ExitResultsCallback(RunContext& context, ResultsButton button) {
    UiServices& ui = context.ui;
    ui.SetWaitCursor(true);
    if (button == ResultsButton::Continue) {
        UpdateStatus(context, "Preparing to copy files...");
        if (!context.cancel.Cancelled()) {
            if (context.preview) {
                // The panel that was just closed said everything already.
                ui.DiscardProgressPanel();
            } else if (context.dryRun) {
                FinishDryRun(context, context.outcome.chosen);
            } else {
                CopyBestRoms(context, context.outcome.chosen);
            }
        }
    } else {
        ui.DiscardProgressPanel();
        context.outcome.cancelled = true;
        const CopyMessage message = DescribeDeclinedCopy(context.transfer.mode);
        ui.ShowMessage(message.title, message.text);
    }
    ui.SetWaitCursor(false);
    return 0;
}

}  // namespace varevor

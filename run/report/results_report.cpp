// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/results_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/replacing_file.h"
#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/escape_text.h"
#include "run/report/clone_list_text.h"
#include "run/report/passed_over_text.h"
#include "run/report/report_lines.h"
#include "run/report/report_path.h"
#include "run/report/run_report.h"
#include "run/report/run_warnings.h"
#include "run/select/file_limit.h"
#include "run/text_format.h"

namespace varevor {

namespace {

// The points of a result line: "%s|  %4.1d (%3.1d/%3.1d/%3.1d/%3.1d)| ",
// without printf.
void AppendResultPoints(std::string& out, const RomRecord& rom) {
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
}

}  // namespace

void AppendResultLine(std::string& out, std::string_view name, const RomRecord& rom) {
    AppendResultPoints(out, rom);
    AppendOnOneLine(out, name);
    out += '\n';
}

void AppendCandidateResultLine(std::string& out, const Candidate& candidate, const RomRecord& rom) {
    AppendResultPoints(out, rom);
    AppendDisplayNameOnOneLine(out, candidate);
    out += '\n';
}

namespace {

// The clone lists the sets were made by, last, after a blank line; nothing
// for a run without lists.
void AppendCloneLists(std::string& report, const RunTables& tables) {
    if (!UsesCloneLists(tables)) return;
    report += "\n";
    for (const std::string& line : CloneListLines(tables)) report += line + "\n";
    for (const std::string& line : JoinedGamesLines(tables)) report += line + "\n";
}

// The closing lines of the report: what the scan left alone, after a
// blank line that ends the candidates, what the limit left out, what
// becomes of the chosen files that cannot be copied as chosen, and the
// clone lists.
std::string ReportEnd(const RunContext& context, const std::string& passedOver) {
    std::string end;
    const RunOutcome& outcome = context.outcome;
    if (!passedOver.empty())
        end += "\n" + std::string(PASSED_OVER_LABEL) + ": " + passedOver + "\n";
    const std::string leftOut = LeftOutText(outcome.leftOut);
    if (!leftOut.empty()) {
        end +=
            (passedOver.empty() ? "\n" : "") + std::string(LEFT_OUT_LABEL) + ": " + leftOut + "\n";
    }
    if (passedOver.empty() && leftOut.empty() && !outcome.chosenFileNotes.empty()) end += "\n";
    for (const std::string& note : outcome.chosenFileNotes) end += note + "\n";
    AppendCloneLists(end, context.tables);
    return end;
}

// Joins the pieces of the report into one text of exactly their size,
// letting each piece go once it is in.
std::string Joined(std::vector<std::string>& pieces) {
    std::size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (std::string& piece : pieces) {
        text += piece;
        std::string().swap(piece);
    }
    return text;
}

}  // namespace

std::optional<RunDecision> ShowInfo(RunContext& context) {
    UiServices& ui = context.ui;
    const RunTables& tables = context.tables;
    const std::size_t count = std::min(tables.candidates.size(), tables.records.size());
    const RunOutcome& outcome = context.outcome;
    const std::string passedOver =
        PassedOverText(outcome.passedOver, outcome.unreadableDirectories, context.lookFurther);
    // A dry run shows the report only when the user asked to see it; a
    // report that is not shown goes to its file alone, never into memory
    // whole.
    const bool panelShown = !context.dryRun || context.outcome.showResults;
    const std::filesystem::path path = context.dataDirectory / RESULTS_FILE_NAME;
    // Through a temporary file and a rename: the report on disk is always
    // one run's whole report, and a failed write leaves the old one.
    ReplacingFile file(path);
    std::vector<std::string> pieces;
    const auto take = [&](const std::string& piece) {
        file.Write(piece);
        if (panelShown) pieces.push_back(piece);
    };
    take(std::string(RESULTS_HEADER) + "\n");
    MakeLinesInPieces(
        count,
        [&tables](std::size_t i, std::string& out) {
            AppendCandidateResultLine(out, tables.candidates[i], tables.records[i]);
        },
        take);
    take(ReportEnd(context, passedOver));
    if (file.Commit() != 0) {
        // Without a report there is nothing to decide on: end the run here
        // instead of leaving the user on a progress panel with nothing to do.
        context.outcome.reportFailed = true;
        ui.SetWaitCursor(false);
        ui.DiscardProgressPanel();
        ui.ShowMessage("Error", "Could not write the results report " + path.string() +
                                    " - no files copied\n");
        return std::nullopt;
    }
    const std::string report = Joined(pieces);

    context.outcome.summary.resultsFile = path;
    ui.SetWaitCursor(false);
    ui.ShowRunSummary(context.outcome.summary);
    // The panel may save the reports for scripts as they stand before the
    // copy: every chosen file not copied yet.
    RunReports reports;
    reports.json = [&context] { return JsonRunReport(context); };
    reports.csv = [&context] { return CsvRunReport(context); };
    reports.dryRun = context.dryRun;
    reports.run = &context;
    reports.passedOver = passedOver;
    // What the run found out on its way is said before anything is decided.
    if (panelShown && ui.ResultsPanelShowsWarnings()) {
        reports.warnings = RunWarnings(context.outcome, context.lookFurther);
    } else {
        ShowRunWarnings(context);
    }
    reports.refusal = [&context](const std::string& path) {
        return ReportPathRefusal(
            path,
            RunPlaces{context.outcome.source, context.outcome.destination, context.dataDirectory});
    };
    if (context.dryRun) {
        // A dry run shows the report when asked to, and never copies: its
        // panel can only be closed.
        if (panelShown) ui.RunResultsPanel(report, reports);
        return RunDecision::Continue;
    }
    return ui.RunResultsPanel(report, reports) == ResultsButton::Continue ? RunDecision::Continue
                                                                          : RunDecision::End;
}

}  // namespace varevor

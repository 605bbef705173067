// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort: scores the source, copies the best of every game and
// writes the reports asked for.

#include <optional>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/first_start_note.h"
#include "app/cli/run_session.h"
#include "app/cli/sort_reports.h"
#include "run/preflight.h"
#include "run/report/clone_list_text.h"
#include "run/report/passed_over_text.h"
#include "run/run_driver.h"
#include "run/select/file_limit.h"
#include "settings/preset_suggestion.h"

namespace varevor {
namespace {

// Folders left out by the file limit that the closing lines name; the log
// and the reports name every one.
constexpr std::size_t kFoldersNamed = 20;

// The last of the closing lines: what the scan passed over, when it passed
// anything over and the run got as far as every file's result.
void TellPassedOver(const RunContext& context, bool quiet) {
    const RunOutcome& outcome = context.outcome;
    if (quiet || !outcome.selected || outcome.cancelled) return;
    // The games a clone list joined, in a run with one.
    for (const std::string& line : JoinedGamesLines(context.tables)) PrintMessage("Joined", line);
    const std::string text =
        PassedOverText(outcome.passedOver, outcome.unreadableDirectories, context.lookFurther);
    if (!text.empty()) PrintMessage(PASSED_OVER_LABEL, text);
    const std::string leftOut = LeftOutText(outcome.leftOut, kFoldersNamed);
    if (!leftOut.empty()) PrintMessage(LEFT_OUT_LABEL, leftOut);
}

// A dry run over names of a convention that the tables in use were not made
// for names the preset that scores them.
void NoteFittingPreset(const ResolvedSort& sort) {
    if (!sort.dryRun || sort.quiet) return;
    const std::optional<PresetSuggestion> suggestion = SuggestPreset(
        SampleFileNames(sort.run.console.source, 2000, sort.run.scan.recursive), sort.activePreset);
    if (!suggestion) return;
    PrintMessage("Note", NamesLookLikeText(*suggestion) + ": --preset " + suggestion->preset +
                             " scores them by that convention.");
}

// Decided before the scan: a destination that overlaps the source so that
// copies would land on the collection is refused; empty when it does not.
std::string RefuseOverlap(const RunContext& context, const ConsoleOptions& console) {
    if (console.destination.empty()) return {};
    std::string overlap = OverlapProblem(console.source, console.destination,
                                         context.settings.optionStruct, context.scan);
    if (!overlap.empty()) overlap.pop_back();  // PrintError ends the line
    return overlap;
}

int Sort(const ResolvedSort& sort, RunContext& context, ConsoleUi& ui) {
    // Said once per data directory, by the first sort on the defaults.
    if (sort.firstStartNote) TellFirstStart(sort.run.dataDirectory, true);
    const std::string overlap = RefuseOverlap(context, sort.run.console);
    if (!overlap.empty()) {
        PrintError(overlap);
        return kExitFailed;
    }
    context.dryRun = sort.dryRun;
    NoteFittingPreset(sort);
    PerformCopy(context);
    TellPassedOver(context, sort.quiet);
    const bool reportsWritten = WriteReports(context, sort.json, sort.csv);
    // After the reports, so that their cost is in the figure.
    ui.ReportPeakMemory();
    // Read after the reports: a signal during their writing counts too.
    const int signal = ui.ReceivedSignal();
    TellLateSignal(context.outcome, signal);
    const int code = CheckStandardOutput(ExitCodeOf(context.outcome, ui, signal));
    return code == kExitSuccess && !reportsWritten ? kExitFailed : code;
}

}  // namespace

int RunSort(const ResolvedSort& sort) {
    return RunLocked(
        sort.run, [&sort](RunContext& context, ConsoleUi& ui) { return Sort(sort, context, ui); });
}

}  // namespace varevor

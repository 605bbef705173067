// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_driver.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "engine/candidates.h"
#include "engine/grouping.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "run/art/art_index.h"
#include "run/art/art_listing.h"
#include "run/copy/copy_stage.h"
#include "run/overlap.h"
#include "run/progress.h"
#include "run/report/debug_log.h"
#include "run/report/results_report.h"
#include "run/report/run_summary.h"
#include "run/report/run_warnings.h"
#include "run/scan/scan.h"
#include "run/scan/source_tree.h"
#include "run/select/chosen_files.h"
#include "run/select/file_limit.h"
#include "run/select/sort_names.h"

namespace varevor {
namespace {

std::string FormatCount(const char* format, int count) {
    char text[128];
    std::snprintf(text, sizeof text, format, count);
    return text;
}

// The figures of the selection, before the report and the copy.
void Summarize(RunContext& context, bool logWritten, const ChosenSizes& sizes) {
    RunOutcome& outcome = context.outcome;
    outcome.summary = SummarizeSelection(context.tables.records, outcome.chosen, outcome.source, sizes);
    outcome.summary.beyondLimit = outcome.ignored;
    outcome.summary.notRegularFiles = outcome.skipped;
    outcome.summary.destination = outcome.destination;
    if (logWritten) outcome.summary.logFile = context.dataDirectory / DEBUG_LOG_FILE_NAME;
}

// A source directory that cannot be read (missing, no directory, no
// permission, or failing part-way) ends the run before anything is written:
// a run over a partial listing would copy a partial set and call it done.
void ReportUnreadableSource(RunContext& context, const std::string& source, int error) {
    context.outcome.sourceFailed = true;
    context.ui.SetWaitCursor(false);
    context.ui.DiscardProgressPanel();
    context.ui.ShowMessage("Error", "Could not read the source directory " + source + ": " +
                                        std::strerror(error) + " - no files copied\n");
}

// The log tells how every file was scored; without it the run can still do
// its work, but the user must learn that the log on disk is not this run's.
bool WriteLog(RunContext& context) {
    const int error = SeeDebug(context);
    if (error == 0) return true;
    context.outcome.logFailed = true;
    context.ui.ShowMessage("Error", "Could not write the log " +
                                        (context.dataDirectory / DEBUG_LOG_FILE_NAME).string() +
                                        ": " + std::strerror(error) +
                                        " - the run goes on without it\n");
    return false;
}

}  // namespace

int PerformCopy(RunContext& context) {
    UiServices& ui = context.ui;
    context.outcome = RunOutcome{};
    context.outcome.started = std::chrono::system_clock::now();
    // A preview shows the results without asking: that is what it is for.
    const Answer showResults =
        context.preview
            ? Answer::Yes
            : ui.Ask("Results Option",
                     "Would you like to display the point assignment results before copying?");
    // Leaving the question unanswered cancels the run before it starts.
    if (showResults == Answer::Cancel) {
        context.outcome.cancelled = true;
        return 0;
    }
    context.outcome.showResults = showResults == Answer::Yes;

    ui.SetWaitCursor(true);
    context.cancel.Reset();
    context.tables = RunTables{};
    const SelectionSettings& settings = context.settings;
    RunTables& tables = context.tables;
    // The art directories are listed on two threads while the names are
    // scanned, and matched there while they are sorted and scored; the art
    // pass then only adds up the points.
    ArtSearch artSearch(settings.artOptionStruct);
    artSearch.StartInBackground();

    ui.OpenProgressPanel([&context] { CancelCopyCallback(context); });
    const std::string source = context.source;
    context.outcome.source = source;
    context.outcome.destination = context.destination;
    UpdateStatus(context, "Finding filenames with matching extentions in " + source);

    // A destination inside the source is never walked: its files are the
    // run's copies, not the collection's.
    context.destinationInsideSource = LiesInside(context.outcome.destination, source);
    ScanResult scan = ScanSourceDirectory(settings.optionStruct, source, context.scan,
                                          context.outcome.destination);
    tables.candidates = std::move(scan.candidates);
    tables.playlists = std::move(scan.playlists);
    // Beyond the limit the names are sorted here, to cut between games;
    // the sort below then has nothing left to do.
    const bool sorted = tables.candidates.size() > static_cast<std::size_t>(MAX_ROM_FILES);
    context.outcome.leftOut = KeepWholeSets(settings.releaseRules, tables.candidates);
    const int count = static_cast<int>(tables.candidates.size());
    context.outcome.passedOver = scan.passedOver;
    context.outcome.scanProblems = scan.problems;
    context.outcome.unreadableDirectories = scan.unreadableDirectories;
    context.outcome.unreadableArchives = scan.unreadableArchives;
    artSearch.CandidatesReady(tables.candidates);
    context.outcome.found = count;
    context.outcome.ignored = context.outcome.leftOut.files;
    context.outcome.skipped = scan.skipped;
    if (scan.failed) {
        ReportUnreadableSource(context, source, scan.error);
        return 0;
    }
    if (scan.skipped > 0) {
        UpdateStatus(context, FormatCount(scan.skipped == 1
                                              ? "Skipped %d matching name that is no regular file"
                                              : "Skipped %d matching names that are no regular file",
                                          scan.skipped));
    }
    if (context.outcome.ignored > 0) {
        UpdateStatus(context,
                     FormatCount("Only the first 50000 matching files are used - %d ignored",
                                 context.outcome.ignored));
    }

    UpdateStatus(context, FormatCount("Found %d files with matching extensions - sorting filenames", count));
    if (!context.cancel.Cancelled() && !sorted)
        SortFileNames(settings.releaseRules, tables.candidates);
    UpdateStatus(context, FormatCount("Found %d files with matching extensions - parsing filenames", count));
    if (!context.cancel.Cancelled()) ParseFilenames(settings, tables.candidates, tables.records);
    UpdateStatus(context, "Looking for matching artwork files");
    if (!context.cancel.Cancelled()) {
        GetArtworkRankings(context, &artSearch);
        context.outcome.incompleteArtDirectories = artSearch.IncompleteDirectories();
        context.outcome.unreadableArtDirectories = artSearch.UnreadableDirectories();
    }
    UpdateStatus(context, "Saving debuglog to file");
    UpdateStatus(context, "Finding the best ROM of each set");
    std::future<ChosenSizes> sizes;
    if (!context.cancel.Cancelled()) {
        tables.winners = FindBestRoms(settings, tables.candidates, tables.records);
        context.outcome.chosen = static_cast<int>(tables.winners.size());
        context.outcome.selected = true;
        // Before anything is written or said: chosen files that would take
        // one name in the destination, and those that cannot be read.
        ReviewChosenFiles(context, DoneWord(context.transfer.mode));
        // The chosen files' sizes are looked up while the log is written;
        // both only read the tables. A file set aside is not copied.
        sizes = std::async(std::launch::async, [&tables, &source] {
            return SizeOfChosenFiles(tables.candidates, WinnersToCopy(tables), source);
        });
    }
    if (!context.cancel.Cancelled()) {
        const bool logWritten = WriteLog(context);
        Summarize(context, logWritten, sizes.get());
    }

    // The results report shows the run's warnings itself, before the user
    // decides; without it they are said before the first file is copied.
    if (!context.cancel.Cancelled() && (context.outcome.showResults || context.dryRun)) {
        const std::optional<ResultsButton> button = ShowInfo(context);
        if (button) ExitResultsCallback(context, *button);
        return 0;
    }

    ui.SetWaitCursor(true);
    UpdateStatus(context, "Preparing to copy files...");
    if (!context.cancel.Cancelled()) {
        ShowRunWarnings(context);
        ui.ShowRunSummary(context.outcome.summary);
        CopyBestRoms(context);
    }
    ui.SetWaitCursor(false);
    if (context.cancel.Cancelled()) context.outcome.cancelled = true;
    return 0;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_driver.h"

#include <algorithm>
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
#include "run/catalog/listing_catalog.h"
#include "run/copy/copy_stage.h"
#include "run/copy/identical_count.h"
#include "run/overlap.h"
#include "run/progress.h"
#include "run/report/clone_list_text.h"
#include "run/report/debug_log.h"
#include "run/report/results_report.h"
#include "run/report/run_summary.h"
#include "run/report/run_warnings.h"
#include "run/scan/scan.h"
#include "run/scan/source_tree.h"
#include "run/select/chosen_files.h"
#include "run/select/file_limit.h"
#include "run/select/folder_stages.h"
#include "run/select/game_groups.h"
#include "run/select/sort_names.h"

namespace varevor {
namespace {

std::string FormatCount(const char* format, int count) {
    char text[128];
    std::snprintf(text, sizeof text, format, count);
    return text;
}

// What the stages hand on beside the run's tables: the art search that
// lists the art directories while the names are scanned and sorted,
// whether the scan sorted the names already, and the chosen files' sizes,
// looked up while the log is written.
struct Pass {
    RunContext& context;
    ArtSearch& artSearch;
    bool sorted = false;
    std::future<ChosenSizes> sizes;
};

// One step of the run: the status line it shows first (none when empty)
// and what it does, which runs only while the run is not cancelled.
struct Step {
    std::string status;
    void (*run)(Pass& pass);
};

// The one place between the stages where a cancel is asked: a cancelled
// run shows no more status lines and starts no more stages.
void RunSteps(Pass& pass, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (!step.status.empty()) UpdateStatus(pass.context, step.status);
        if (pass.context.cancel.Cancelled()) continue;
        if (step.run != nullptr) step.run(pass);
    }
}

// The figures of the selection, before the report and the copy.
void Summarize(RunContext& context, bool logWritten, const ChosenSizes& sizes) {
    RunOutcome& outcome = context.outcome;
    outcome.summary =
        SummarizeSelection(context.tables.records, outcome.chosen, outcome.source, sizes);
    outcome.summary.beyondLimit = outcome.ignored;
    outcome.summary.fileLimit = outcome.leftOut.limit;
    outcome.summary.notRegularFiles = outcome.skipped;
    outcome.summary.destination = outcome.destination;
    const IdenticalCount identical =
        CountIdenticalChosen(context.tables.candidates, WinnersToCopy(context.tables),
                             context.source, context.destination, context.transfer);
    outcome.summary.identical = identical.files;
    outcome.summary.identicalBytes = identical.bytes;
    if (logWritten) outcome.summary.logFile = context.dataDirectory / DEBUG_LOG_FILE_NAME;
    if (UsesCloneLists(context.tables)) {
        outcome.summary.cloneLists = CloneListLines(context.tables, false);
        outcome.summary.joinedGames = JoinedGamesLines(context.tables);
    }
}

// A source directory that cannot be read (missing, no directory, no
// permission, or failing part-way) ends the run before anything is written:
// a run over a partial listing would copy a partial set and call it done.
void ReportUnreadableSource(RunContext& context, int error) {
    context.outcome.sourceFailed = true;
    context.ui.SetWaitCursor(false);
    context.ui.DiscardProgressPanel();
    context.ui.ShowMessage("Error", "Could not read the source directory " + context.source + ": " +
                                        std::strerror(error) + " - no files copied\n");
}

// The scan's findings, kept for the report: the candidates and playlists
// go into the tables, cut to whole games within the limit.
void TakeScan(Pass& pass, ScanResult& scan) {
    RunContext& context = pass.context;
    RunOutcome& outcome = context.outcome;
    context.tables.candidates = std::move(scan.candidates);
    context.tables.playlists = std::move(scan.playlists);
    // Beyond the limit the names are sorted here, to cut between games;
    // the sort step then has nothing left to do.
    const int limit = context.fileLimit;
    pass.sorted = limit > 0 && context.tables.candidates.size() > static_cast<std::size_t>(limit);
    outcome.leftOut =
        KeepWholeSets(context.settings.releaseRules, context.tables.candidates, limit);
    outcome.passedOver = scan.passedOver;
    outcome.scanProblems = scan.problems;
    outcome.unreadableDirectories = scan.unreadableDirectories;
    outcome.unreadableArchives = scan.unreadableArchives;
    outcome.found = static_cast<int>(context.tables.candidates.size());
    outcome.ignored = outcome.leftOut.files;
    outcome.skipped = scan.skipped;
}

// The scan, with the archives' listings looked up first in the catalog of
// the data directory; what it read afresh is saved for the next run, and a
// catalog that could not be used is said once with the scan's problems.
ScanResult ScanWithCatalog(RunContext& context) {
    ScanOptions options = context.scan;
    options.cancel = &context.cancel;
    std::optional<ListingCatalog> catalog;
    // Only a scan that looks into archives opens the catalog: one that
    // takes every archive whole (classic) neither reads nor makes it.
    const ArchiveOptions& archives = context.scan.archives;
    const bool looksIntoArchives =
        archives.mode == ArchiveMode::Merged || !archives.containers.empty();
    if (!context.dataDirectory.empty() && looksIntoArchives) {
        catalog.emplace(context.dataDirectory, context.source);
        options.catalog = &*catalog;
    }
    ScanResult scan = ScanSourceDirectory(context.settings.optionStruct, context.source, options,
                                          context.destination);
    if (catalog) {
        catalog->Save();
        std::string notice = catalog->notice();
        if (!notice.empty()) scan.problems.push_back(std::move(notice));
    }
    return scan;
}

// The listing: the source's matching names become the run's candidates.
// False when the source could not be read; the run has ended then.
bool ScanSource(Pass& pass) {
    RunContext& context = pass.context;
    context.outcome.source = context.source;
    context.outcome.destination = context.destination;
    UpdateStatus(context, "Finding filenames with matching extentions in " + context.source);
    // A destination inside the source is never walked: its files are the
    // run's copies, not the collection's.
    context.destinationInsideSource = LiesInside(context.destination, context.source);
    ScanResult scan = ScanWithCatalog(context);
    TakeScan(pass, scan);
    pass.artSearch.CandidatesReady(context.tables.candidates);
    if (scan.failed) {
        ReportUnreadableSource(context, scan.error);
        return false;
    }
    if (scan.skipped > 0) {
        UpdateStatus(
            context,
            FormatCount(scan.skipped == 1 ? "Skipped %d matching name that is no regular file"
                                          : "Skipped %d matching names that are no regular file",
                        scan.skipped));
    }
    if (context.outcome.ignored > 0) {
        UpdateStatus(context, "Only the first " + std::to_string(context.fileLimit) +
                                  FormatCount(" matching files are used - %d ignored",
                                              context.outcome.ignored));
    }
    return true;
}

// The clone list of every collection folder of the candidates; none at
// all (and nothing looked up) when the setting asks for none. A list that
// cannot be had is said with the scan's problems.
FolderCloneLists ChooseFolderLists(RunContext& context) {
    if (context.groups.mode == CloneListSetting::Mode::None) return {};
    std::vector<std::string> problems;
    FolderCloneLists lists = ChooseCloneLists(context.groups, context.tables.candidates,
                                              context.dataDirectory, problems, context.source);
    for (std::string& problem : problems)
        context.outcome.scanProblems.push_back(std::move(problem));
    return lists;
}

// Candidates to sorted sets: with a clone list, sets of games.
void SortNames(Pass& pass) {
    RunContext& context = pass.context;
    RunTables& tables = context.tables;
    tables.cloneLists = ChooseFolderLists(context);
    const UserGroups& user = context.groups.user;
    const bool anyList = std::any_of(tables.cloneLists.begin(), tables.cloneLists.end(),
                                     [](const auto& folder) { return folder.second.list; });
    if (anyList || !user.same.empty() || !user.apart.empty()) {
        tables.groups =
            GroupByGame(context.settings.releaseRules, tables.cloneLists, user, tables.candidates);
    } else if (!pass.sorted) {
        SortFileNames(context.settings.releaseRules, tables.candidates);
    }
}

// Sorted candidates to scored records (ParseFilenames: the tag, option and
// text points of every name, folder by folder).
void ScoreNames(Pass& pass) {
    RunTables& tables = pass.context.tables;
    ParseFolders(pass.context.settings, tables.candidates, tables.records, &tables.groups);
}

// Scores to art points (GetArtworkRankings: the points of the art files
// found for every name).
void AddArtPoints(Pass& pass) {
    RunContext& context = pass.context;
    RunTables& tables = context.tables;
    GetArtworkRankings(context.ui, context.cancel, context.settings.artOptionStruct,
                       &pass.artSearch, tables.candidates, tables.records, tables.artSlots);
    context.outcome.incompleteArtDirectories = pass.artSearch.IncompleteDirectories();
    context.outcome.unreadableArtDirectories = pass.artSearch.UnreadableDirectories();
}

// Art points to the selection (FindBestRoms: the winner of every set,
// folder by folder).
void SelectBest(Pass& pass) {
    RunContext& context = pass.context;
    RunTables& tables = context.tables;
    tables.winners =
        FindBestInFolders(context.settings, tables.candidates, tables.records, &tables.groups);
    context.outcome.chosen = static_cast<int>(tables.winners.size());
    context.outcome.selected = true;
    // Before anything is written or said: chosen files that would take one
    // name in the destination, and those that cannot be read.
    ReviewChosenFiles(context, DoneWord(context.transfer.mode));
    // The chosen files' sizes are looked up while the log is written; both
    // only read the tables. A file set aside is not copied.
    pass.sizes = std::async(std::launch::async, [&tables, &source = context.source] {
        return SizeOfChosenFiles(tables.candidates, WinnersToCopy(tables), source);
    });
}

// The selection to the log (SeeDebug: "varevor.log") and the figures. The
// log tells how every file was scored; without it the run can still do its
// work, but the user must learn that the log on disk is not this run's.
void WriteLogAndSummary(Pass& pass) {
    RunContext& context = pass.context;
    const int error =
        SeeDebug(context.dataDirectory, context.tables, context.outcome, context.lookFurther);
    if (error != 0) {
        context.outcome.logFailed = true;
        context.ui.ShowMessage("Error", "Could not write the log " +
                                            (context.dataDirectory / DEBUG_LOG_FILE_NAME).string() +
                                            ": " + std::strerror(error) +
                                            " - the run goes on without it\n");
    }
    Summarize(context, error == 0, pass.sizes.get());
}

// The copy stage, started from here alone; what it did goes into the
// outcome before the closing message, which the desktop program's message
// box reads the failures from.
void CopyChosenFiles(RunContext& context) {
    CopyStageResult copied = CopyBestRoms(context, context.tables, context.ui, context.cancel,
                                          context.destinationInsideSource);
    RunOutcome& outcome = context.outcome;
    outcome.copy = std::move(copied.tally);
    outcome.chosenFiles = std::move(copied.chosenFiles);
    outcome.standIns = std::move(copied.standIns);
    if (copied.cancelled) outcome.cancelled = true;
    ShowCopyOutcome(context.ui, outcome.copy, copied.cancelled, context.destination);
}

// Ends a run whose results the user declined: nothing is put in place.
void Decline(RunContext& context) {
    context.ui.DiscardProgressPanel();
    context.outcome.cancelled = true;
    const CopyMessage message = DescribeDeclinedCopy(context.transfer.mode);
    context.ui.ShowMessage(message.title, message.text);
}

// The reports and the copy. The results report shows the run's warnings
// itself, before the user decides; without it they are said before the
// first file is copied.
void EndRun(RunContext& context) {
    UiServices& ui = context.ui;
    const bool withReport =
        !context.cancel.Cancelled() && (context.outcome.showResults || context.dryRun);
    if (withReport) {
        const std::optional<RunDecision> decision = ShowInfo(context);
        if (!decision) return;  // no report, so nothing to decide on
        ui.SetWaitCursor(true);
        if (*decision == RunDecision::End) {
            Decline(context);
            ui.SetWaitCursor(false);
            return;
        }
    } else {
        ui.SetWaitCursor(true);
    }
    UpdateStatus(context, "Preparing to copy files...");
    if (!context.cancel.Cancelled()) {
        if (context.preview) {
            ui.DiscardProgressPanel();  // the panel just closed said everything
        } else if (context.dryRun) {
            FinishDryRun(ui, context.tables, context.transfer.mode);
        } else {
            if (!withReport) {
                ShowRunWarnings(context);
                ui.ShowRunSummary(context.outcome.summary);
            }
            CopyChosenFiles(context);
        }
    }
    ui.SetWaitCursor(false);
    if (!withReport && context.cancel.Cancelled()) context.outcome.cancelled = true;
}

// Whether to show the results before the copy; a preview shows them
// without asking, since that is what it is for.
Answer AskToShowResults(RunContext& context) {
    if (context.preview) return Answer::Yes;
    return context.ui.Ask("Results Option",
                          "Would you like to display the point assignment results before copying?");
}

}  // namespace

int PerformCopy(RunContext& context) {
    context.outcome = RunOutcome{};
    context.outcome.started = std::chrono::system_clock::now();
    const Answer showResults = AskToShowResults(context);
    // Leaving the question unanswered cancels the run before it starts.
    if (showResults == Answer::Cancel) {
        context.outcome.cancelled = true;
        return 0;
    }
    context.outcome.showResults = showResults == Answer::Yes;

    context.ui.SetWaitCursor(true);
    context.cancel.Reset();
    context.tables = RunTables{};
    // The art directories are listed on two threads while the names are
    // scanned, and matched there while they are sorted and scored; the art
    // pass then only adds up the points.
    ArtSearch artSearch(context.settings.artOptionStruct);
    artSearch.StartInBackground();
    context.ui.OpenProgressPanel([&context] { CancelCopyCallback(context); });
    Pass pass{context, artSearch, false, {}};
    if (!ScanSource(pass)) return 0;

    const std::string found =
        FormatCount("Found %d files with matching extensions - ", context.outcome.found);
    RunSteps(pass, {
                       {found + "sorting filenames", SortNames},
                       {found + "parsing filenames", ScoreNames},
                       {"Looking for matching artwork files", AddArtPoints},
                       {"Saving debuglog to file", nullptr},
                       {"Finding the best ROM of each set", SelectBest},
                       {"", WriteLogAndSummary},
                   });
    EndRun(context);
    return 0;
}

}  // namespace varevor

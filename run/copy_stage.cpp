// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy_stage.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "run/escape_text.h"
#include "run/file_copy.h"
#include "run/leftover_copies.h"
#include "run/progress.h"

namespace varevor {
namespace {

// A message box cannot show thousands of names; the rest are counted.
constexpr std::size_t kFailuresNamed = 20;

// Said of full copies made where clones were asked for.
constexpr const char* kCannotClone = " (the file system cannot clone)";

std::string Format(const char* format, int a, const std::string& text) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer + text;
}

// The words of the closing messages for each way of putting files in place;
// a copy keeps its long-standing texts.
struct ModeWords {
    const char* done;           // "copied"
    const char* completeTitle;  // "Copy Complete"
    const char* cancelTitle;    // "Copy Cancelled"
    const char* cancelText;     // "File copy cancelled - %d of %d files copied\n"; the
                                // others take "file" or "files" for a %s
    const char* declinedText;   // "File copy cancelled - no files copied"
    const char* how;            // what kind of entries were made, "" for copies
};

const ModeWords& WordsOf(TransferMode mode) {
    static const ModeWords copy{"copied",
                                "Copy Complete",
                                "Copy Cancelled",
                                "File copy cancelled - %d of %d files copied\n",
                                "File copy cancelled - no files copied",
                                ""};
    static const ModeWords hard{"linked",
                                "Link Complete",
                                "Link Cancelled",
                                "File linking cancelled - %d of %d %s linked\n",
                                "File linking cancelled - no files linked",
                                " (hard links)"};
    static const ModeWords soft{"linked",
                                "Link Complete",
                                "Link Cancelled",
                                "File linking cancelled - %d of %d %s linked\n",
                                "File linking cancelled - no files linked",
                                " (symbolic links)"};
    static const ModeWords clone{"cloned",
                                 "Clone Complete",
                                 "Clone Cancelled",
                                 "File cloning cancelled - %d of %d %s cloned\n",
                                 "File cloning cancelled - no files cloned",
                                 ""};
    switch (mode) {
        case TransferMode::HardLink:
            return hard;
        case TransferMode::SymbolicLink:
            return soft;
        case TransferMode::Reflink:
            return clone;
        case TransferMode::Copy:
            break;
    }
    return copy;
}

// Clones asked for, and the destination's file system could make none:
// every file put in place is a full copy, and the message says so.
bool NoCloneMade(const CopyTally& tally) {
    return tally.mode == TransferMode::Reflink && tally.copiedInFull != 0 &&
           tally.copiedInFull == tally.copied;
}

// The words of what actually happened.
const ModeWords& WordsOf(const CopyTally& tally) {
    return WordsOf(NoCloneMade(tally) ? TransferMode::Copy : tally.mode);
}

// "copied (the file system cannot clone)" where no clone could be made.
std::string DoneText(const CopyTally& tally) {
    return NoCloneMade(tally) ? std::string("copied") + kCannotClone : WordsOf(tally).done;
}

// Files counted in the head of a closing message: where some clones were
// made, the full copies beside them get a line of their own.
int CountedInHead(const CopyTally& tally) {
    return NoCloneMade(tally) ? tally.copied : tally.copied - tally.copiedInFull;
}

// The program's own texts say "1 file", "2 files"; the texts the copy
// stage has always shown keep their words.
const char* Files(int count) { return count == 1 ? "file" : "files"; }

std::string ListFailures(const CopyTally& tally) {
    std::string text = std::string(tally.failures.size() == 1 ? "This file" : "These files") +
                       " could not be " + WordsOf(tally).done + ":\n";
    for (std::size_t k = 0; k < tally.failures.size() && k < kFailuresNamed; ++k) {
        text += "  " + tally.failures[k] + "\n";
    }
    if (tally.failures.size() > kFailuresNamed) {
        text += Format("  ... and %d more\n", static_cast<int>(tally.failures.size() - kFailuresNamed), "");
    }
    return text;
}

// The lines after the head of a closing message: files left as they were,
// and full copies made beside clones.
std::string Notes(const CopyTally& tally) {
    std::string text;
    if (tally.alreadyInPlace != 0) {
        text += Format(tally.alreadyInPlace == 1
                           ? "%d file was already in place and was left as it is\n"
                           : "%d files were already in place and were left as they are\n",
                       tally.alreadyInPlace, "");
    }
    if (tally.skipped != 0) {
        text += Format(tally.skipped == 1
                           ? "%d file was already identical in the destination and was skipped\n"
                           : "%d files were already identical in the destination and were skipped\n",
                       tally.skipped, "");
    }
    if (tally.copiedInFull != 0 && !NoCloneMade(tally)) {
        text += Format(tally.copiedInFull == 1 ? "%d file copied" : "%d files copied",
                       tally.copiedInFull, std::string(kCannotClone) + "\n");
    }
    return text;
}

}  // namespace

void AddToTally(CopyTally& tally, std::string_view name, const CopyStatus& status) {
    switch (status.result) {
        case CopyResult::Copied:
            ++tally.copied;
            if (tally.mode == TransferMode::Reflink) ++tally.copiedInFull;
            break;
        case CopyResult::Cloned:
        case CopyResult::Linked:
            ++tally.copied;
            break;
        case CopyResult::Skipped:
            ++tally.skipped;
            break;
        case CopyResult::AlreadyInPlace:
            ++tally.alreadyInPlace;
            break;
        case CopyResult::Failed: {
            // One line per failure, whatever the name holds.
            std::string line;
            AppendOnOneLine(line, name);
            tally.failures.push_back(line + ": " + status.error);
            break;
        }
    }
}

CopyMessage DescribeCompletedCopy(const CopyTally& tally, const std::string& destination) {
    const ModeWords& words = WordsOf(tally);
    const std::string done = DoneText(tally);
    const int counted = CountedInHead(tally);
    if (tally.failures.empty()) {
        const std::string head =
            tally.mode == TransferMode::Copy
                ? Format("%d files copied have been copied to ", counted, destination + "\n")
                : Format("%d ", counted,
                         std::string(Files(counted)) + " " + done + " to " + destination +
                             words.how + "\n");
        return {words.completeTitle, head + Notes(tally)};
    }
    char head[96];
    std::snprintf(head, sizeof head, "%d of %d %s ", counted, tally.requested,
                  Files(tally.requested));
    return {"Error", head + done + " to " + destination + words.how + "\n" + Notes(tally) +
                         ListFailures(tally)};
}

CopyMessage DescribeCancelledCopy(const CopyTally& tally) {
    const ModeWords& words = WordsOf(tally);
    char text[128];
    std::snprintf(text, sizeof text, words.cancelText,
                  tally.copied + tally.alreadyInPlace + tally.skipped, tally.requested,
                  Files(tally.requested));
    std::string message = text;
    if (!tally.failures.empty()) message += ListFailures(tally);
    return {tally.failures.empty() ? words.cancelTitle : "Error", message};
}

CopyMessage DescribeDeclinedCopy(TransferMode mode) {
    const ModeWords& words = WordsOf(mode);
    return {words.cancelTitle, words.declinedText};
}

int CopyBestRoms(RunContext& context) {
    UiServices& ui = context.ui;
    const RunTables& tables = context.tables;
    const int count = static_cast<int>(tables.winners.size());
    const std::string source = ui.SourceDirectory();
    const std::string destination = ui.DestinationDirectory();
    context.outcome.destination = destination;
    CopyTally& tally = context.outcome.copy;
    tally = CopyTally{};
    tally.ran = true;
    tally.mode = context.transfer.mode;
    tally.requested = count;
    std::vector<CopyStatus>& statuses = context.outcome.chosenFiles;
    statuses.clear();
    statuses.reserve(static_cast<std::size_t>(count));

    ui.ShowProgressFace(COPY_STAGE_CAPTION);
    RemoveAbandonedCopies(destination);
    FileCopier copier(source, destination, context.transfer);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (const int32_t winner : tables.winners) names.push_back(tables.candidates[winner].name);
    copier.ExpectFiles(std::move(names));
    for (int i = 0; i < count && !context.cancel.Cancelled(); ++i) {
        const std::string& name = tables.candidates[tables.winners[i]].name;
        ui.SetCurrentFile(name);
        statuses.push_back(copier.Copy(name));
        AddToTally(tally, name, statuses.back());
        PlotItemSteps(ui, i, count);
        ShowItemPercent(ui, i, count);
        if (i % 5 == 0) ui.ProcessEvents();
    }

    if (!context.cancel.Cancelled()) {
        ui.DiscardProgressPanel();
        const CopyMessage message = DescribeCompletedCopy(tally, destination);
        ui.ShowMessage(message.title, message.text);
    } else {
        context.outcome.cancelled = true;
        const CopyMessage message = DescribeCancelledCopy(tally);
        ui.ShowMessage(message.title, message.text);
    }
    return 0;
}

void FinishDryRun(RunContext& context) {
    UiServices& ui = context.ui;
    const int count = static_cast<int>(context.tables.winners.size());
    ui.DiscardProgressPanel();
    // The chosen files are the "WILL COPY" lines of the report.
    const char* done = WordsOf(context.transfer.mode).done;
    char text[128];
    std::snprintf(text, sizeof text, "Dry run - %d %s would be %s; nothing was %s\n", count,
                  Files(count), done, done);
    ui.ShowMessage("Dry Run", text);
}

}  // namespace varevor

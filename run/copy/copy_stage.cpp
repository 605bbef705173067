// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/copy_stage.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "run/archive/archive_reader.h"
#include "run/copy/candidate_copy.h"
#include "run/copy/directory_copiers.h"
#include "run/copy/file_copy.h"
#include "run/copy/game_folder_copy.h"
#include "run/copy/member_extraction.h"
#include "run/copy/scanned_sources.h"
#include "run/escape_text.h"
#include "run/leftover_copies.h"
#include "run/progress.h"
#include "run/scan/game_folder_listing.h"
#include "run/select/chosen_files.h"
#include "run/text_format.h"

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

// The files put in place in the run's mode: all but the archive members,
// which are extracted whatever the mode.
int PutInMode(const CopyTally& tally) { return tally.copied - tally.members; }

// Clones asked for, and the destination's file system could make none:
// every file put in place is a full copy, and the message says so.
bool NoCloneMade(const CopyTally& tally) {
    return tally.mode == TransferMode::Reflink && tally.copiedInFull != 0 &&
           tally.copiedInFull == PutInMode(tally);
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
// made, the full copies beside them get a line of their own; where files
// were linked or cloned, so do the archive members, which were extracted.
int CountedInHead(const CopyTally& tally) {
    const int done = tally.mode == TransferMode::Copy ? tally.copied : PutInMode(tally);
    return NoCloneMade(tally) ? done : done - tally.copiedInFull;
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
        text += Format("  ... and %d more\n",
                       static_cast<int>(tally.failures.size() - kFailuresNamed), "");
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
        text +=
            Format(tally.skipped == 1
                       ? "%d file was already identical in the destination and was skipped\n"
                       : "%d files were already identical in the destination and were skipped\n",
                   tally.skipped, "");
    }
    for (const std::string& line : tally.standIns) text += line + "\n";
    if (tally.copiedInFull != 0 && !NoCloneMade(tally)) {
        text += Format(tally.copiedInFull == 1 ? "%d file copied" : "%d files copied",
                       tally.copiedInFull, std::string(kCannotClone) + "\n");
    }
    return text;
}

// The members put in place that nothing could check (a plain tar records
// no checksum of its files), named, as the failures are.
std::string UnverifiedMembers(const CopyTally& tally) {
    if (tally.unverified.empty()) return {};
    std::string text = tally.unverified.size() == 1
                           ? "This archive member was extracted unverified: its archive records "
                             "no checksum of its data:\n"
                           : "These archive members were extracted unverified: their archives "
                             "record no checksum of their data:\n";
    for (std::size_t k = 0; k < tally.unverified.size() && k < kFailuresNamed; ++k) {
        text += "  " + tally.unverified[k] + "\n";
    }
    if (tally.unverified.size() > kFailuresNamed) {
        text += Format("  ... and %d more\n",
                       static_cast<int>(tally.unverified.size() - kFailuresNamed), "");
    }
    return text;
}

// "2 archive members were extracted, not linked": the line of a mode that
// links or clones, which cannot be done to a file inside an archive.
std::string MembersNotLinked(int members, TransferMode mode) {
    return CountOf(members, "archive member", "archive members") +
           (members == 1 ? " was" : " were") + " extracted, not " + WordsOf(mode).done + "\n";
}

// What the files put in place were, where some were more than a file: the
// discs with their track files, the game folders with their files, and
// the playlists that went along. Empty for a run of files alone, whose
// message stays as it always was.
std::string Composition(const CopyTally& tally) {
    std::string among;
    if (tally.discs != 0) {
        among = CountOf(tally.discs, "disc", "discs") +
                (tally.discs == 1 ? " with its " : " with their ") +
                CountOf(tally.trackFiles, "track file", "track files");
    }
    if (tally.folders != 0) {
        if (!among.empty()) among += " and ";
        among += CountOf(tally.folders, "game folder", "game folders") +
                 (tally.folders == 1 ? " with its " : " with their ") +
                 CountOf(tally.folderFiles, "file", "files");
    }
    // Members are extracted in every mode; where files were to be linked or
    // cloned, a line of their own says so.
    if (tally.members != 0 && tally.mode == TransferMode::Copy) {
        if (!among.empty()) among += " and ";
        among += CountOf(tally.members, "archive member", "archive members") + " extracted from " +
                 (tally.members == 1 ? "its archive" : "their archives");
    }
    std::string text = among.empty() ? std::string() : "Among them: " + among + "\n";
    if (tally.members != 0 && tally.mode != TransferMode::Copy) {
        text += MembersNotLinked(tally.members, tally.mode);
    }
    if (tally.playlists != 0) {
        text += CountOf(tally.playlists, "playlist", "playlists") + " went along with " +
                (tally.playlists == 1 ? "its" : "their") + " discs\n";
    }
    return text;
}

}  // namespace

const char* DoneWord(TransferMode mode) { return WordsOf(mode).done; }

std::string StandInLine(const CopyTally& tally, std::string_view chosen, std::string_view putIn) {
    std::string line;
    AppendOnOneLine(line, chosen);
    line += " could not be read: ";
    AppendOnOneLine(line, putIn);
    return line + " " + WordsOf(tally).done + " instead";
}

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
        return {words.completeTitle,
                head + Composition(tally) + Notes(tally) + UnverifiedMembers(tally)};
    }
    char head[96];
    std::snprintf(head, sizeof head, "%d of %d %s ", counted, tally.requested,
                  Files(tally.requested));
    return {"Error", head + done + " to " + destination + words.how + "\n" + Composition(tally) +
                         Notes(tally) + UnverifiedMembers(tally) + ListFailures(tally)};
}

CopyMessage DescribeCancelledCopy(const CopyTally& tally) {
    const ModeWords& words = WordsOf(tally);
    char text[128];
    std::snprintf(text, sizeof text, words.cancelText,
                  tally.copied + tally.alreadyInPlace + tally.skipped, tally.requested,
                  Files(tally.requested));
    std::string message = text;
    if (tally.members != 0 && tally.mode != TransferMode::Copy) {
        message += MembersNotLinked(tally.members, tally.mode);
    }
    message += UnverifiedMembers(tally);
    for (const std::string& line : tally.standIns) message += line + "\n";
    if (!tally.failures.empty()) message += ListFailures(tally);
    return {tally.failures.empty() ? words.cancelTitle : "Error", message};
}

CopyMessage DescribeDeclinedCopy(TransferMode mode) {
    const ModeWords& words = WordsOf(mode);
    return {words.cancelTitle, words.declinedText};
}

namespace {

bool PutInPlace(const CopyStatus& status) {
    return status.result == CopyResult::Copied || status.result == CopyResult::Cloned ||
           status.result == CopyResult::Linked;
}

// Per directory below the root, the files its copier will be asked for, in
// the order of the winners: a file, or a disc's track files and its sheet.
std::map<std::string, std::vector<std::string>> ExpectedFiles(const RunTables& tables) {
    std::map<std::string, std::vector<std::string>> expected;
    for (const int32_t winner : tables.winners) {
        const Candidate& candidate = tables.candidates[winner];
        if (candidate.kind == CandidateKind::GameFolder ||
            candidate.kind == CandidateKind::ArchiveMember || !candidate.problem.empty()) {
            continue;
        }
        std::vector<std::string>& names = expected[candidate.directory];
        names.insert(names.end(), candidate.companions.begin(), candidate.companions.end());
        names.push_back(candidate.name);
    }
    return expected;
}

// Puts one winner into the destination, as its kind asks. `stopped` is set
// when a cancel stopped the winner before it was put in place.
CopyStatus PutWinnerInPlace(DirectoryCopiers& copiers, MemberExtractions& members, int32_t winner,
                            const Candidate& candidate, const TransferOptions& options,
                            const CancelCheck& cancelled, CopyTally& tally, bool& stopped) {
    // A disc that cannot be put in place whole never reaches the destination,
    // not even its directory; nor does a member that cannot be extracted.
    if (!candidate.problem.empty()) return CopyStatus{CopyResult::Failed, candidate.problem};
    if (candidate.kind == CandidateKind::ArchiveMember) {
        const MemberExtractions::Outcome outcome = members.PutInPlace(copiers, winner);
        stopped = outcome.cancelled;
        return outcome.status;
    }
    DirectoryCopiers::Pair& pair = copiers.For(candidate.directory);
    if (candidate.kind == CandidateKind::GameFolder) {
        if (pair.destinationFd < 0) return CopyStatus{CopyResult::Failed, pair.error};
        const std::string folder = pair.sourcePath + "/" + candidate.name;
        const GameFolderContents contents = ListGameFolder(folder);
        const CopyStatus status =
            PutGameFolderInPlace(folder, pair.destinationFd, candidate.name,
                                 RelativePath(candidate), contents, options, copiers.Guard(),
                                 &cancelled);
        stopped = status.cancelled;
        if (PutInPlace(status)) {
            ++tally.folders;
            tally.folderFiles += contents.files;
        }
        return status;
    }
    if (!pair.copier) return CopyStatus{CopyResult::Failed, pair.error};
    pair.copier->SetCancelCheck(&cancelled);
    const CopyStatus status = candidate.kind == CandidateKind::File
                                  ? pair.copier->Copy(candidate.name)
                                  : PutDiscInPlace(*pair.copier, candidate);
    stopped = status.cancelled;
    if (candidate.kind == CandidateKind::File) return status;
    if (PutInPlace(status)) {
        ++tally.discs;
        tally.trackFiles += static_cast<int>(candidate.companions.size());
    }
    return status;
}

// The playlists whose every entry is a file of the same directory that the
// stage put in place (or found there) go along; the others are left out.
void CopyPlaylists(DirectoryCopiers& copiers, const std::vector<Playlist>& playlists,
                   const std::set<std::pair<std::string, std::string>>& inPlace, CopyTally& tally) {
    for (const Playlist& playlist : playlists) {
        bool complete = !playlist.entries.empty();
        for (const std::string& entry : playlist.entries) {
            complete = complete && inPlace.count({playlist.directory, entry}) != 0;
        }
        if (!complete) continue;
        DirectoryCopiers::Pair& pair = copiers.For(playlist.directory);
        const CopyStatus status = pair.copier ? pair.copier->Copy(playlist.name)
                                              : CopyStatus{CopyResult::Failed, pair.error};
        if (status.result == CopyResult::Failed) {
            AddToTally(tally,
                       playlist.directory.empty() ? playlist.name
                                                  : playlist.directory + "/" + playlist.name,
                       status);
        } else {
            ++tally.playlists;
        }
    }
}

// One run of the copy stage: what it was asked, what it puts files through,
// and what it has done so far.
struct CopyPass {
    const RunRequest& request;
    const RunTables& tables;
    UiServices& ui;
    DirectoryCopiers& copiers;
    MemberExtractions& members;
    StandInFinder& standIns;
    const CancelCheck& cancelled;
    CopyStageResult& result;
    // The files of each directory in the destination once the winners are
    // there: the playlists go along when all their entries are.
    std::set<std::pair<std::string, std::string>> inPlace;
};

// After a winner failed: when its files cannot be read, the best file of
// its set that can is put in place instead (see StandInFinder). Returns the
// stand-in, with `status` its outcome and the outcome's record, or -1 when
// none was put in place: the winner's failure stands.
int32_t PutStandInPlace(CopyPass& pass, int32_t winner, CopyStatus& status, bool& stopped) {
    const RunTables& tables = pass.tables;
    const Candidate& candidate = tables.candidates[winner];
    if (!candidate.problem.empty() || candidate.kind == CandidateKind::GameFolder) return -1;
    const std::string unreadable = ReadProblem(pass.request.source, candidate);
    if (unreadable.empty()) return -1;
    const int32_t standIn = pass.standIns.Find(winner);
    if (standIn < 0) return -1;
    // A member stands in through a pass over its own archive.
    MemberExtractions member(tables.candidates, {standIn}, pass.request.destination,
                             pass.request.transfer, pass.cancelled);
    member.Protect(pass.copiers.Guard());
    CopyTally unused;
    unused.mode = pass.request.transfer.mode;
    CopyStatus instead = PutWinnerInPlace(pass.copiers, member, standIn, tables.candidates[standIn],
                                          pass.request.transfer, pass.cancelled, unused, stopped);
    if (stopped || instead.result == CopyResult::Failed) return -1;
    // The discs and folders of the closing message count what was put in place.
    CopyTally& tally = pass.result.tally;
    tally.discs += unused.discs;
    tally.trackFiles += unused.trackFiles;
    tally.folders += unused.folders;
    tally.folderFiles += unused.folderFiles;
    tally.standIns.push_back(StandInLine(tally, DisplayName(candidate),
                                         DisplayName(tables.candidates[standIn])));
    pass.result.standIns.push_back(
        StandIn{pass.result.chosenFiles.size(), standIn, unreadable});
    status = std::move(instead);
    return standIn;
}

// Counts what became of the file put in place of the winner `winner`
// (itself or its stand-in `placed`), shown as `shown`.
void CountPlaced(CopyPass& pass, int32_t winner, const Candidate& placed, const std::string& shown) {
    CopyTally& tally = pass.result.tally;
    const CopyStatus& status = pass.result.chosenFiles.back();
    if (placed.kind == CandidateKind::ArchiveMember && status.result == CopyResult::Copied) {
        // Extracted, whatever the mode: never counted as a clone that had
        // to be a full copy.
        ++tally.copied;
        ++tally.members;
        if (pass.members.Unverified(winner)) {
            std::string line;
            AppendOnOneLine(line, shown);
            tally.unverified.push_back(line);
        }
    } else {
        AddToTally(tally, shown, status);
    }
    if (status.result != CopyResult::Failed) {
        pass.inPlace.emplace(placed.directory,
                             placed.kind == CandidateKind::ArchiveMember
                                 ? ExtractedName(placed, pass.request.transfer.repack)
                                 : placed.name);
    }
}

// Puts one winner (or its stand-in) in place and counts it. False when a
// cancel stopped it before it was put in place.
bool CopyWinner(CopyPass& pass, int32_t winner) {
    const Candidate& candidate = pass.tables.candidates[winner];
    // A member is named with its archive: "Game.7z :: Game (U).pce".
    const std::string shown = DisplayName(candidate);
    pass.ui.SetCurrentFile(shown);
    bool stopped = false;
    CopyStatus status = PutWinnerInPlace(pass.copiers, pass.members, winner, candidate,
                                         pass.request.transfer, pass.cancelled,
                                         pass.result.tally, stopped);
    if (stopped) return false;
    int32_t putIn = winner;
    if (status.result == CopyResult::Failed) {
        const int32_t standIn = PutStandInPlace(pass, winner, status, stopped);
        if (stopped) return false;
        if (standIn >= 0) putIn = standIn;
    }
    pass.result.chosenFiles.push_back(std::move(status));
    CountPlaced(pass, winner, pass.tables.candidates[putIn], shown);
    return true;
}

// Every winner in turn, with progress; a cancel stops between winners
// (members an archive's pass already wrote are still counted) and inside
// a long one.
void CopyWinners(CopyPass& pass, const CancelToken& cancel) {
    const int count = static_cast<int>(pass.tables.winners.size());
    for (int i = 0; i < count; ++i) {
        const int32_t winner = pass.tables.winners[i];
        if (cancel.Cancelled() && !pass.members.Settled(winner)) break;
        if (!CopyWinner(pass, winner)) break;
        PlotItemSteps(pass.ui, i, count);
        ShowItemPercent(pass.ui, i, count);
        if (i % 5 == 0) pass.ui.ProcessEvents();
    }
}

}  // namespace

CopyStageResult CopyBestRoms(const RunRequest& request, const RunTables& tables, UiServices& ui,
                             const CancelToken& cancel, bool destinationInsideSource) {
    const std::string& source = request.source;
    const std::string& destination = request.destination;
    CopyStageResult result;
    CopyTally& tally = result.tally;
    tally.ran = true;
    tally.mode = request.transfer.mode;
    tally.requested = static_cast<int>(tables.winners.size());
    result.chosenFiles.reserve(tables.winners.size());

    ui.ShowProgressFace(COPY_STAGE_CAPTION);
    RemoveAbandonedCopies(destination);
    // The last guard: nothing the stage writes replaces a file the scan took,
    // nor, in a destination inside the source, a file of other data.
    const ScannedSources guard(source, tables.candidates, destinationInsideSource);
    DirectoryCopiers copiers(source, destination, request.transfer, ExpectedFiles(tables));
    copiers.Protect(&guard);
    // Asked inside a long winner: between the files of a game folder, the
    // blocks of a large file and the blocks of archive members.
    const CancelCheck cancelled = [&ui, &cancel] {
        ui.ProcessEvents();
        return cancel.Cancelled();
    };
    // The members of merged archives are extracted, one pass per archive; a
    // cancel stops the pass between blocks of data, and so between members.
    MemberExtractions members(tables.candidates, tables.winners, destination, request.transfer,
                              cancelled);
    members.Protect(&guard);
    StandInFinder standIns(request.settings, tables, source, request.transfer.repack);
    CopyPass pass{request, tables, ui, copiers, members, standIns, cancelled, result, {}};
    CopyWinners(pass, cancel);

    result.cancelled = cancel.Cancelled();
    if (!result.cancelled) CopyPlaylists(copiers, tables.playlists, pass.inPlace, tally);
    return result;
}

void ShowCopyOutcome(UiServices& ui, const CopyTally& tally, bool cancelled,
                     const std::string& destination) {
    // A completed copy closes the panel first; a cancel has closed it.
    if (!cancelled) ui.DiscardProgressPanel();
    const CopyMessage message =
        cancelled ? DescribeCancelledCopy(tally) : DescribeCompletedCopy(tally, destination);
    ui.ShowMessage(message.title, message.text);
}

void FinishDryRun(UiServices& ui, const RunTables& tables, TransferMode mode) {
    ui.DiscardProgressPanel();
    ui.ShowMessage("Dry Run", DescribeDryRun(tables, mode));
}

std::string DescribeDryRun(const RunTables& tables, TransferMode mode) {
    int setAside = 0;
    int members = 0;
    for (const int32_t winner : tables.winners) {
        const Candidate& candidate = tables.candidates[winner];
        setAside += candidate.problem == SAME_NAME_PROBLEM ? 1 : 0;
        members += candidate.kind == CandidateKind::ArchiveMember && candidate.problem.empty() ? 1 : 0;
    }
    const int count = static_cast<int>(tables.winners.size()) - setAside;
    // The chosen files are the "WILL COPY" lines of the report.
    const char* done = WordsOf(mode).done;
    char text[128];
    std::snprintf(text, sizeof text, "Dry run - %d %s would be %s; nothing was %s\n", count,
                  Files(count), done, done);
    std::string message = text;
    if (setAside != 0) {
        message += CountOf(setAside, "chosen file", "chosen files") + " would not be " + done +
                   ": " + SAME_NAME_PROBLEM + "\n";
    }
    if (mode != TransferMode::Copy && members != 0) {
        message += CountOf(members, "archive member", "archive members") +
                   " would be extracted, not " + done + "\n";
    }
    return message;
}

}  // namespace varevor

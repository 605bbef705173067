// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/copy_stage.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "run/archive/archive_reader.h"
#include "run/copy/candidate_copy.h"
#include "run/copy/copy_messages.h"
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

namespace varevor {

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
            candidate.kind == CandidateKind::ArchiveMember || !candidate.Extra().problem.empty()) {
            continue;
        }
        std::vector<std::string>& names = expected[candidate.directory];
        names.insert(names.end(), candidate.Extra().companions.begin(),
                     candidate.Extra().companions.end());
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
    if (!candidate.Extra().problem.empty())
        return CopyStatus{CopyResult::Failed, std::string(candidate.Extra().problem)};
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
        const CopyStatus status = PutGameFolderInPlace(folder, pair.destinationFd, candidate.name,
                                                       RelativePath(candidate), contents, options,
                                                       copiers.Guard(), &cancelled);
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
        tally.trackFiles += static_cast<int>(candidate.Extra().companions.size());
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
    if (!candidate.Extra().problem.empty() || candidate.kind == CandidateKind::GameFolder)
        return -1;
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
    tally.standIns.push_back(
        StandInLine(tally, DisplayName(candidate), DisplayName(tables.candidates[standIn])));
    pass.result.standIns.push_back(StandIn{pass.result.chosenFiles.size(), standIn, unreadable});
    status = std::move(instead);
    return standIn;
}

// Counts what became of the file put in place of the winner `winner`
// (itself or its stand-in `placed`), shown as `shown`.
void CountPlaced(CopyPass& pass, int32_t winner, const Candidate& placed,
                 const std::string& shown) {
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

// The size of an entry of an open directory, 0 when it cannot be had.
std::uint64_t SizeIn(int directoryFd, const std::string& name) {
    struct stat info {};
    return directoryFd >= 0 && ::fstatat(directoryFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
               ? static_cast<std::uint64_t>(info.st_size)
               : 0;
}

// The bytes a winner copied into the destination, for the progress line's
// bytes and rate: its files looked up where they now are, through the
// destination directory the copy has open (sizes the scan knew are taken
// as they are).
std::uint64_t CopiedBytes(DirectoryCopiers& copiers, const std::string& source,
                          const Candidate& candidate) {
    const CandidateExtraView extra = candidate.Extra();
    if (candidate.kind == CandidateKind::ArchiveMember) return extra.memberSize.value_or(0);
    if (candidate.kind == CandidateKind::DiscSheet && extra.scannedBytes) {
        return *extra.scannedBytes;
    }
    std::uint64_t bytes = 0;
    if (candidate.kind == CandidateKind::GameFolder) {
        std::error_code error;
        const std::filesystem::path folder =
            std::filesystem::path(source) / RelativePath(candidate);
        for (std::filesystem::recursive_directory_iterator it(folder, error), end;
             !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error)) bytes += it->file_size(error);
        }
        return bytes;
    }
    const int directory = copiers.For(candidate.directory).destinationFd;
    bytes = SizeIn(directory, candidate.name);
    for (const std::string& track : extra.companions) bytes += SizeIn(directory, track);
    return bytes;
}

// Puts one winner (or its stand-in) in place and counts it. False when a
// cancel stopped it before it was put in place.
bool CopyWinner(CopyPass& pass, int32_t winner) {
    const Candidate& candidate = pass.tables.candidates[winner];
    // A member is named with its archive: "Game.7z :: Game (U).pce".
    const std::string shown = DisplayName(candidate);
    pass.ui.SetCurrentFile(shown);
    bool stopped = false;
    CopyStatus status =
        PutWinnerInPlace(pass.copiers, pass.members, winner, candidate, pass.request.transfer,
                         pass.cancelled, pass.result.tally, stopped);
    if (stopped) return false;
    int32_t putIn = winner;
    if (status.result == CopyResult::Failed) {
        const int32_t standIn = PutStandInPlace(pass, winner, status, stopped);
        if (stopped) return false;
        if (standIn >= 0) putIn = standIn;
    }
    pass.result.chosenFiles.push_back(std::move(status));
    CountPlaced(pass, winner, pass.tables.candidates[putIn], shown);
    if (pass.result.chosenFiles.back().result == CopyResult::Copied) {
        pass.ui.AddCopiedBytes(
            CopiedBytes(pass.copiers, pass.request.source, pass.tables.candidates[putIn]));
    }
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

}  // namespace varevor

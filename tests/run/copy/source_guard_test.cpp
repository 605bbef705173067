// SPDX-License-Identifier: GPL-3.0-or-later
// The copy stage's last guard, called with tables made by hand, as no
// preflight would let them through: a destination entry that is a file the
// scan took (here the data a link of the source leads to) is never
// replaced, and a destination directory of the scan is never written into,
// for plain files, discs with their tracks, game folders and archive
// members, in every mode. The file fails, named with the reason, and is not
// counted as copied.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/candidates.h"
#include "engine/transfer_mode.h"
#include "run/copy/copy_stage.h"
#include "run/copy/file_copy.h"
#include "run/copy/scanned_sources.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::Candidate;
using varevor::CandidateKind;
using varevor::TransferMode;

// What the winner of a case is made of, and where it lands.
enum class Winner { File, Disc, GameFolder, Member };

struct GuardCase {
    Winner winner;
    bool intoSourceFolder;  // the destination is a folder of the scan, else a link leads into it
};

void PrintTo(const GuardCase& guard, std::ostream* out) {
    static const char* const kinds[] = {"File", "Disc", "GameFolder", "Member"};
    *out << kinds[static_cast<int>(guard.winner)]
         << (guard.intoSourceFolder ? "IntoASourceFolder" : "OverALinkedSourceFile");
}

class SourceGuardTest : public RunTest,
                        public ::testing::WithParamInterface<std::tuple<GuardCase, TransferMode>> {
protected:
    // A candidate of the scan that is a link to `target` (a file in the
    // destination): what it leads to is the collection's data.
    void LinkedSource(const std::string& name, const fs::path& target) {
        WriteFile(target, DistinctContents(target.string()));
        fs::create_symlink(target, source / name);
        context.tables.candidates.push_back(Candidate{name});
    }

    // The winner of the case, with its files in the source; returns the
    // destination entry it would replace (or put into the folder).
    std::string MakeWinner(Winner winner) {
        Candidate candidate;
        switch (winner) {
            case Winner::File:
                WriteFile(source / "G (U).zip", DistinctContents("G"));
                candidate = Candidate{"G (U).zip"};
                return Add(candidate, "G (U).zip");
            case Winner::Disc:
                WriteFile(source / "D (U).bin", DistinctContents("D bin"));
                WriteFile(source / "D (U).cue", "FILE \"D (U).bin\" BINARY\n");
                candidate = Candidate{"D (U).cue"};
                candidate.kind = CandidateKind::DiscSheet;
                candidate.EditExtra().companions = {"D (U).bin"};
                return Add(candidate, "D (U).bin");
            case Winner::GameFolder:
                fs::create_directories(source / "F (U)");
                WriteFile(source / "F (U)" / "F (U).pce", DistinctContents("F"));
                candidate = Candidate{"F (U)"};
                candidate.kind = CandidateKind::GameFolder;
                fs::create_directories(destination / "F (U)");
                return Add(candidate, "F (U)/F (U).pce");
            case Winner::Member:
                WriteArchive(source / "A.zip", ArchiveMaker::LibarchiveZip,
                             FilesNamed({"A (U).pce"}));
                candidate = Candidate{"A (U).pce"};
                candidate.kind = CandidateKind::ArchiveMember;
                candidate.EditExtra().container = "A.zip";
                return Add(candidate, "A (U).pce");
        }
        return {};
    }

    std::string Add(const Candidate& candidate, std::string entry) {
        context.tables.winners.push_back(static_cast<int32_t>(context.tables.candidates.size()));
        context.tables.candidates.push_back(candidate);
        return entry;
    }
};

TEST_P(SourceGuardTest, NeverReplacesAScannedFileNorWritesIntoTheSource) {
    const auto& [guard, mode] = GetParam();
    context.transfer.mode = mode;
    const std::string entry = MakeWinner(guard.winner);
    if (guard.intoSourceFolder) {
        // A folder of the scan, given as the destination.
        fs::create_directories(source / "sub");
        WriteFile(source / "sub" / "H (U).zip", DistinctContents("H"));
        context.tables.candidates.push_back(Candidate{"H (U).zip", "sub"});
        destination = source / "sub";
        if (guard.winner == Winner::GameFolder) fs::create_directories(destination / "F (U)");
        context.destination = destination.string();
    } else {
        LinkedSource("Z (U).zip", destination / entry);
    }
    const Snapshot sourceBefore = TakeSnapshot(source);
    const Snapshot destinationBefore = TakeSnapshot(destination);

    const varevor::CopyStageResult copied = CopyStageOver(context);

    const varevor::CopyTally& tally = copied.tally;
    ASSERT_EQ(tally.failures.size(), 1u) << ui.messages.back().second;
    const std::string why =
        guard.intoSourceFolder ? varevor::SOURCE_DIRECTORY_REFUSED : varevor::SOURCE_FILE_REFUSED;
    EXPECT_NE(tally.failures[0].find(why), std::string::npos) << tally.failures[0];
    EXPECT_EQ(tally.copied, 0);
    EXPECT_EQ(ui.messages.back().first, "Error");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    EXPECT_EQ(TakeSnapshot(destination), destinationBefore);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<GuardCase, TransferMode>>& info) {
    static const char* const modes[] = {"Copy", "HardLink", "SymbolicLink", "Reflink"};
    std::ostringstream name;
    PrintTo(std::get<0>(info.param), &name);
    return name.str() + "_" + modes[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndModes, SourceGuardTest,
    ::testing::Combine(
        ::testing::Values(GuardCase{Winner::File, false}, GuardCase{Winner::Disc, false},
                          GuardCase{Winner::GameFolder, false}, GuardCase{Winner::Member, false},
                          GuardCase{Winner::File, true}, GuardCase{Winner::Disc, true},
                          GuardCase{Winner::GameFolder, true}, GuardCase{Winner::Member, true}),
        ::testing::Values(TransferMode::Copy, TransferMode::HardLink, TransferMode::SymbolicLink,
                          TransferMode::Reflink)),
    CaseName);

// The copier on its own: an existing destination entry that is a scanned
// file is refused, one that is not is replaced as before.
TEST(FileCopierGuard, RefusesOnlyTheScannedFile) {
    TempFolder folder;
    const fs::path from = folder.Make("from");
    const fs::path to = folder.Make("to");
    WriteFile(from / "G (U).zip", "new");
    WriteFile(to / "G (U).zip", "the scanned file's data");
    fs::create_symlink(to / "G (U).zip", from / "Linked (U).zip");
    WriteFile(from / "K (U).zip", "new");
    WriteFile(to / "K (U).zip", "an older copy");
    const std::vector<Candidate> scanned = {Candidate{"G (U).zip"}, Candidate{"Linked (U).zip"},
                                            Candidate{"K (U).zip"}};
    const varevor::ScannedSources guard(from.string(), scanned);

    varevor::FileCopier copier(from.string(), to.string());
    copier.Protect(&guard);
    const varevor::CopyStatus refused = copier.Copy("G (U).zip");
    const varevor::CopyStatus replaced = copier.Copy("K (U).zip");

    EXPECT_EQ(refused.result, varevor::CopyResult::Failed);
    EXPECT_EQ(refused.error, varevor::SOURCE_FILE_REFUSED);
    EXPECT_EQ(ReadFile(to / "G (U).zip"), "the scanned file's data");
    EXPECT_EQ(replaced.result, varevor::CopyResult::Copied);
    EXPECT_EQ(ReadFile(to / "K (U).zip"), "new");
}

// What a destination inside the source holds under the winner's name.
enum class Entry {
    None,             // nothing: the file is put in place
    SameBytes,        // another file of the same bytes
    OtherBytes,       // another file of the same size
    HardLinkOfIt,     // the source file itself, through a hard link
    LinkToIt,         // a symbolic link with the very target a link of the run has
    LinkToSameBytes,  // a symbolic link to another file of the same bytes: not followed
    Directory,
};

struct KeptCase {
    const char* name;
    Entry entry;
    // The result in the copy mode, and where the hard- or symbolic-link
    // mode differs.
    varevor::CopyResult copy;
    varevor::CopyResult hardLink;
    varevor::CopyResult symbolicLink;
};

void PrintTo(const KeptCase& kept, std::ostream* out) { *out << kept.name; }

class FileCopierKeptEntries : public ::testing::TestWithParam<std::tuple<KeptCase, TransferMode>> {
};

// The copier on its own, its guard keeping destination entries: only the
// source's own data is left where it is, anything else stays untouched.
TEST_P(FileCopierKeptEntries, LeavesAloneTheSameDataAndRefusesOther) {
    using varevor::CopyResult;
    const auto& [kept, mode] = GetParam();
    TempFolder folder;
    const fs::path from = folder.Make("from");
    const fs::path to = folder.Make("to");
    const fs::path file = from / "G (U).zip";
    WriteFile(file, DistinctContents("G"));
    WriteFile(from / "copy", DistinctContents("G"));
    const fs::path entry = to / "G (U).zip";
    switch (kept.entry) {
        case Entry::None:
            break;
        case Entry::SameBytes:
            WriteFile(entry, DistinctContents("G"));
            break;
        case Entry::OtherBytes:
            WriteFile(entry, DistinctContents("mine"));
            break;
        case Entry::HardLinkOfIt:
            fs::create_hard_link(file, entry);
            break;
        case Entry::LinkToIt:
            fs::create_symlink(fs::canonical(file), entry);
            break;
        case Entry::LinkToSameBytes:
            fs::create_symlink(from / "copy", entry);
            break;
        case Entry::Directory:
            fs::create_directories(entry);
            break;
    }
    const Snapshot before = TakeSnapshot(to);
    struct stat was {};
    ::lstat(entry.c_str(), &was);
    const std::vector<Candidate> scanned = {Candidate{"G (U).zip"}};
    const varevor::ScannedSources guard(from.string(), scanned, true);
    varevor::FileCopier copier(from.string(), to.string(), varevor::TransferOptions{mode});
    copier.Protect(&guard);

    const varevor::CopyStatus status = copier.Copy("G (U).zip");

    const CopyResult expected = mode == TransferMode::HardLink       ? kept.hardLink
                                : mode == TransferMode::SymbolicLink ? kept.symbolicLink
                                                                     : kept.copy;
    if (kept.entry == Entry::None) {
        EXPECT_NE(status.result, CopyResult::Failed) << status.error;
        EXPECT_EQ(ReadFile(entry), DistinctContents("G"));
        return;
    }
    EXPECT_EQ(status.result, expected) << status.error;
    if (expected == CopyResult::Failed) {
        EXPECT_EQ(status.error, varevor::DIFFERENT_ENTRY_KEPT);
    }
    EXPECT_EQ(TakeSnapshot(to), before);
    struct stat now {};
    ASSERT_EQ(::lstat(entry.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
}

std::string KeptCaseName(const ::testing::TestParamInfo<std::tuple<KeptCase, TransferMode>>& info) {
    static const char* const modes[] = {"Copy", "HardLink", "SymbolicLink", "Reflink"};
    return std::string(std::get<0>(info.param).name) + "_" +
           modes[static_cast<int>(std::get<1>(info.param))];
}

using varevor::CopyResult;
INSTANTIATE_TEST_SUITE_P(
    EntriesAndModes, FileCopierKeptEntries,
    ::testing::Combine(
        ::testing::Values(KeptCase{"Nothing", Entry::None, CopyResult::Copied, CopyResult::Linked,
                                   CopyResult::Linked},
                          KeptCase{"SameBytes", Entry::SameBytes, CopyResult::Skipped,
                                   CopyResult::Skipped, CopyResult::Skipped},
                          KeptCase{"OtherBytes", Entry::OtherBytes, CopyResult::Failed,
                                   CopyResult::Failed, CopyResult::Failed},
                          KeptCase{"HardLinkOfIt", Entry::HardLinkOfIt, CopyResult::AlreadyInPlace,
                                   CopyResult::Skipped, CopyResult::AlreadyInPlace},
                          KeptCase{"LinkToIt", Entry::LinkToIt, CopyResult::AlreadyInPlace,
                                   CopyResult::AlreadyInPlace, CopyResult::Skipped},
                          KeptCase{"LinkToSameBytes", Entry::LinkToSameBytes, CopyResult::Failed,
                                   CopyResult::Failed, CopyResult::Failed},
                          KeptCase{"Directory", Entry::Directory, CopyResult::Failed,
                                   CopyResult::Failed, CopyResult::Failed}),
        ::testing::Values(TransferMode::Copy, TransferMode::HardLink, TransferMode::SymbolicLink,
                          TransferMode::Reflink)),
    KeptCaseName);

}  // namespace
}  // namespace varevor_test

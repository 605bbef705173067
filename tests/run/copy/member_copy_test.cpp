// SPDX-License-Identifier: GPL-3.0-or-later
// The copy stage over merged archives: the winning dumps are extracted into
// the destination whole, under their own names or as one-file zips, with
// the guarantees of a copy; members that cannot be extracted are named with
// their archive and counted while the rest of the run goes on; the link
// modes extract members and say so. The archives are made at test time from
// the real GoodTools names of bench/data.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/text_field.h"
#include "run/archive/archive_members.h"
#include "run/archive/archive_reader.h"
#include "run/copy/copy_stage.h"
#include "run/leftover_copies.h"
#include "run/progress.h"
#include "run/run_driver.h"
#include "settings/presets.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/name_lists.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::Candidate;
using varevor::CandidateKind;
using varevor::CopyResult;
using varevor::MemberRepack;
using varevor::TransferMode;

const char* const kPcEngine = "goodtools-nec-pc-engine.txt.gz";

bool HasTemporaryEntry(const fs::path& directory) {
    for (const std::string& name : EntryNames(directory)) {
        if (varevor::IsTemporaryCopyName(name)) return true;
    }
    return false;
}

// The goodtools preset, which takes merged archives apart, on a collection
// of merged archives made by the test.
class MemberCopyTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        std::string error;
        ASSERT_TRUE(varevor::LoadPreset("goodtools", preset, error)) << error;
        varevor::ApplyPreset(preset, context.settings);
        context.scan.archives = preset.archives;
        // Compressed and plain tars and rar archives too, which the preset
        // does not take.
        varevor::OptionSettings& table = context.settings.optionStruct;
        const std::vector<const char*> more = {"tar.gz", "tar", "rar"};
        std::size_t added = 0;
        for (int slot = 0; slot < varevor::SETTINGS_ROWS && added < more.size(); ++slot) {
            if (table.extEnabled[slot] != 0) continue;
            table.extEnabled[slot] = 1;
            varevor::SetFieldText(table.extension[slot], more[added++]);
        }
        ui.confirmAnswer = false;  // no results panel: straight to the copy
    }

    // "<game><extension>" holding every dump of the game as the list names
    // it, each with contents of its own; remembered as packed.
    fs::path Pack(const std::string& game, ArchiveMaker maker, const fs::path& directory = {}) {
        const fs::path folder = directory.empty() ? source : directory;
        const fs::path archive = folder / (game + ExtensionOf(maker));
        std::vector<MemberSpec> members;
        for (const std::string& dump : DumpsOf(kPcEngine, game, ".pce")) {
            members.push_back({dump, DistinctContents(dump, 5000)});
            packed[dump] = members.back().contents;
        }
        MakeArchive(archive, maker, members);
        return archive;
    }

    // The run's winners, by display name.
    std::set<std::string> Winners() const {
        std::set<std::string> names;
        for (const int32_t i : context.tables.winners) {
            names.insert(varevor::DisplayName(context.tables.candidates[i]));
        }
        return names;
    }

    // The text of the closing message (the last one shown).
    std::string Closing() const { return ui.messages.empty() ? "" : ui.messages.back().second; }

    varevor::Preset preset;
    std::map<std::string, std::string> packed;  // dump -> contents
};

class MemberCopyFormat : public MemberCopyTest, public ::testing::WithParamInterface<ArchiveMaker> {
protected:
    void SetUp() override {
        if (MadeByTool(GetParam()) && SevenZipProgram().empty()) GTEST_SKIP() << "no 7-Zip program";
        MemberCopyTest::SetUp();
    }
};

// Every winner of a merged archive is in the destination under its own
// name, byte for byte with its time; nothing else is, the archives are only
// read, and a folder's winners go to the same folder below the destination.
TEST_P(MemberCopyFormat, WinnersAreExtractedWholeUnderTheirOwnNames) {
    Pack("Aero Blasters", GetParam());
    Pack("1941 - Counter Attack", GetParam());
    const fs::path folderBelow = source / "More";
    fs::create_directories(folderBelow);
    Pack("1943 Kai", GetParam(), folderBelow);
    context.scan.recursive = true;
    const Snapshot before = TakeSnapshot(source);

    varevor::PerformCopy(context);

    ASSERT_TRUE(context.outcome.copy.ran);
    EXPECT_TRUE(context.outcome.copy.failures.empty()) << Closing();
    Snapshot expected;
    for (const int32_t i : context.tables.winners) {
        const Candidate& winner = context.tables.candidates[i];
        ASSERT_EQ(winner.kind, CandidateKind::ArchiveMember) << winner.name;
        const std::string path =
            winner.directory.empty() ? winner.name : winner.directory + "/" + winner.name;
        expected[path] = packed.at(winner.name);
        struct stat info {};
        ASSERT_EQ(::stat((destination / path).c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mtim.tv_sec, kMemberTime) << path;
        EXPECT_EQ(info.st_nlink, 1u) << path;
    }
    expected["More"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    // The clean American dump of Aero Blasters, not its hack or the bad
    // Japanese dumps.
    EXPECT_EQ(expected.count("Aero Blasters (U).pce"), 1u);
    EXPECT_EQ(TakeSnapshot(source), before);

    const varevor::CopyTally& tally = context.outcome.copy;
    EXPECT_EQ(tally.members, static_cast<int>(context.tables.winners.size()));
    EXPECT_EQ(tally.copied, tally.members);
    EXPECT_EQ(context.outcome.chosenFiles.size(), context.tables.winners.size());
    EXPECT_NE(Closing().find("Among them: " + std::to_string(tally.members) +
                             " archive members extracted from their archives\n"),
              std::string::npos)
        << Closing();
    // The progress panel names a member with its archive.
    const std::string shown =
        "Aero Blasters" + ExtensionOf(GetParam()) + " :: Aero Blasters (U).pce";
    EXPECT_NE(std::find(ui.currentFiles.begin(), ui.currentFiles.end(), shown),
              ui.currentFiles.end());
    // The summary's bytes are the winners' sizes as their archives list them.
    std::uint64_t bytes = 0;
    for (const auto& [path, contents] : expected) {
        if (contents != "<dir>") bytes += contents.size();
    }
    EXPECT_EQ(context.outcome.summary.bytes, bytes);
    EXPECT_EQ(context.outcome.summary.sizesUnknown, 0);
}

// With the repack choice every winner is a zip named after it, holding the
// member alone under its own name, as emulators read it.
TEST_P(MemberCopyFormat, RepackedWinnersAreOneFileZips) {
    Pack("Aero Blasters", GetParam());
    Pack("1941 - Counter Attack", GetParam());
    context.transfer.repack = MemberRepack::Zip;

    varevor::PerformCopy(context);

    EXPECT_TRUE(context.outcome.copy.failures.empty()) << Closing();
    std::set<std::string> zips;
    for (const int32_t i : context.tables.winners) {
        const std::string& member = context.tables.candidates[i].name;
        const std::string zip = varevor::RepackedZipName(member);
        zips.insert(zip);
        const varevor::ArchiveListing listing = varevor::ListArchive((destination / zip).string());
        ASSERT_TRUE(listing.ok()) << listing.error;
        ASSERT_EQ(listing.members.size(), 1u) << zip;
        EXPECT_EQ(listing.members[0].name, member);
        EXPECT_EQ(listing.members[0].size, packed.at(member).size());
        TempFolder scratch;
        ASSERT_EQ(varevor::ExtractMember((destination / zip).string(), member,
                                         scratch.path().string(), "back")
                      .result,
                  varevor::MemberWriteResult::Written);
        EXPECT_EQ(ReadFile(scratch.path() / "back"), packed.at(member)) << zip;
    }
    EXPECT_EQ(EntryNames(destination), zips);
    EXPECT_EQ(zips.count("Aero Blasters (U).zip"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Makers, MemberCopyFormat,
                         ::testing::Values(ArchiveMaker::LibarchiveZip, ArchiveMaker::Libarchive7z,
                                           ArchiveMaker::LibarchiveTarGz, ArchiveMaker::ToolZip,
                                           ArchiveMaker::Tool7zSolid, ArchiveMaker::Tool7zNonSolid),
                         [](const ::testing::TestParamInfo<ArchiveMaker>& info) {
                             return MakerName(info.param);
                         });

// Taken whole, a merged archive is copied as it always was: one file, the
// archive itself.
TEST_F(MemberCopyTest, ArchivesTakenWholeAreCopiedAsTheyAre) {
    Pack("Aero Blasters", ArchiveMaker::Libarchive7z);
    context.scan.archives = varevor::ArchiveOptions{};

    varevor::PerformCopy(context);

    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Aero Blasters.7z"}));
    EXPECT_EQ(context.outcome.copy.members, 0);
    EXPECT_EQ(Closing(), CopyCompleteText(1));
}

// A winner that cannot be extracted is refused with the archive and the
// member named; it counts as a file that could not be copied, nothing of it
// is left, and the other winners are copied.
struct RefusedCase {
    std::string label;
    // Makes "Aero Blasters.zip" (or .7z) so that its winner cannot be
    // extracted; gives the archive's name, or "" to skip the case.
    std::string (*make)(const fs::path& source);
    std::string reason;  // how the failure line goes on after the name
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

class RefusedMember : public MemberCopyTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMember, IsNamedWithItsArchiveCountedAndTheRestCopied) {
    const std::string archive = GetParam().make(source);
    if (archive.empty()) GTEST_SKIP() << "no 7-Zip program";
    Pack("1941 - Counter Attack", ArchiveMaker::LibarchiveZip);
    const Snapshot before = TakeSnapshot(source);

    varevor::PerformCopy(context);

    const varevor::CopyTally& tally = context.outcome.copy;
    ASSERT_EQ(tally.failures.size(), 1u) << Closing();
    const std::string line = archive + " :: Aero Blasters (U).pce: " + GetParam().reason;
    EXPECT_EQ(tally.failures[0].substr(0, line.size()), line) << tally.failures[0];
    EXPECT_EQ(ui.messages.back().first, "Error");
    EXPECT_NE(Closing().find("This file could not be copied:\n  " + line), std::string::npos)
        << Closing();
    // The other game's winner is there, and nothing of the refused one.
    std::set<std::string> names;
    for (const int32_t i : context.tables.winners) {
        const Candidate& winner = context.tables.candidates[i];
        if (winner.Extra().container != archive) names.insert(winner.name);
    }
    EXPECT_FALSE(names.empty());
    EXPECT_FALSE(HasTemporaryEntry(destination));
    EXPECT_EQ(EntryNames(destination), names);
    EXPECT_EQ(tally.copied, static_cast<int>(names.size()));
    EXPECT_EQ(std::count_if(context.outcome.chosenFiles.begin(), context.outcome.chosenFiles.end(),
                            [](const varevor::CopyStatus& status) {
                                return status.result == CopyResult::Failed;
                            }),
              1);
    EXPECT_EQ(TakeSnapshot(source), before);
}

std::vector<MemberSpec> AeroDumps() {
    std::vector<MemberSpec> members;
    for (const std::string& dump : DumpsOf(kPcEngine, "Aero Blasters", ".pce")) {
        members.push_back({dump, DistinctContents(dump, 20000)});
    }
    return members;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedMember,
    ::testing::Values(
        // The headers are whole: the scan lists it; the data of the winner
        // fails its checksum.
        RefusedCase{"DamagedData",
                    [](const fs::path& source) {
                        const std::vector<MemberSpec> members = AeroDumps();
                        const fs::path archive = source / "Aero Blasters.zip";
                        WriteArchive(archive, ArchiveMaker::LibarchiveZipStored, members);
                        std::string bytes = ReadFile(archive);
                        for (const MemberSpec& member : members) {
                            if (member.name != "Aero Blasters (U).pce") continue;
                            const std::size_t at = bytes.find(member.contents) + 1000;
                            bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
                        }
                        WriteFile(archive, bytes);
                        return std::string("Aero Blasters.zip");
                    },
                    "damaged archive: "},
        // A rar does not have libarchive compare a stored member's CRC32;
        // the extraction does.
        RefusedCase{"DamagedRarData",
                    [](const fs::path& source) {
                        const std::vector<MemberSpec> members = AeroDumps();
                        const fs::path archive = source / "Aero Blasters.rar";
                        WriteArchive(archive, ArchiveMaker::Rar4Stored, members);
                        std::string bytes = ReadFile(archive);
                        for (const MemberSpec& member : members) {
                            if (member.name != "Aero Blasters (U).pce") continue;
                            const std::size_t at = bytes.find(member.contents) + 1000;
                            bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
                        }
                        WriteFile(archive, bytes);
                        return std::string("Aero Blasters.rar");
                    },
                    "damaged member: its data fails its CRC32 check"},
        // The gzip stream's CRC32 fails, far past the winner.
        RefusedCase{"DamagedTarGzTrailer",
                    [](const fs::path& source) {
                        const fs::path archive = source / "Aero Blasters.tar.gz";
                        WriteArchive(archive, ArchiveMaker::LibarchiveTarGz, AeroDumps());
                        std::string bytes = ReadFile(archive);
                        bytes[bytes.size() - 8] = static_cast<char>(bytes[bytes.size() - 8] ^ 0x01);
                        WriteFile(archive, bytes);
                        return std::string("Aero Blasters.tar.gz");
                    },
                    "damaged archive: the gzip stream fails its check"},
        // The winner says 1,000 bytes and inflates to 4 MiB: stopped at the
        // first block past its size.
        RefusedCase{"LongerThanItsHeader",
                    [](const fs::path& source) {
                        const std::string program = SevenZipProgram();
                        if (program.empty()) return std::string();
                        std::vector<MemberSpec> members = AeroDumps();
                        for (MemberSpec& member : members) {
                            if (member.name == "Aero Blasters (U).pce") {
                                member.contents.assign(4 << 20, 'u');
                            }
                        }
                        const fs::path archive = source / "Aero Blasters.zip";
                        PackWithProgram(program, archive, members, {"-tzip"});
                        DeclareZipSize(archive, "Aero Blasters (U).pce", 1000);
                        return std::string("Aero Blasters.zip");
                    },
                    "damaged member: its data runs past the 1000 bytes its header says"},
        RefusedCase{"EncryptedMember",
                    [](const fs::path& source) {
                        const std::string program = SevenZipProgram();
                        if (program.empty()) return std::string();
                        PackWithProgram(program, source / "Aero Blasters.7z", AeroDumps(),
                                        {"-t7z", "-pSECRET"});
                        return std::string("Aero Blasters.7z");
                    },
                    "the member is encrypted"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.label; });

// A member name that holds a path never becomes a file of the destination,
// whatever hands it to the copy stage: it is refused with its archive named,
// and the winners beside it are extracted.
TEST_F(MemberCopyTest, MemberNamesWithAPathAreRefused) {
    const fs::path absolute = folder.path() / "Aero Blasters (E).pce";
    const std::vector<std::string> paths = {"../Aero Blasters (U).pce", absolute.string(),
                                            "dumps/Aero Blasters (U).pce"};
    std::vector<MemberSpec> members;
    for (const std::string& path : paths) members.push_back({path, "escaping"});
    members.push_back({"Aero Blasters (J).pce", "plain"});
    WriteArchive(source / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip, members);
    varevor::RunTables& tables = context.tables;
    for (const MemberSpec& member : members) {
        Candidate candidate{member.name};
        candidate.kind = CandidateKind::ArchiveMember;
        candidate.EditExtra().container = "Aero Blasters.zip";
        tables.winners.push_back(static_cast<int32_t>(tables.candidates.size()));
        tables.candidates.push_back(candidate);
    }
    tables.records.resize(tables.candidates.size());

    const varevor::CopyStageResult copied = CopyStageOver(context);

    const varevor::CopyTally& tally = copied.tally;
    ASSERT_EQ(tally.failures.size(), paths.size()) << Closing();
    for (std::size_t k = 0; k < paths.size(); ++k) {
        EXPECT_EQ(tally.failures[k], "Aero Blasters.zip :: " + paths[k] +
                                         ": the member name is a path, not a file name");
    }
    EXPECT_EQ(TakeSnapshot(destination), (Snapshot{{"Aero Blasters (J).pce", "plain"}}));
    EXPECT_FALSE(fs::exists(folder.path() / "Aero Blasters (U).pce"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_EQ(tally.members, 1);
}

// Links cannot be made to a file inside an archive: in every link mode the
// members are extracted, as files of their own, and the closing message
// says so; loose files are linked as before.
TEST_F(MemberCopyTest, LinkModesExtractMembersAndSaySo) {
    Pack("Aero Blasters", ArchiveMaker::Libarchive7z);
    WriteArchive(source / "1943 Kai (J).zip", ArchiveMaker::LibarchiveZip,
                 {{"1943 Kai (J).pce", "kai"}});
    const struct {
        TransferMode mode;
        std::string line;
    } cases[] = {
        {TransferMode::HardLink, "1 archive member was extracted, not linked\n"},
        {TransferMode::SymbolicLink, "1 archive member was extracted, not linked\n"},
        {TransferMode::Reflink, "1 archive member was extracted, not cloned\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(varevor::TransferModeName(c.mode));
        fs::remove_all(destination);
        fs::create_directories(destination);
        context.transfer.mode = c.mode;

        varevor::PerformCopy(context);

        EXPECT_TRUE(context.outcome.copy.failures.empty()) << Closing();
        EXPECT_NE(Closing().find(c.line), std::string::npos) << Closing();
        // The one-file zip is put in place in the mode, named in the head.
        EXPECT_EQ(Closing().find("1 file "), 0u) << Closing();
        const fs::path member = destination / "Aero Blasters (U).pce";
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(member)));
        EXPECT_EQ(fs::hard_link_count(member), 1u);
        EXPECT_EQ(ReadFile(member), packed.at("Aero Blasters (U).pce"));
        EXPECT_EQ(ReadFile(destination / "1943 Kai (J).zip"),
                  ReadFile(source / "1943 Kai (J).zip"));
        if (c.mode != TransferMode::Reflink) {
            EXPECT_EQ(context.outcome.copy.members, 1);
        }

        // A dry run says it too, and writes nothing.
        fs::remove_all(destination);
        fs::create_directories(destination);
        context.dryRun = true;
        varevor::PerformCopy(context);
        context.dryRun = false;
        EXPECT_NE(Closing().find("1 archive member would be extracted, not "), std::string::npos)
            << Closing();
        EXPECT_TRUE(EntryNames(destination).empty());
    }
}

// As a copy, an extraction leaves a destination file alone that already is
// what it would write (the size and time the archive lists, or a zip of the
// member alone), and replaces one that is not.
TEST_F(MemberCopyTest, IdenticalMembersAreSkippedAndOthersReplaced) {
    Pack("Aero Blasters", ArchiveMaker::Libarchive7z);
    context.transfer.skipIdentical = true;
    for (const MemberRepack repack : {MemberRepack::None, MemberRepack::Zip}) {
        SCOPED_TRACE(varevor::MemberRepackName(repack));
        context.transfer.repack = repack;
        const std::string name =
            repack == MemberRepack::Zip ? "Aero Blasters (U).zip" : "Aero Blasters (U).pce";
        varevor::PerformCopy(context);
        EXPECT_EQ(context.outcome.copy.members, 1) << Closing();
        const Snapshot first = TakeSnapshot(destination);

        varevor::PerformCopy(context);
        EXPECT_EQ(context.outcome.copy.skipped, 1) << Closing();
        EXPECT_EQ(context.outcome.copy.members, 0);
        EXPECT_EQ(TakeSnapshot(destination), first);

        // Another file of the name is replaced by the member.
        WriteFile(destination / name, "something else");
        varevor::PerformCopy(context);
        EXPECT_EQ(context.outcome.copy.members, 1) << Closing();
        EXPECT_EQ(TakeSnapshot(destination), first);
        fs::remove(destination / name);
    }
}

// The quick check on a member goes by the size and time its archive lists:
// a destination file of the member's size but another time is written
// again (its bytes are never compared: that costs what the writing does),
// one of the size and time is left alone, whatever its bytes.
TEST_F(MemberCopyTest, QuickCheckOfAMemberGoesBySizeAndTime) {
    Pack("Aero Blasters", ArchiveMaker::Libarchive7z);
    context.transfer.skipIdentical = true;
    const fs::path placed = destination / "Aero Blasters (U).pce";
    varevor::PerformCopy(context);
    ASSERT_EQ(context.outcome.copy.members, 1) << Closing();
    const std::string contents = ReadFile(placed);
    const std::string sameSize(contents.size(), 'x');
    struct Case {
        const char* label;
        std::time_t time;
        bool written;
    };
    for (const Case& c : {Case{"another time", kMemberTime + 3600, true},
                          Case{"the member's time", kMemberTime, false}}) {
        SCOPED_TRACE(c.label);
        WriteFile(placed, sameSize);
        const struct timespec times[2] = {{c.time, 0}, {c.time, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, placed.c_str(), times, 0), 0);
        varevor::PerformCopy(context);
        EXPECT_EQ(context.outcome.copy.members, c.written ? 1 : 0) << Closing();
        EXPECT_EQ(context.outcome.copy.skipped, c.written ? 0 : 1) << Closing();
        EXPECT_EQ(ReadFile(placed), c.written ? contents : sameSize);
        struct stat info {};
        ASSERT_EQ(::stat(placed.c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, c.written ? kMemberTime : c.time);
    }
}

// A member whose archive records no checksum of it (a plain tar) is put in
// place, and the closing message names it as extracted unverified; members
// of archives that check their data are not named.
TEST_F(MemberCopyTest, UncheckedMembersAreNamedInTheClosingMessage) {
    Pack("Aero Blasters", ArchiveMaker::LibarchiveTar);
    Pack("1941 - Counter Attack", ArchiveMaker::Libarchive7z);
    varevor::PerformCopy(context);
    const varevor::CopyTally& tally = context.outcome.copy;
    EXPECT_EQ(tally.members, 2) << Closing();
    EXPECT_TRUE(tally.failures.empty()) << Closing();
    EXPECT_EQ(tally.unverified,
              std::vector<std::string>{"Aero Blasters.tar :: Aero Blasters (U).pce"});
    EXPECT_NE(
        Closing().find("This archive member was extracted unverified: its archive records no "
                       "checksum of its data:\n  Aero Blasters.tar :: Aero Blasters (U).pce\n"),
        std::string::npos)
        << Closing();
    EXPECT_EQ(Closing().find("1941"), std::string::npos) << Closing();
}

// Extracted into the archive's own folder, nothing there is replaced: a zip
// named after the member would take the place of its very archive.
TEST_F(MemberCopyTest, IntoItsOwnFolderNoFileIsReplaced) {
    WriteArchive(source / "1943 Kai (J).zip", ArchiveMaker::LibarchiveZip,
                 {{"1943 Kai (J).pce", "kai"}, {"1943 Kai (J) [b1].pce", "bad"}});
    context.destination = source.string();
    context.transfer.repack = MemberRepack::Zip;
    const Snapshot before = TakeSnapshot(source);

    varevor::PerformCopy(context);

    ASSERT_EQ(context.outcome.copy.failures.size(), 1u) << Closing();
    EXPECT_EQ(context.outcome.copy.failures[0],
              "1943 Kai (J).zip :: 1943 Kai (J).pce: \"1943 Kai (J).zip\" is already in the "
              "destination");
    EXPECT_EQ(TakeSnapshot(source), before);
}

// A cancel stops the extraction between members, wherever it comes: what
// is in place is whole and counted (also the members an archive's pass
// wrote before it stopped), and no partial file is left.
TEST_F(MemberCopyTest, CancelStopsBetweenMembersAndCountsWhatIsInPlace) {
    // One archive holding three games, read in one pass, and one more.
    std::vector<MemberSpec> mixed;
    for (const char* name : {"Alpha (U).pce", "Beta (U).pce", "Gamma (U).pce"}) {
        mixed.push_back({name, DistinctContents(name, 5000)});
        packed[name] = mixed.back().contents;
    }
    WriteArchive(source / "Mixed.7z", ArchiveMaker::Libarchive7z, mixed);
    Pack("Aero Blasters", ArchiveMaker::Libarchive7z);
    context.dryRun = true;  // the run's tables, without a copy
    varevor::PerformCopy(context);
    context.dryRun = false;
    ASSERT_EQ(context.tables.winners.size(), 4u);

    std::set<std::size_t> stoppedWith;  // how many files a cancelled stage left
    varevor::CopyStageResult copied;
    int press = 1;
    for (; press < 100; ++press) {
        SCOPED_TRACE(press);
        fs::remove_all(destination);
        fs::create_directories(destination);
        ui.eventCalls = 0;
        ui.cancelAtEventCall = press;
        context.cancel.Reset();
        ui.OpenProgressPanel([this] { varevor::CancelCopyCallback(context); });

        copied = CopyStageOver(context);

        ASSERT_FALSE(HasTemporaryEntry(destination));
        const std::set<std::string> there = EntryNames(destination);
        for (const std::string& name : there) {
            EXPECT_EQ(ReadFile(destination / name), packed.at(name)) << name;
        }
        if (!copied.cancelled) break;
        EXPECT_EQ(copied.chosenFiles.size(), there.size());
        EXPECT_EQ(Closing(),
                  "File copy cancelled - " + std::to_string(there.size()) + " of 4 files copied\n");
        stoppedWith.insert(there.size());
    }
    EXPECT_TRUE(copied.tally.failures.empty());
    EXPECT_EQ(EntryNames(destination).size(), 4u) << "the last press came after the stage";
    // Cancels came before the first file, inside the pass over the three
    // games, and between the archives.
    EXPECT_EQ(stoppedWith.count(0), 1u);
    EXPECT_EQ(stoppedWith.count(2), 1u);
    EXPECT_GT(press, 4);
}

}  // namespace
}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of merged archives: every dump of a game in one archive is a
// candidate of its own, an archive of one file stays one candidate as
// before, notes and pictures never become candidates, archives that cannot
// be read are said and taken whole, and one dump in several containers is
// taken from the preferred one. The archives are made at test time from the
// real GoodTools names of bench/data.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/selection.h"
#include "engine/text_field.h"
#include "run/archive/archive_members.h"
#include "run/archive/archive_reader.h"
#include "run/report/run_report.h"
#include "run/run_driver.h"
#include "run/scan/scan.h"
#include "run/scan/source_tree.h"
#include "run/select/sort_names.h"
#include "settings/presets.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/name_lists.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::ArchiveMode;
using varevor::ArchiveOptions;
using varevor::Candidate;
using varevor::CandidateKind;
using varevor::ScanResult;

const char* const kPcEngine = "goodtools-nec-pc-engine.txt.gz";

ScanResult Scan(const fs::path& source, const ArchiveOptions& archives,
                const varevor::OptionSettings& options = Taking({"zip", "7z", "tar.gz"})) {
    varevor::ScanOptions scan;
    scan.archives = archives;
    return varevor::ScanSourceDirectory(options, source.string(), scan);
}

const ArchiveOptions kMerged{ArchiveMode::Merged, {}};

std::vector<std::string> SortedDisplayNames(const ScanResult& scan) {
    std::vector<std::string> names;
    for (const Candidate& candidate : scan.candidates)
        names.push_back(varevor::DisplayName(candidate));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

void SkipWithoutTool(ArchiveMaker maker) {
    if (MadeByTool(maker) && SevenZipProgram().empty()) GTEST_SKIP() << "no 7-Zip program";
}

class MergedArchiveFormat : public ::testing::TestWithParam<ArchiveMaker> {
protected:
    // "Aero Blasters<ext>" holding every dump of the game.
    std::string MakeMerged() {
        dumps = DumpsOf(kPcEngine, "Aero Blasters", ".pce");
        archive = "Aero Blasters" + ExtensionOf(GetParam());
        MakeArchive(folder.path() / archive, GetParam(), FilesNamed(dumps));
        return archive;
    }
    TempFolder folder;
    std::vector<std::string> dumps;
    std::string archive;
};

TEST_P(MergedArchiveFormat, EveryDumpIsACandidateNamedByItselfAndTakenFromTheArchive) {
    SkipWithoutTool(GetParam());
    MakeMerged();
    ASSERT_EQ(dumps.size(), 5u) << "the list's dumps of Aero Blasters";

    const ScanResult scan = Scan(folder.path(), kMerged);

    ASSERT_EQ(scan.candidates.size(), dumps.size());
    EXPECT_EQ(scan.stored, static_cast<int>(dumps.size()));
    std::vector<std::string> names;
    for (const Candidate& candidate : scan.candidates) {
        names.push_back(candidate.name);
        EXPECT_EQ(candidate.kind, CandidateKind::ArchiveMember) << candidate.name;
        EXPECT_EQ(candidate.Extra().container, archive);
        EXPECT_EQ(candidate.directory, "");
        EXPECT_EQ(candidate.Extra().problem, "");
        EXPECT_EQ(varevor::RelativePath(candidate), archive);
        EXPECT_EQ(varevor::DisplayName(candidate), archive + " :: " + candidate.name);
    }
    EXPECT_EQ(Sorted(names), Sorted(dumps));
    EXPECT_TRUE(scan.problems.empty());
    EXPECT_EQ(scan.passedOver.otherMembers, 0);
}

// Without the setting (and without a sidecar) an archive is a file like any
// other, as before: one candidate named by the archive.
TEST_P(MergedArchiveFormat, TakenWholeTheArchiveIsOneCandidateAsBefore) {
    SkipWithoutTool(GetParam());
    MakeMerged();

    const ScanResult scan = Scan(folder.path(), ArchiveOptions{});

    ASSERT_EQ(scan.candidates.size(), 1u);
    const Candidate& whole = scan.candidates[0];
    EXPECT_EQ(whole.name, archive);
    EXPECT_EQ(whole.kind, CandidateKind::File);
    EXPECT_EQ(whole.Extra().container, "");
    EXPECT_EQ(varevor::DisplayName(whole), archive);
}

INSTANTIATE_TEST_SUITE_P(Makers, MergedArchiveFormat,
                         ::testing::Values(ArchiveMaker::LibarchiveZip, ArchiveMaker::Libarchive7z,
                                           ArchiveMaker::LibarchiveTarGz, ArchiveMaker::ToolZip,
                                           ArchiveMaker::Tool7zSolid, ArchiveMaker::Tool7zNonSolid),
                         [](const ::testing::TestParamInfo<ArchiveMaker>& info) {
                             return MakerName(info.param);
                         });

// Which members of an archive are candidates: only files that can be ROMs,
// and only where there are two or more of them.
struct MembersCase {
    std::string label;
    std::vector<MemberSpec> members;
    std::vector<std::string> candidates;  // display names, sorted
    int otherMembers;
};
void PrintTo(const MembersCase& c, std::ostream* out) { *out << c.label; }

class ArchiveMembers : public ::testing::TestWithParam<MembersCase> {};

TEST_P(ArchiveMembers, OnlyFilesThatCanBeRomsAreCandidates) {
    TempFolder folder;
    WriteArchive(folder.path() / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                 GetParam().members);

    const ScanResult merged = Scan(folder.path(), kMerged);
    EXPECT_EQ(SortedDisplayNames(merged), GetParam().candidates);
    EXPECT_EQ(merged.passedOver.otherMembers, GetParam().otherMembers);
    EXPECT_TRUE(merged.problems.empty());

    // An archive that is no merged archive is the very candidate it was.
    const ScanResult whole = Scan(folder.path(), ArchiveOptions{});
    if (GetParam().candidates == std::vector<std::string>{"Aero Blasters.zip"}) {
        ASSERT_EQ(merged.candidates.size(), 1u);
        ASSERT_EQ(whole.candidates.size(), 1u);
        EXPECT_EQ(merged.candidates[0].name, whole.candidates[0].name);
        EXPECT_EQ(merged.candidates[0].kind, whole.candidates[0].kind);
        EXPECT_EQ(merged.candidates[0].Extra().container, whole.candidates[0].Extra().container);
        EXPECT_EQ(merged.candidates[0].Extra().problem, whole.candidates[0].Extra().problem);
    }
}

using Kind = MemberSpec::Kind;
const std::string kU = "Aero Blasters (U).pce";
const std::string kJ = "Aero Blasters (J).pce";

INSTANTIATE_TEST_SUITE_P(
    Members, ArchiveMembers,
    ::testing::Values(MembersCase{"OneDump", {{kU, "rom"}}, {"Aero Blasters.zip"}, 0},
                      // A dump with the notes and pictures a release carries is still one
                      // dump, copied whole with them.
                      MembersCase{"OneDumpWithNotes",
                                  {{kU, "rom"},
                                   {"Aero Blasters.nfo", "nfo"},
                                   {"Aero Blasters (U).jpg", "jpg"},
                                   {"readme.txt", "txt"},
                                   {"file_id.diz", "diz"}},
                                  {"Aero Blasters.zip"},
                                  0},
                      MembersCase{"DumpsWithNotesPicturesFoldersAndLinks",
                                  {{kU, "rom u"},
                                   {"Aero Blasters.nfo", "nfo"},
                                   {kJ, "rom j"},
                                   {"Aero Blasters.TXT", "txt"},
                                   {"cover.png", "png"},
                                   {"Aero Blasters.sfv", "sfv"},
                                   {"README", "readme"},
                                   {"dumps/", "", Kind::Directory},
                                   {"dumps/Aero Blasters (J) [b1].pce", "inner"},
                                   {"Aero Blasters.pce", "", Kind::SymbolicLink, kU}},
                                  {"Aero Blasters.zip :: " + kJ, "Aero Blasters.zip :: " + kU},
                                  6},
                      // A disc's tracks belong together with their sheet.
                      MembersCase{"ADiscSheetKeepsItWhole",
                                  {{"Aero Blasters (Track 1).bin", "1"},
                                   {"Aero Blasters (Track 2).bin", "2"},
                                   {"Aero Blasters.cue", "cue"}},
                                  {"Aero Blasters.zip"},
                                  0},
                      MembersCase{"DumpsInAFolderKeepItWhole",
                                  {{"Aero Blasters/" + kU, "u"}, {"Aero Blasters/" + kJ, "j"}},
                                  {"Aero Blasters.zip"},
                                  0}),
    [](const ::testing::TestParamInfo<MembersCase>& info) { return info.param.label; });

// An archive that cannot be listed is said, counted and taken whole, as it
// was before: nothing of the collection goes missing without a word. Taken
// whole, archives are never opened, so nothing is said.
TEST(UnreadableArchives, AreSaidCountedAndTakenWhole) {
    TempFolder folder;
    const std::vector<std::string> aero = DumpsOf(kPcEngine, "Aero Blasters", ".pce");
    WriteArchive(folder.path() / "Aero Blasters.7z", ArchiveMaker::Libarchive7z, FilesNamed(aero));
    const fs::path cut = folder.path() / "1941 - Counter Attack.7z";
    WriteArchive(cut, ArchiveMaker::Libarchive7z,
                 FilesNamed(DumpsOf(kPcEngine, "1941 - Counter Attack", ".pce")));
    const std::string bytes = ReadFile(cut);
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    const fs::path text = folder.path() / "1943 Kai.zip";
    WriteFile(text, "1943 Kai (J)\n1943 Kai (J) [a1]\n");

    const ScanResult merged = Scan(folder.path(), kMerged);
    std::vector<std::string> expected;
    for (const std::string& dump : aero) expected.push_back("Aero Blasters.7z :: " + dump);
    expected.push_back("1941 - Counter Attack.7z");
    expected.push_back("1943 Kai.zip");
    EXPECT_EQ(SortedDisplayNames(merged), Sorted(expected));
    EXPECT_EQ(merged.unreadableArchives, 2);
    ASSERT_EQ(merged.problems.size(), 2u);
    for (const fs::path& path : {cut, text}) {
        const auto said = std::find_if(
            merged.problems.begin(), merged.problems.end(), [&path](const std::string& problem) {
                return problem.rfind("Could not read the archive " + path.string() + ": ", 0) == 0;
            });
        ASSERT_NE(said, merged.problems.end()) << path;
        EXPECT_NE(said->find(" - it is taken whole, as one file"), std::string::npos) << *said;
    }

    const ScanResult whole = Scan(folder.path(), ArchiveOptions{});
    EXPECT_EQ(SortedDisplayNames(whole),
              Sorted({"Aero Blasters.7z", "1941 - Counter Attack.7z", "1943 Kai.zip"}));
    EXPECT_EQ(whole.unreadableArchives, 0);
    EXPECT_TRUE(whole.problems.empty());
}

// A member whose data needs a passphrase is a candidate that says why it
// cannot be taken; an archive whose very listing needs one cannot be read.
TEST(UnreadableArchives, EncryptedMembersSayWhyAndEncryptedListingsAreTakenWhole) {
    const std::string program = SevenZipProgram();
    if (program.empty()) GTEST_SKIP() << "no 7-Zip program";
    TempFolder folder;
    std::vector<MemberSpec> members;
    const std::vector<std::string> aero = DumpsOf(kPcEngine, "Aero Blasters", ".pce");
    for (const std::string& dump : aero) members.push_back({dump, DistinctContents(dump, 500)});
    PackWithProgram(program, folder.path() / "Aero Blasters.7z", members, {"-t7z", "-pSECRET"});
    const std::vector<std::string> kai = DumpsOf(kPcEngine, "1943 Kai", ".pce");
    PackWithProgram(program, folder.path() / "1943 Kai.7z", FilesNamed(kai),
                    {"-t7z", "-pSECRET", "-mhe=on"});

    const ScanResult scan = Scan(folder.path(), kMerged);
    ASSERT_EQ(scan.candidates.size(), aero.size() + 1);
    for (const Candidate& candidate : scan.candidates) {
        if (candidate.kind == CandidateKind::ArchiveMember) {
            EXPECT_EQ(candidate.Extra().problem, "the member is encrypted") << candidate.name;
        } else {
            EXPECT_EQ(candidate.name, "1943 Kai.7z");
            EXPECT_EQ(candidate.Extra().problem, "");
        }
    }
    EXPECT_EQ(scan.unreadableArchives, 1);
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_EQ(scan.problems[0].rfind(
                  "Could not read the archive " + (folder.path() / "1943 Kai.7z").string(), 0),
              0u)
        << scan.problems[0];
}

// One dump in several containers of a directory: a loose file, a one-file
// zip of it, and a merged 7z holding it with another dump. A zip of
// another name holds a dump of its own.
struct ContainersCase {
    std::string label;
    ArchiveOptions archives;
    std::vector<std::string> candidates;  // display names
    int dropped;
};
void PrintTo(const ContainersCase& c, std::ostream* out) { *out << c.label; }

class OneDumpOneContainer : public ::testing::TestWithParam<ContainersCase> {};

TEST_P(OneDumpOneContainer, TheFirstContainerOfTheOrderIsKept) {
    TempFolder folder;
    const std::string u = "Aero Blasters (U).pce";
    const std::string j = "Aero Blasters (J).pce";
    const std::string b2 = "Aero Blasters (J) [b2].pce";
    WriteFile(folder.path() / u, "loose");
    WriteArchive(folder.path() / "Aero Blasters (U).zip", ArchiveMaker::LibarchiveZip,
                 {{u, "zipped"}});
    WriteArchive(folder.path() / "Aero Blasters.7z", ArchiveMaker::Libarchive7z,
                 {{u, "merged"}, {j, "merged j"}});
    WriteArchive(folder.path() / "Aero Blasters (J) [b1].zip", ArchiveMaker::LibarchiveZip,
                 {{b2, "misnamed"}});

    const ScanResult scan = Scan(folder.path(), GetParam().archives, Taking({"pce", "zip", "7z"}));

    EXPECT_EQ(SortedDisplayNames(scan), Sorted(GetParam().candidates));
    EXPECT_EQ(scan.passedOver.otherContainers, GetParam().dropped);
    EXPECT_EQ(scan.stored, static_cast<int>(scan.candidates.size()));
    EXPECT_TRUE(scan.problems.empty());
}

const std::string kLoose = "Aero Blasters (U).pce";
const std::string kZipped = "Aero Blasters (U).zip";
const std::string kMergedU = "Aero Blasters.7z :: Aero Blasters (U).pce";
const std::string kMergedJ = "Aero Blasters.7z :: Aero Blasters (J).pce";
const std::string kOtherZip = "Aero Blasters (J) [b1].zip";

INSTANTIATE_TEST_SUITE_P(
    Orders, OneDumpOneContainer,
    ::testing::Values(ContainersCase{"NoOrderKeepsEveryContainer",
                                     {ArchiveMode::Merged, {}},
                                     {kLoose, kZipped, kMergedU, kMergedJ, kOtherZip},
                                     0},
                      ContainersCase{"ZipFirst",
                                     {ArchiveMode::Merged, {"zip", "7z", ""}},
                                     {kZipped, kMergedJ, kOtherZip},
                                     2},
                      ContainersCase{"LooseFirst",
                                     {ArchiveMode::Merged, {"", "zip", "7z"}},
                                     {kLoose, kMergedJ, kOtherZip},
                                     2},
                      ContainersCase{"UpperCaseAndUnnamedContainersLast",
                                     {ArchiveMode::Merged, {"7Z"}},
                                     {kMergedU, kMergedJ, kOtherZip},
                                     2},
                      // No container of the order is there: all are of one rank, and
                      // the first scanned stays (the loose file: its slot comes first).
                      ContainersCase{"EqualRanksKeepTheFirstScanned",
                                     {ArchiveMode::Merged, {"rar"}},
                                     {kLoose, kMergedJ, kOtherZip},
                                     2},
                      // Taken whole, the merged 7z is no single dump: it always stays.
                      ContainersCase{"WholeArchives",
                                     {ArchiveMode::Whole, {"zip", "7z", ""}},
                                     {kZipped, "Aero Blasters.7z", kOtherZip},
                                     1}),
    [](const ::testing::TestParamInfo<ContainersCase>& info) { return info.param.label; });

class MergedRunTest : public RunTest {};

// One dump in two zips of a directory, a zip of its own and a merged one:
// both are of the zip's rank, and the one the listing gives first stays.
TEST(OneDumpInTwoZips, TheFirstScannedStays) {
    TempFolder folder;
    const std::string u = "Aero Blasters (U).pce";
    WriteArchive(folder.path() / "Aero Blasters (U).zip", ArchiveMaker::LibarchiveZip,
                 {{u, "alone"}});
    WriteArchive(folder.path() / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                 {{u, "merged"}, {kJ, "merged j"}});
    varevor::SourceListing listing = varevor::ListSource(folder.path().string());
    std::vector<std::string> zips;  // in the listing's order
    for (std::size_t k = 0; k < listing.size(); ++k) zips.push_back(listing.NameAt(k));
    ASSERT_EQ(zips.size(), 2u);

    const ScanResult scan =
        Scan(folder.path(), {ArchiveMode::Merged, {"zip", "7z", ""}}, Taking({"zip"}));

    const std::string kept =
        zips[0] == "Aero Blasters (U).zip" ? "Aero Blasters (U).zip" : "Aero Blasters.zip :: " + u;
    EXPECT_EQ(SortedDisplayNames(scan), Sorted({kept, "Aero Blasters.zip :: " + kJ}));
    EXPECT_EQ(scan.passedOver.otherContainers, 1);
}

// A tar made with "tar cf x.tar ./*" names every member "./name": it is the
// member "name" of the archive's root, a candidate of its own that is
// extracted by that name. Nothing more than a leading "./" is dropped.
TEST(DotSlashMembers, AreMembersOfTheArchivesRoot) {
    TempFolder folder;
    const fs::path archive = folder.path() / "Aero Blasters.tar";
    WriteArchive(archive, ArchiveMaker::LibarchiveTar,
                 {{"./", "", Kind::Directory},
                  {"./" + kU, "u"},
                  {"./" + kJ, "j"},
                  {"./../Aero Blasters (E).pce", "up"},
                  {".//Aero Blasters (J) [b1].pce", "double"}});

    const ScanResult scan = Scan(folder.path(), kMerged, Taking({"tar"}));

    EXPECT_EQ(SortedDisplayNames(scan),
              Sorted({"Aero Blasters.tar :: " + kU, "Aero Blasters.tar :: " + kJ}));
    EXPECT_EQ(scan.passedOver.otherMembers, 2);
    const fs::path destination = folder.Make("destination");
    const varevor::MemberWriteStatus status =
        varevor::ExtractMember(archive.string(), kU, destination.string(), kU);
    EXPECT_EQ(status.result, varevor::MemberWriteResult::Written) << status.error;
    EXPECT_EQ(ReadFile(destination / kU), "u");

    // "./name" and "name" are two members of one name: which one is meant
    // cannot be told.
    WriteArchive(archive, ArchiveMaker::LibarchiveTar, {{"./" + kU, "u"}, {kU, "other"}});
    EXPECT_EQ(varevor::ListArchive(archive.string()).problem,
              varevor::ListingProblem::DuplicateMember);
}

// What a merged archive leaves out ends the log, results.txt and the JSON
// report: a dump in a folder of the archive (the best one, so a lesser dump
// wins) and a dump left out for the one in a preferred container.
TEST_F(MergedRunTest, WhatMergedArchivesLeaveOutIsSaid) {
    WriteArchive(source / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                 {{"USA/Aero Blasters (U) [!].pce", "best"}, {kU, "u"}, {kJ, "j"}});
    WriteFile(source / kJ, "loose j");
    context.scan.archives = {ArchiveMode::Merged, {"zip", ""}};
    context.settings.optionStruct = Taking({"zip", "pce"});
    context.dryRun = true;
    ui.confirmAnswer = true;
    ui.resultsAnswer = varevor::ResultsButton::Continue;

    varevor::PerformCopy(context);

    const std::string line =
        "Passed over: 1 file in a merged archive not taken (notes, pictures, files in folders of "
        "an archive), 1 dump left out for the same dump in a preferred container\n";
    for (const char* file : {"varevor.log", "results.txt"}) {
        const std::string text = ReadFile(data / file);
        EXPECT_NE(text.find(line), std::string::npos) << file << ":\n" << text;
    }
    const fs::path json = folder.path() / "report.json";
    std::string error;
    ASSERT_TRUE(varevor::WriteRunReport(
        json,
        [this](const varevor::ReportWriter& write) {
            varevor::StreamJsonRunReport(context, write);
        },
        error))
        << error;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("passed_over").at("archive_members_not_taken"), 1);
    EXPECT_EQ(report.at("passed_over").at("other_containers"), 1);
}

// The log and results.txt name a member together with its archive.

TEST_F(MergedRunTest, LogAndResultsNameAMemberWithItsArchive) {
    WriteArchive(source / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                 {{"Aero Blasters (U).pce", "u"}, {"Aero Blasters (J).pce", "j"}});
    context.scan.archives = kMerged;
    context.dryRun = true;
    ui.confirmAnswer = true;
    ui.resultsAnswer = varevor::ResultsButton::Continue;

    varevor::PerformCopy(context);

    for (const char* file : {"varevor.log", "results.txt"}) {
        const std::string text = ReadFile(data / file);
        for (const char* member : {"Aero Blasters (U).pce", "Aero Blasters (J).pce"}) {
            EXPECT_NE(text.find(std::string("Aero Blasters.zip :: ") + member + "\n"),
                      std::string::npos)
                << file << ":\n"
                << text;
        }
    }
    EXPECT_EQ(context.outcome.found, 2);
}

// The dumps of a merged GoodTools set, chosen by the goodtools preset: the
// winner of every game is the dump the preset picks among the same names as
// loose files, and no bad dump, hack or overdump wins where a clean dump is
// there; the copy puts exactly those dumps, extracted, in the destination. Games of several dumps
// are merged, one archive each; games of one dump are zipped alone, named after it, as individually
// zipped sets are.
TEST(MergedGoodToolsSet, ThePresetPicksTheSameDumpsAsOverLooseFiles) {
    varevor::Preset goodtools;
    std::string error;
    ASSERT_TRUE(varevor::LoadPreset("goodtools", goodtools, error)) << error;
    varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
    varevor::ApplyPreset(goodtools, settings);
    ASSERT_EQ(goodtools.archives.mode, ArchiveMode::Merged);

    TempFolder folder;
    const fs::path merged = folder.Make("merged");
    const fs::path loose = folder.Make("loose");
    const std::map<std::string, std::vector<std::string>> games = GamesOf(NameList(kPcEngine));
    std::map<std::string, std::string> gameOf;  // dump -> game
    std::map<std::string, std::string> packed;  // dump -> its contents in its archive
    int mergedArchives = 0;
    for (const auto& [game, names] : games) {
        std::vector<std::string> dumps;
        for (const std::string& name : names) {
            dumps.push_back(name + ".pce");
            gameOf[dumps.back()] = game;
            WriteFile(loose / dumps.back(), name);
        }
        const std::vector<MemberSpec> members = FilesNamed(dumps);
        for (const MemberSpec& member : members) packed[member.name] = member.contents;
        if (dumps.size() == 1) {
            WriteArchive(merged / (names[0] + ".zip"), ArchiveMaker::LibarchiveZip, members);
        } else {
            WriteArchive(merged / (game + ".7z"), ArchiveMaker::Libarchive7z, members);
            ++mergedArchives;
        }
    }
    ASSERT_GT(mergedArchives, 200);

    // The winners of a scan, each as the dump it is.
    const auto winners = [&settings](const fs::path& directory, varevor::OptionSettings options,
                                     const ArchiveOptions& archives) {
        varevor::ScanOptions scan;
        scan.archives = archives;
        ScanResult result = varevor::ScanSourceDirectory(options, directory.string(), scan);
        EXPECT_TRUE(result.problems.empty());
        varevor::SortFileNames(settings.releaseRules, result.candidates);
        const varevor::Selection selection = varevor::SelectBestRoms(
            settings, result.candidates, std::vector<uint8_t>(result.candidates.size(), 0));
        std::set<std::string> dumps;
        for (const int32_t i : selection.winners) {
            const Candidate& winner = result.candidates[static_cast<std::size_t>(i)];
            // A zip of one dump stands for the dump it is named after.
            dumps.insert(winner.name.size() > 4 &&
                                 winner.name.compare(winner.name.size() - 4, 4, ".zip") == 0
                             ? winner.name.substr(0, winner.name.size() - 4) + ".pce"
                             : winner.name);
        }
        return dumps;
    };
    varevor::OptionSettings looseTable = settings.optionStruct;
    for (int slot = 0; slot < varevor::SETTINGS_ROWS; ++slot) looseTable.extEnabled[slot] = 0;
    looseTable.extEnabled[0] = 1;
    varevor::SetFieldText(looseTable.extension[0], "pce");

    const std::set<std::string> fromArchives =
        winners(merged, settings.optionStruct, goodtools.archives);
    const std::set<std::string> fromLooseFiles = winners(loose, looseTable, ArchiveOptions{});
    EXPECT_EQ(fromArchives, fromLooseFiles);
    EXPECT_GE(fromArchives.size(), games.size() - 10) << "nearly every game has a winner";

    // No faulty dump where the game has a clean one.
    const auto faulty = [](const std::string& dump) {
        return dump.find("[b") != std::string::npos || dump.find("[h") != std::string::npos ||
               dump.find("[o") != std::string::npos;
    };
    for (const std::string& winner : fromArchives) {
        const std::vector<std::string>& names = games.at(gameOf.at(winner));
        const bool cleanThere = std::any_of(names.begin(), names.end(),
                                            [&](const std::string& n) { return !faulty(n); });
        EXPECT_FALSE(cleanThere && faulty(winner)) << winner;
    }

    // The whole run, to the copy: the destination holds one dump per game
    // that has a winner, the same ones as a run over the loose files, each
    // extracted whole from its merged archive (or, alone in a zip, the zip
    // copied whole); the archives are only read.
    const auto copyRun = [&settings](const fs::path& directory, varevor::OptionSettings options,
                                     const ArchiveOptions& archives, const fs::path& destination) {
        varevor::RecordingUi ui;
        TempFolder data;
        varevor::RunContext context{ui};
        context.source = directory.string();
        context.destination = destination.string();
        context.dataDirectory = data.path();
        context.settings = settings;
        context.settings.optionStruct = options;
        context.scan.archives = archives;
        varevor::PerformCopy(context);
        EXPECT_TRUE(context.outcome.copy.ran);
        EXPECT_TRUE(context.outcome.copy.failures.empty());
        return context.outcome.copy;
    };
    const fs::path fromMerged = folder.Make("from merged");
    const fs::path fromLoose = folder.Make("from loose");
    const Snapshot mergedBefore = TakeSnapshot(merged);
    const varevor::CopyTally mergedTally =
        copyRun(merged, settings.optionStruct, goodtools.archives, fromMerged);
    copyRun(loose, looseTable, ArchiveOptions{}, fromLoose);
    EXPECT_EQ(TakeSnapshot(merged), mergedBefore);

    std::set<std::string> copiedDumps;
    int extracted = 0;
    for (const auto& [name, contents] : TakeSnapshot(fromMerged)) {
        const bool zip = name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0;
        const std::string dump = zip ? name.substr(0, name.size() - 4) + ".pce" : name;
        EXPECT_TRUE(copiedDumps.insert(dump).second) << name;
        if (zip) {
            EXPECT_EQ(contents, ReadFile(merged / name)) << name;
        } else {
            EXPECT_EQ(contents, packed.at(name)) << name;
            ++extracted;
        }
    }
    EXPECT_EQ(copiedDumps, fromArchives);
    EXPECT_EQ(copiedDumps, std::set<std::string>(EntryNames(fromLoose)));
    EXPECT_EQ(mergedTally.members, extracted);
    EXPECT_GT(extracted, 200);
}

}  // namespace
}  // namespace varevor_test

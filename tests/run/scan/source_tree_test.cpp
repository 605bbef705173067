// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of collections as people keep them: disc sheets with the track
// files they name, playlists, folders of one game, trees of system folders,
// and the count of what the scan passed over. Names are real Redump and
// GoodTools names.

#include "run/scan/source_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/grouping.h"
#include "engine/text_field.h"
#include "run/scan/scan.h"
#include "run/select/sort_names.h"
#include "tests/support/fixture_files.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::Candidate;
using varevor::CandidateKind;

// A cue sheet naming its tracks, as Redump sets write them.
std::string CueOf(const std::vector<std::string>& tracks) {
    std::string text;
    int number = 1;
    for (const std::string& track : tracks) {
        text += "FILE \"" + track + "\" BINARY\r\n  TRACK " + (number < 10 ? "0" : "") +
                std::to_string(number) + (number == 1 ? " MODE1/2352" : " AUDIO") +
                "\r\n    INDEX 01 00:00:00\r\n";
        ++number;
    }
    return text;
}

// Writes a disc: "<title>.cue" and its tracks, into `directory`.
void WriteDisc(const fs::path& directory, const std::string& title, int tracks) {
    std::vector<std::string> names;
    for (int t = 1; t <= tracks; ++t) {
        names.push_back(
            title + (tracks == 1 ? std::string() : " (Track " + std::to_string(t) + ")") + ".bin");
        WriteFile(directory / names.back(), names.back());
    }
    WriteFile(directory / (title + ".cue"), CueOf(names));
}

const Candidate* Find(const varevor::ScanResult& scan, const std::string& path) {
    for (const Candidate& candidate : scan.candidates) {
        if (varevor::RelativePath(candidate) == path) return &candidate;
    }
    return nullptr;
}

std::vector<std::string> PathsOf(const varevor::ScanResult& scan) {
    std::vector<std::string> paths;
    for (const Candidate& candidate : scan.candidates)
        paths.push_back(varevor::RelativePath(candidate));
    std::sort(paths.begin(), paths.end());
    return paths;
}

class SourceTreeTest : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path source = folder.Make("source");
};

TEST_F(SourceTreeTest, ASheetIsOneCandidateWithTheTracksItNames) {
    WriteDisc(source, "Lunar - Silver Star Story Complete (USA) (Disc 1)", 3);
    WriteDisc(source, "Lunar - Silver Star Story Complete (USA) (Disc 2)", 2);
    WriteDisc(source, "3D Baseball (USA)", 1);
    // Taking "bin" as well must not make the tracks candidates of their own.
    const varevor::ScanResult scan =
        varevor::ScanSourceDirectory(Taking({"cue", "bin"}), source.string());
    ASSERT_FALSE(scan.failed);
    EXPECT_EQ(PathsOf(scan), (std::vector<std::string>{
                                 "3D Baseball (USA).cue",
                                 "Lunar - Silver Star Story Complete (USA) (Disc 1).cue",
                                 "Lunar - Silver Star Story Complete (USA) (Disc 2).cue",
                             }));
    const Candidate* disc = Find(scan, "Lunar - Silver Star Story Complete (USA) (Disc 1).cue");
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->kind, CandidateKind::DiscSheet);
    EXPECT_EQ(disc->Extra().companions,
              (std::vector<std::string>{
                  "Lunar - Silver Star Story Complete (USA) (Disc 1) (Track 1).bin",
                  "Lunar - Silver Star Story Complete (USA) (Disc 1) (Track 2).bin",
                  "Lunar - Silver Star Story Complete (USA) (Disc 1) (Track 3).bin",
              }));
    EXPECT_TRUE(disc->Extra().problem.empty());
    EXPECT_EQ(scan.passedOver.referencedFiles, 6);
    EXPECT_EQ(scan.passedOver.otherFiles, 0);
}

// A sheet that two slots of the table take is stored once per slot, as any
// file is, and each of its candidates carries every track.
TEST_F(SourceTreeTest, ASheetTakenByTwoSlotsCarriesItsTracksBothTimes) {
    WriteDisc(source, "Grandia (Japan) (Disc 1)", 2);
    const varevor::ScanResult scan =
        varevor::ScanSourceDirectory(Taking({"cue", "c?e"}), source.string());
    ASSERT_EQ(scan.candidates.size(), 2u);
    for (const Candidate& disc : scan.candidates) {
        EXPECT_EQ(disc.name, "Grandia (Japan) (Disc 1).cue");
        EXPECT_EQ(disc.Extra().companions,
                  (std::vector<std::string>{"Grandia (Japan) (Disc 1) (Track 1).bin",
                                            "Grandia (Japan) (Disc 1) (Track 2).bin"}));
        EXPECT_EQ(disc.Extra().scannedBytes, scan.candidates[0].Extra().scannedBytes);
    }
    EXPECT_EQ(scan.passedOver.referencedFiles, 2);
}

TEST_F(SourceTreeTest, ASheetThatCannotTravelWholeSaysWhy) {
    struct Case {
        const char* what;
        std::string sheet;
        const char* problem;
    };
    const Case cases[] = {
        {"missing track",
         CueOf({"Snatcher (USA) (Disc 1) (Track 1).bin", "Snatcher (USA) (Disc 1) (Track 2).bin"}),
         "the sheet names files that are missing: \"Snatcher (USA) (Disc 1) (Track 2).bin\""},
        {"track outside the directory", CueOf({"../Snatcher (USA) (Disc 1) (Track 1).bin"}),
         "the sheet is refused: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder own;
        WriteFile(own.path() / "Snatcher (USA) (Disc 1) (Track 1).bin", "track");
        WriteFile(own.path() / "Snatcher (USA) (Disc 1).cue", c.sheet);
        const varevor::ScanResult scan =
            varevor::ScanSourceDirectory(Taking({"cue"}), own.path().string());
        const Candidate* disc = Find(scan, "Snatcher (USA) (Disc 1).cue");
        ASSERT_NE(disc, nullptr);
        EXPECT_EQ(disc->Extra().problem.rfind(c.problem, 0), 0u) << disc->Extra().problem;
    }
}

TEST_F(SourceTreeTest, APlaylistIsKeptAsideAndAFileTheTableDoesNotTakeIsCounted) {
    WriteFile(source / "Panzer Dragoon Saga (USA) (Disc 1).chd", "1");
    WriteFile(source / "Panzer Dragoon Saga (USA) (Disc 2).chd", "2");
    WriteFile(source / "Panzer Dragoon Saga (USA).m3u",
              "Panzer Dragoon Saga (USA) (Disc 1).chd\nPanzer Dragoon Saga (USA) (Disc 2).chd\n");
    WriteFile(source / "Aero Blasters.7z", "7z");
    WriteFile(source / "Air Rescue.7z", "7z");
    WriteFile(source / "readme.txt", "txt");
    fs::create_directories(source / "Nintendo - Game Boy Advance");
    WriteFile(source / "Nintendo - Game Boy Advance" / "Advance Wars (USA).zip", "zip");

    const varevor::ScanResult scan =
        varevor::ScanSourceDirectory(Taking({"chd", "m3u"}), source.string());
    EXPECT_EQ(PathsOf(scan), (std::vector<std::string>{"Panzer Dragoon Saga (USA) (Disc 1).chd",
                                                       "Panzer Dragoon Saga (USA) (Disc 2).chd"}));
    ASSERT_EQ(scan.playlists.size(), 1u);
    EXPECT_EQ(scan.playlists[0].name, "Panzer Dragoon Saga (USA).m3u");
    EXPECT_EQ(scan.playlists[0].entries.size(), 2u);
    EXPECT_EQ(scan.passedOver.otherFiles, 3);
    EXPECT_EQ(scan.passedOver.extensions.at("7z"), 2);
    EXPECT_EQ(scan.passedOver.extensions.at("txt"), 1);
    EXPECT_EQ(scan.passedOver.subdirectories, 1);
}

// A hidden playlist with a name is a playlist; ".m3u" alone is a hidden
// file without an extension, as ".cue" is no sheet: never read as a list,
// and taken as any file the table's pattern matches.
TEST_F(SourceTreeTest, AHiddenPlaylistIsReadOnlyWhenItHasAName) {
    WriteFile(source / "Panzer Dragoon Saga (USA) (Disc 1).chd", "1");
    WriteFile(source / "Panzer Dragoon Saga (USA) (Disc 2).chd", "2");
    const std::string entries =
        "Panzer Dragoon Saga (USA) (Disc 1).chd\nPanzer Dragoon Saga (USA) (Disc 2).chd\n";
    WriteFile(source / ".Panzer Dragoon Saga (USA).m3u", entries);
    WriteFile(source / ".m3u", entries);

    const varevor::ScanResult scan =
        varevor::ScanSourceDirectory(Taking({"chd", "m3u"}), source.string());
    ASSERT_EQ(scan.playlists.size(), 1u);
    EXPECT_EQ(scan.playlists[0].name, ".Panzer Dragoon Saga (USA).m3u");
    EXPECT_EQ(scan.playlists[0].entries.size(), 2u);
    EXPECT_EQ(PathsOf(scan),
              (std::vector<std::string>{".m3u", "Panzer Dragoon Saga (USA) (Disc 1).chd",
                                        "Panzer Dragoon Saga (USA) (Disc 2).chd"}));
    EXPECT_EQ(Find(scan, ".m3u")->kind, CandidateKind::File);
    EXPECT_TRUE(scan.problems.empty());
}

TEST_F(SourceTreeTest, AFolderHoldingAGameOfItsNameIsOneCandidate) {
    const fs::path disc = source / "Radiant Silvergun (Japan)";
    fs::create_directories(disc);
    WriteDisc(disc, "Radiant Silvergun (Japan)", 2);
    const fs::path other = source / "Scans";  // holds no game of its name
    fs::create_directories(other);
    WriteFile(other / "Radiant Silvergun (Japan) - front.png", "png");

    const varevor::ScanResult scan = varevor::ScanSourceDirectory(Taking({"cue"}), source.string());
    EXPECT_EQ(PathsOf(scan), (std::vector<std::string>{"Radiant Silvergun (Japan)"}));
    EXPECT_EQ(scan.candidates[0].kind, CandidateKind::GameFolder);
    EXPECT_EQ(scan.passedOver.subdirectories, 1);

    // With folders taken for games, every folder is one.
    const varevor::ScanResult all =
        varevor::ScanSourceDirectory(Taking({"cue"}), source.string(), {false, true});
    EXPECT_EQ(PathsOf(all), (std::vector<std::string>{"Radiant Silvergun (Japan)", "Scans"}));
}

TEST_F(SourceTreeTest, ARecursiveScanTakesEveryFolderAsACollectionAndNeverFollowsALink) {
    const fs::path sms = source / "Sega - Master System";
    const fs::path letter = source / "Sega - Saturn" / "A";
    fs::create_directories(sms);
    fs::create_directories(letter);
    WriteFile(sms / "Aerial Assault (U).zip", "1");
    WriteFile(sms / "Aerial Assault (EB) [!].zip", "2");
    WriteFile(letter / "Atlantis - The Lost Tales (Europe) (En,De,Es) (Disc 1).zip", "3");
    // A link back to the root would loop; a link to a folder is never walked.
    ASSERT_EQ(::symlink("..", (sms / "loop").c_str()), 0);

    const varevor::ScanResult flat = varevor::ScanSourceDirectory(Taking({"zip"}), source.string());
    EXPECT_TRUE(flat.candidates.empty());
    EXPECT_EQ(flat.passedOver.subdirectories, 2);

    const varevor::ScanResult tree =
        varevor::ScanSourceDirectory(Taking({"zip"}), source.string(), {true, false});
    EXPECT_EQ(PathsOf(tree),
              (std::vector<std::string>{
                  "Sega - Master System/Aerial Assault (EB) [!].zip",
                  "Sega - Master System/Aerial Assault (U).zip",
                  "Sega - Saturn/A/Atlantis - The Lost Tales (Europe) (En,De,Es) (Disc 1).zip",
              }));
    EXPECT_EQ(tree.passedOver.subdirectories, 0);
}

TEST_F(SourceTreeTest, AFolderThatCannotBeReadIsSaidAndCountedAndTheRestIsScanned) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    const fs::path closed = source / "Closed";
    fs::create_directories(closed);
    WriteFile(source / "Aerial Assault (U).zip", "1");
    fs::permissions(closed, fs::perms::none);
    const varevor::ScanResult scan =
        varevor::ScanSourceDirectory(Taking({"zip"}), source.string(), {true, false});
    fs::permissions(closed, fs::perms::owner_all);
    EXPECT_FALSE(scan.failed);
    EXPECT_EQ(PathsOf(scan), (std::vector<std::string>{"Aerial Assault (U).zip"}));
    EXPECT_EQ(scan.unreadableDirectories, 1);
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_NE(scan.problems[0].find("Closed"), std::string::npos);
}

// Each directory of a tree is a collection of its own: the same game in two
// system folders is two sets, and sorting keeps every folder together.
TEST(TreeGrouping, ASetNeverSpansTwoDirectories) {
    std::vector<varevor::Candidate> candidates = {
        {"Aerial Assault (U).zip", "Sega - Master System"},
        {"Aerial Assault (EB) [!].zip", "Sega - Game Gear"},
        {"Aerial Assault (EB) [!].zip", "Sega - Master System"},
        {"Aerial Assault (J).zip", "Sega - Game Gear"},
    };
    varevor::SortFileNames(varevor::ReleaseRules{}, candidates);
    std::vector<std::string> paths;
    for (const varevor::Candidate& candidate : candidates)
        paths.push_back(varevor::RelativePath(candidate));
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "Sega - Game Gear/Aerial Assault (EB) [!].zip",
                         "Sega - Game Gear/Aerial Assault (J).zip",
                         "Sega - Master System/Aerial Assault (EB) [!].zip",
                         "Sega - Master System/Aerial Assault (U).zip",
                     }));
    std::vector<varevor::RomRecord> records;
    varevor::NumberSets(varevor::ReleaseRules{}, candidates, records);
    std::vector<int> sets;
    for (const varevor::RomRecord& record : records) sets.push_back(record.setNumber);
    EXPECT_EQ(sets, (std::vector<int>{1, 1, 2, 2}));
}

// The findings of a walk, in the order one thread walking depth first in
// listing order finds them: a folder's own sheets, then its game folders,
// then each folder below it in turn. The scan takes folders, and the sheets
// of a crowded folder, on several threads; its result must not depend on
// which thread finished first.
std::vector<std::string> WalkOrder(const fs::path& directory, const std::string& relative) {
    std::vector<std::string> found;
    std::vector<fs::path> below;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            below.push_back(entry.path());
        } else if (entry.path().extension() == ".cue") {
            found.push_back(relative + name);
        }
    }
    std::vector<fs::path> collections;
    for (const fs::path& folder : below) {
        const std::string name = folder.filename().string();
        if (fs::exists(folder / (name + ".cue"))) {
            found.push_back(relative + name);
        } else {
            collections.push_back(folder);
        }
    }
    for (const fs::path& folder : collections) {
        const std::vector<std::string> inner =
            WalkOrder(folder, relative + folder.filename().string() + "/");
        found.insert(found.end(), inner.begin(), inner.end());
    }
    return found;
}

TEST_F(SourceTreeTest, AWideTreeGivesItsFindingsInWalkOrderWhateverThreadTookThem) {
    const std::vector<std::string> titles = {"Panzer Dragoon Saga (USA)", "Grandia (Japan)",
                                             "Policenauts (Japan)",
                                             "Lunar - Silver Star Story Complete (USA)"};
    // A crowded folder, read on several threads: 120 discs, one missing a track.
    const fs::path saturn = source / "Sega - Saturn";
    fs::create_directories(saturn);
    for (int disc = 1; disc <= 120; ++disc) {
        WriteDisc(saturn, titles[disc % titles.size()] + " (Disc " + std::to_string(disc) + ")", 2);
    }
    const std::string broken = titles[37 % titles.size()] + " (Disc 37)";
    fs::remove(saturn / (broken + " (Track 2).bin"));
    // Many small folders, some holding a game of their own name.
    for (int system = 0; system < 24; ++system) {
        for (const char* letter : {"A", "B", "C"}) {
            const fs::path folder = source / ("System " + std::to_string(system)) / letter;
            fs::create_directories(folder);
            const std::string title = titles[system % titles.size()];
            WriteDisc(folder, std::string(letter) + " " + title, 1);
            const fs::path game = folder / (title + " (Disc 1)");
            fs::create_directories(game);
            WriteDisc(game, title + " (Disc 1)", 2);
        }
    }

    const varevor::ScanResult tree =
        varevor::ScanSourceDirectory(Taking({"cue"}), source.string(), {true, false});
    std::vector<std::string> paths;
    for (const Candidate& candidate : tree.candidates)
        paths.push_back(varevor::RelativePath(candidate));
    EXPECT_EQ(paths, WalkOrder(source, ""));
    EXPECT_EQ(tree.stored, static_cast<int>(paths.size()));

    int sheets = 0;
    for (const Candidate& candidate : tree.candidates) {
        if (candidate.directory != "Sega - Saturn") continue;
        ++sheets;
        const bool isBroken = candidate.name == broken + ".cue";
        EXPECT_EQ(candidate.Extra().problem.empty(), !isBroken)
            << candidate.name << ": " << candidate.Extra().problem;
        const std::string title = candidate.name.substr(0, candidate.name.size() - 4);
        const std::vector<std::string> tracks = {title + " (Track 1).bin",
                                                 title + " (Track 2).bin"};
        EXPECT_EQ(candidate.Extra().companions,
                  isBroken ? std::vector<std::string>{tracks[0]} : tracks);
        // The disc's bytes, read with its sheet, for the run's summary.
        std::uintmax_t bytes = fs::file_size(saturn / candidate.name);
        for (const std::string& track : candidate.Extra().companions)
            bytes += fs::file_size(saturn / track);
        EXPECT_EQ(candidate.Extra().scannedBytes, std::optional<std::uint64_t>(bytes))
            << candidate.name;
    }
    EXPECT_EQ(sheets, 120);
    // Every track a sheet names travels with it: 239 in the crowded folder,
    // 1 per letter's disc and 2 per game folder's disc are not counted, since
    // game folders are not taken apart.
    EXPECT_EQ(tree.passedOver.referencedFiles, 239 + 24 * 3);
}

}  // namespace
}  // namespace varevor_test

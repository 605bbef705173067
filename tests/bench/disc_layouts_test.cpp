// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark collections built from the real name lists: their sheets
// and playlists are read by the program's own readers and name files the
// collection holds, and a tree holds the files and candidates it was asked
// for.

#include "bench/disc_layouts.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "bench/collection_tree.h"
#include "bench/name_lists.h"
#include "engine/candidates.h"
#include "engine/disc_sheet.h"
#include "engine/playlist.h"

namespace {

using varevor::bench::Form;
using varevor::bench::PlannedCollection;
using varevor::bench::PlannedFile;

varevor::bench::NameList List(const std::string& id) {
    varevor::bench::NameList list;
    std::string error;
    EXPECT_TRUE(varevor::bench::ReadNameList(VAREVOR_BENCH_DATA_DIR, id, list, error)) << error;
    return list;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Every sheet and playlist of a collection read as the scan reads them:
// each names only files of its own directory that the collection holds,
// and no file is named twice or written twice.
void ExpectListingsNameFilesBesideThem(const PlannedCollection& plan) {
    std::set<std::string> paths;
    for (const PlannedFile& file : plan.files) {
        EXPECT_TRUE(paths.insert(file.path).second) << "written twice: " << file.path;
    }
    std::set<std::string> named;
    long tracks = 0;
    for (const PlannedFile& file : plan.files) {
        if (!file.listing) continue;
        const std::string name = NameOf(file.path);
        std::vector<std::string> entries;
        if (varevor::DiscSheetKindOf(name) != varevor::DiscSheetKind::None) {
            const varevor::DiscSheetReading reading = varevor::ReadDiscSheet(name, file.text);
            ASSERT_FALSE(reading.Refused()) << file.path << ": " << reading.refusal;
            for (const varevor::SheetReference& reference : reading.references) {
                entries.push_back(reference.name);
            }
            tracks += static_cast<long>(entries.size());
        } else {
            const varevor::PlaylistReading reading = varevor::ReadPlaylist(name, file.text);
            ASSERT_FALSE(reading.Refused()) << file.path << ": " << reading.refusal;
            EXPECT_GE(reading.entries.size(), 2u) << file.path;
            entries = reading.entries;
        }
        for (const std::string& entry : entries) {
            const std::string path =
                DirectoryOf(file.path).empty() ? entry : DirectoryOf(file.path) + "/" + entry;
            EXPECT_EQ(paths.count(path), 1u)
                << file.path << " names a file it does not have: " << entry;
            EXPECT_TRUE(named.insert(path).second) << "named twice: " << path;
        }
    }
    EXPECT_EQ(tracks, plan.counts.tracks);
    EXPECT_EQ(static_cast<long>(plan.files.size()), plan.counts.Files());
}

TEST(DiscLayouts, SheetsFoldersPlaylistsAndLettersHoldWhatTheyName) {
    const varevor::bench::NameList saturn = List("redump-sega-saturn");
    const struct {
        const char* what;
        Form form;
        bool byLetter;
    } layouts[] = {
        {"sheets", Form::Sheets, false},
        {"one folder per disc", Form::DiscFolders, false},
        {"chd with playlists", Form::ChdPlaylists, false},
        {"sheets per letter", Form::Sheets, true},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        varevor::bench::Random random(7);
        varevor::bench::Shelf shelf;
        shelf.directory = "Sega - Saturn";
        shelf.form = layout.form;
        shelf.byLetter = layout.byLetter;
        shelf.names = saturn.names;
        shelf.tracks =
            varevor::bench::SpreadTracks(static_cast<int>(saturn.names.size()),
                                         5 * static_cast<long>(saturn.names.size()), random);
        PlannedCollection plan;
        varevor::bench::PlanShelf(shelf, "cue", plan);
        ExpectListingsNameFilesBesideThem(plan);
        EXPECT_EQ(plan.counts.Candidates(), static_cast<long>(saturn.names.size()));
        if (layout.form != Form::ChdPlaylists) {
            EXPECT_EQ(plan.counts.tracks, 5 * plan.counts.Candidates());
        }
    }
}

TEST(DiscLayouts, ReleasesOfSeveralDiscsGetOnePlaylistOfTheirDiscs) {
    varevor::bench::Shelf shelf;
    shelf.form = Form::ChdPlaylists;
    shelf.names = {"3x3 Eyes - Kyuusei Koushu S (Japan) (Disc 1)",
                   "3x3 Eyes - Kyuusei Koushu S (Japan) (Disc 2)",
                   "3x3 Eyes - Kyuusei Koushu S (Japan) (Disc 3) (Special CD-ROM)",
                   "Panzer Dragoon Saga (Europe) (Disc 1)",
                   "Panzer Dragoon Saga (Europe) (Disc 2)",
                   "Panzer Dragoon Saga (USA) (Disc 1)",
                   "Panzer Dragoon Saga (USA) (Disc 2)",
                   "Virtua Fighter (Japan)"};
    PlannedCollection plan;
    varevor::bench::PlanShelf(shelf, "cue", plan);
    std::map<std::string, std::string> playlists;
    for (const PlannedFile& file : plan.files) {
        if (file.listing) playlists[file.path] = file.text;
    }
    const std::map<std::string, std::string> expected = {
        {"3x3 Eyes - Kyuusei Koushu S (Japan).m3u",
         "3x3 Eyes - Kyuusei Koushu S (Japan) (Disc 1).chd\n3x3 Eyes - Kyuusei Koushu S (Japan) "
         "(Disc 2).chd\n"},
        {"Panzer Dragoon Saga (Europe).m3u",
         "Panzer Dragoon Saga (Europe) (Disc 1).chd\nPanzer Dragoon Saga (Europe) (Disc 2).chd\n"},
        {"Panzer Dragoon Saga (USA).m3u",
         "Panzer Dragoon Saga (USA) (Disc 1).chd\nPanzer Dragoon Saga (USA) (Disc 2).chd\n"},
    };
    EXPECT_EQ(playlists, expected);
    EXPECT_EQ(plan.counts.chdImages, 8);
}

TEST(DiscLayouts, TracksAreNamedAndSpreadAsOnRealDiscs) {
    EXPECT_EQ(varevor::bench::TrackFileName("Game (USA)", 1, 1), "Game (USA).bin");
    EXPECT_EQ(varevor::bench::TrackFileName("Game (USA)", 2, 9), "Game (USA) (Track 2).bin");
    EXPECT_EQ(varevor::bench::TrackFileName("Game (USA)", 2, 10), "Game (USA) (Track 02).bin");
    const struct {
        int discs;
        long tracks;
        long expected;
    } cases[] = {
        {1000, 23000, 23000},  // as many as asked for
        {1000, 10, 1000},      // at least one per disc
        {10, 5000, 990},       // at most 99 per disc
    };
    for (const auto& c : cases) {
        varevor::bench::Random random(3);
        const std::vector<int> spread = varevor::bench::SpreadTracks(c.discs, c.tracks, random);
        ASSERT_EQ(spread.size(), static_cast<std::size_t>(c.discs));
        EXPECT_EQ(std::accumulate(spread.begin(), spread.end(), 0L), c.expected) << c.tracks;
        for (const int tracks : spread) {
            EXPECT_GE(tracks, 1);
            EXPECT_LE(tracks, 99);
        }
    }
}

TEST(CollectionTree, HoldsTheFilesAskedForInOneFolderPerSystem) {
    std::map<std::string, varevor::bench::NameList> lists;
    for (const std::string& id : varevor::bench::KnownNameLists()) lists[id] = List(id);
    varevor::bench::Random random(1);
    const varevor::bench::TreePlan asked;
    const PlannedCollection tree = varevor::bench::PlanTree(lists, asked, random);
    ExpectListingsNameFilesBesideThem(tree);
    EXPECT_EQ(tree.counts.Files(), asked.files);
    EXPECT_LE(tree.counts.Candidates(), asked.candidates);
    EXPECT_LE(tree.counts.Candidates(), static_cast<long>(varevor::MAX_ROM_FILES));
    std::set<std::string> systems;
    for (const PlannedFile& file : tree.files)
        systems.insert(file.path.substr(0, file.path.find('/')));
    EXPECT_EQ(systems.size(), static_cast<std::size_t>(asked.systems));
    for (const long count : {tree.counts.sheets, tree.counts.discFolders, tree.counts.chdImages,
                             tree.counts.playlists, tree.counts.roms}) {
        EXPECT_GT(count, 0);
    }
}

}  // namespace

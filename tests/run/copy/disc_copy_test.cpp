// SPDX-License-Identifier: GPL-3.0-or-later
// The copy stage with disc images kept as a sheet and its track files: a
// copied sheet always arrives with every file it names, a disc that cannot
// arrive whole does not arrive at all and is counted as failed, and a
// playlist goes along only with all of its discs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run/copy/copy_stage.h"
#include "run/run_driver.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// Removes a source file when the copy stage starts, after the scan and the
// selection have seen it.
class RemovingUi : public varevor::RecordingUi {
public:
    fs::path removeWhenCopyStarts;
    bool ShowProgressFace(std::string_view caption) override {
        if (caption == varevor::COPY_STAGE_CAPTION && !removeWhenCopyStarts.empty()) {
            fs::remove(removeWhenCopyStarts);
        }
        return RecordingUi::ShowProgressFace(caption);
    }
};

class DiscCopyTest : public RunTestOf<RemovingUi> {
protected:
    void SetUp() override {
        RunTestOf<RemovingUi>::SetUp();
        UseRedumpSettings(context.settings);
    }

    // The files of the discs, as they are in the source.
    Snapshot SourceFiles(const std::vector<std::string>& discs) const {
        Snapshot files;
        for (const std::string& disc : discs) {
            const std::string cue = ReadFile(source / (disc + ".cue"));
            files[disc + ".cue"] = cue;
            for (const auto& reference : varevor::ReadDiscSheet(disc + ".cue", cue).references) {
                files[reference.name] = ReadFile(source / reference.name);
            }
        }
        return files;
    }
};

// Sega CD discs of three games in two or three releases each; Night Trap
// is a release of two discs.
TEST_F(DiscCopyTest, EverySheetArrivesWithEveryFileItNames) {
    for (const char* release : {"USA", "Europe"}) {
        for (const char* disc : {"Disc 1", "Disc 2"}) {
            WriteDisc(source, std::string("Night Trap (") + release + ") (" + disc + ")", 2);
        }
    }
    for (const char* region : {"USA", "Europe", "Japan"}) {
        WriteDisc(source, std::string("Snatcher (") + region + ")", 3);
    }
    WriteDisc(source, "Lunar - The Silver Star (USA)", 1);
    WriteDisc(source, "Lunar - The Silver Star (Japan)", 1);
    WriteFile(source / "Sonic CD (Europe).zip", DistinctContents("Sonic CD (Europe).zip"));
    const Snapshot sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    EXPECT_EQ(
        ui.messages,
        Messages({{"Copy Complete", "5 files copied have been copied to " + destination.string() +
                                        "\nAmong them: 4 discs with their 8 track files\n"}}));
    EXPECT_EQ(ExpectEverySheetComplete(source, destination), 4);
    // Both discs of the chosen release, and nothing of the others.
    Snapshot expected = SourceFiles({"Night Trap (USA) (Disc 1)", "Night Trap (USA) (Disc 2)",
                                     "Snatcher (USA)", "Lunar - The Silver Star (USA)"});
    expected["Sonic CD (Europe).zip"] = ReadFile(source / "Sonic CD (Europe).zip");
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    // The size said before the copy is that of every file the copy moved.
    EXPECT_EQ(context.outcome.summary.bytes, BytesBelow(destination));
    EXPECT_EQ(context.outcome.summary.sizesUnknown, 0);
}

// A disc that cannot arrive whole: the run names it and why, counts it as
// failed, never puts its sheet in place, and copies the other disc.
struct BrokenDiscCase {
    const char* what;
    void (*arrange)(const fs::path& source, const fs::path& destination, RemovingUi& ui);
    std::string reason;                   // after "Snatcher (USA).cue: "
    std::vector<std::string> leftBehind;  // files of the disc found in the destination after all
};

void PrintTo(const BrokenDiscCase& c, std::ostream* os) { *os << c.what; }

class BrokenDisc : public DiscCopyTest, public ::testing::WithParamInterface<BrokenDiscCase> {};

TEST_P(BrokenDisc, IsNamedCountedAsFailedAndItsSheetNeverArrives) {
    const BrokenDiscCase& c = GetParam();
    WriteDisc(source, "Snatcher (USA)", 3);
    WriteDisc(source, "Lunar - The Silver Star (USA)", 1);
    const Snapshot snatcher = SourceFiles({"Snatcher (USA)"});
    c.arrange(source, destination, ui);
    const Snapshot destinationBefore = TakeSnapshot(destination);

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_EQ(ui.messages[0].second,
              "1 of 2 files copied to " + destination.string() +
                  "\nAmong them: 1 disc with its 1 track file\nThis file could not be copied:\n"
                  "  Snatcher (USA).cue: " +
                  c.reason + "\n");
    ASSERT_EQ(context.outcome.copy.failures.size(), 1u);
    ASSERT_EQ(context.outcome.chosenFiles.size(), 2u);

    Snapshot expected = destinationBefore;
    for (const auto& [name, contents] : SourceFiles({"Lunar - The Silver Star (USA)"})) {
        expected[name] = contents;
    }
    for (const std::string& name : c.leftBehind) expected[name] = snatcher.at(name);
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_FALSE(HoldsTemporaryEntries(destination));
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, BrokenDisc,
    ::testing::Values(
        BrokenDiscCase{"TrackMissingFromTheSource",
                       [](const fs::path& source, const fs::path&, RemovingUi&) {
                           fs::remove(source / "Snatcher (USA) (Track 2).bin");
                       },
                       "the sheet names files that are missing: \"Snatcher (USA) (Track 2).bin\"",
                       {}},
        BrokenDiscCase{"SheetNamingAFileOutsideItsDirectory",
                       [](const fs::path& source, const fs::path&, RemovingUi&) {
                           WriteFile(source / "Snatcher (USA).cue",
                                     CueSheetText({"Snatcher (USA) (Track 1).bin",
                                                   "../Snatcher (USA) (Track 2).bin"}));
                       },
                       "the sheet is refused: line 4: \"../Snatcher (USA) (Track 2).bin\" leaves "
                       "the directory",
                       {}},
        BrokenDiscCase{"SheetNamingAnotherSheet",
                       [](const fs::path& source, const fs::path&, RemovingUi&) {
                           WriteFile(source / "Snatcher (USA).cue",
                                     CueSheetText({"Lunar - The Silver Star (USA).cue"}));
                       },
                       "the sheet is refused: line 1: \"Lunar - The Silver Star (USA).cue\" is "
                       "another disc sheet, not a track file",
                       {}},
        BrokenDiscCase{"TrackThatIsADirectory",
                       [](const fs::path& source, const fs::path&, RemovingUi&) {
                           fs::remove(source / "Snatcher (USA) (Track 2).bin");
                           fs::create_directory(source / "Snatcher (USA) (Track 2).bin");
                       },
                       "the sheet names files that are missing: \"Snatcher (USA) (Track 2).bin\"",
                       {}},
        BrokenDiscCase{"TrackThatIsADanglingLink",
                       [](const fs::path& source, const fs::path&, RemovingUi&) {
                           fs::remove(source / "Snatcher (USA) (Track 2).bin");
                           fs::create_symlink("Snatcher (USA) (Track 9).bin",
                                              source / "Snatcher (USA) (Track 2).bin");
                       },
                       "the sheet names files that are missing: \"Snatcher (USA) (Track 2).bin\"",
                       {}},
        BrokenDiscCase{"TrackGoneWhenTheCopyStarts",
                       [](const fs::path& source, const fs::path&, RemovingUi& ui) {
                           ui.removeWhenCopyStarts = source / "Snatcher (USA) (Track 3).bin";
                       },
                       "its track file \"Snatcher (USA) (Track 3).bin\" could not be copied: "
                       "cannot open the source file: No such file or directory",
                       // The tracks before it are whole and stay; a later run finds them.
                       {"Snatcher (USA) (Track 1).bin", "Snatcher (USA) (Track 2).bin"}},
        BrokenDiscCase{"DirectoryInTheWayOfATrack",
                       [](const fs::path&, const fs::path& destination, RemovingUi&) {
                           fs::create_directory(destination / "Snatcher (USA) (Track 2).bin");
                       },
                       "its track file \"Snatcher (USA) (Track 2).bin\" could not be copied: a "
                       "directory of that name is in the destination: Is a directory",
                       {"Snatcher (USA) (Track 1).bin"}}),
    [](const auto& info) { return std::string(info.param.what); });

// Two sheets that name each other are both refused and named: neither
// vanishes as the other's track, and nothing of them is copied.
TEST_F(DiscCopyTest, SheetsNamingEachOtherAreBothRefusedAndNamed) {
    WriteFile(source / "Night Trap (USA) (Disc 1).cue",
              CueSheetText({"Night Trap (USA) (Disc 2).cue"}));
    WriteFile(source / "Night Trap (USA) (Disc 2).cue",
              CueSheetText({"Night Trap (USA) (Disc 1).cue"}));

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    for (const char* pair :
         {"(Disc 1).cue: the sheet is refused: line 1: \"Night Trap (USA) (Disc 2).cue\"",
          "(Disc 2).cue: the sheet is refused: line 1: \"Night Trap (USA) (Disc 1).cue\""}) {
        EXPECT_NE(ui.messages[0].second.find(pair), std::string::npos) << ui.messages[0].second;
    }
    EXPECT_EQ(ui.messages[0].second.rfind("0 of 2 files copied to ", 0), 0u)
        << ui.messages[0].second;
    EXPECT_EQ(context.outcome.copy.failures.size(), 2u);
    EXPECT_TRUE(EntryNames(destination).empty());
}

// A CloneCD sheet without its optional subchannel arrives with its image.
TEST_F(DiscCopyTest, ACloneCdSheetWithoutSubchannelArrivesWithItsImage) {
    WriteFile(source / "Snatcher (USA).ccd", "[CloneCD]\r\nVersion=3\r\n");
    WriteFile(source / "Snatcher (USA).img", DistinctContents("Snatcher (USA).img", 2352));
    varevor::SetFieldText(context.settings.optionStruct.extension[1], "ccd");

    varevor::PerformCopy(context);

    EXPECT_EQ(
        ui.messages,
        Messages({{"Copy Complete", "1 files copied have been copied to " + destination.string() +
                                        "\nAmong them: 1 disc with its 1 track file\n"}}));
    EXPECT_EQ(TakeSnapshot(destination), TakeSnapshot(source));
}

// A playlist of a release goes along when every disc it lists is put in
// place, and is left out otherwise; it is never counted among the files.
struct PlaylistCase {
    const char* what;
    void (*arrange)(const fs::path& source);
    std::vector<std::string> arriving;  // playlists in the destination
    int copied;                         // discs put in place
};

void PrintTo(const PlaylistCase& c, std::ostream* os) { *os << c.what; }

class PlaylistCopy : public DiscCopyTest, public ::testing::WithParamInterface<PlaylistCase> {};

TEST_P(PlaylistCopy, GoesAlongOnlyWithAllItsDiscs) {
    const PlaylistCase& c = GetParam();
    for (const char* release : {"USA", "Europe"}) {
        std::vector<std::string> cues;
        for (const char* disc : {"Disc 1", "Disc 2"}) {
            const std::string name = std::string("Night Trap (") + release + ") (" + disc + ")";
            WriteDisc(source, name, 2);
            cues.push_back(name + ".cue");
        }
        WritePlaylist(source / (std::string("Night Trap (") + release + ").m3u"), cues);
    }
    c.arrange(source);

    varevor::PerformCopy(context);

    std::vector<std::string> playlists;
    for (const std::string& name : EntryNames(destination)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".m3u") == 0) {
            playlists.push_back(name);
            EXPECT_EQ(ReadFile(destination / name), ReadFile(source / name));
        }
    }
    EXPECT_EQ(playlists, c.arriving);
    EXPECT_EQ(context.outcome.copy.playlists, static_cast<int>(c.arriving.size()));
    EXPECT_EQ(context.outcome.copy.copied, c.copied);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].second.find("went along") != std::string::npos, !c.arriving.empty())
        << ui.messages[0].second;
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, PlaylistCopy,
    ::testing::Values(
        PlaylistCase{"AllDiscsCopied", [](const fs::path&) {}, {"Night Trap (USA).m3u"}, 2},
        PlaylistCase{"OneDiscMissingATrack",
                     [](const fs::path& source) {
                         fs::remove(source / "Night Trap (USA) (Disc 2) (Track 2).bin");
                     },
                     {},
                     1},
        PlaylistCase{"ListingADiscThatIsNotThere",
                     [](const fs::path& source) {
                         WritePlaylist(
                             source / "Night Trap (USA).m3u",
                             {"Night Trap (USA) (Disc 1).cue", "Night Trap (USA) (Disc 2).cue",
                              "Night Trap (USA) (Disc 3).cue"});
                     },
                     {},
                     2}),
    [](const auto& info) { return std::string(info.param.what); });

// The closing message counts a disc as one file and says what it held; a
// run of plain files keeps its words.
TEST(CopyMessages, CountDiscsFoldersAndPlaylistsBesideTheFiles) {
    const struct {
        const char* what;
        int discs, trackFiles, folders, folderFiles, playlists;
        std::string among;
    } cases[] = {
        {"files alone", 0, 0, 0, 0, 0, ""},
        {"one disc", 1, 1, 0, 0, 0, "Among them: 1 disc with its 1 track file\n"},
        {"discs and folders", 2, 7, 3, 40, 0,
         "Among them: 2 discs with their 7 track files and 3 game folders with their 40 files\n"},
        {"one folder, one playlist", 0, 0, 1, 1, 1,
         "Among them: 1 game folder with its 1 file\n1 playlist went along with its discs\n"},
        {"playlists", 2, 4, 0, 0, 2,
         "Among them: 2 discs with their 4 track files\n2 playlists went along with their discs\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        varevor::CopyTally tally;
        tally.ran = true;
        tally.requested = 5;
        tally.copied = 5;
        tally.discs = c.discs;
        tally.trackFiles = c.trackFiles;
        tally.folders = c.folders;
        tally.folderFiles = c.folderFiles;
        tally.playlists = c.playlists;
        EXPECT_EQ(varevor::DescribeCompletedCopy(tally, "/d").text,
                  "5 files copied have been copied to /d\n" + c.among);
        tally.mode = varevor::TransferMode::HardLink;
        EXPECT_EQ(varevor::DescribeCompletedCopy(tally, "/d").text,
                  "5 files linked to /d (hard links)\n" + c.among);
    }
}

}  // namespace
}  // namespace varevor_test

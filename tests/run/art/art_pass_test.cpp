// SPDX-License-Identifier: GPL-3.0-or-later
// Art points: which art files count for a candidate, how the slots add up,
// and the exclusion that art can lift.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/art_points.h"
#include "run/art/art_index.h"
#include "run/run_driver.h"
#include "settings/presets.h"
#include "tests/run/listing_faults.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

struct ArtSlot {
    int slot;
    bool enabled;
    int points;
    std::string directory;  // a folder of the test, shared by slots naming the same one
};

struct ArtCase {
    const char* what;
    std::vector<ArtSlot> slots;
    std::map<std::string, std::vector<std::string>> artFiles;  // folder -> files in it
    std::map<std::string, int> expectedPoints;                 // candidate -> art points
};

class ArtPoints : public RunTest, public ::testing::WithParamInterface<ArtCase> {};

TEST_P(ArtPoints, AreSummedOverTheSlotsHoldingAMatch) {
    const ArtCase& c = GetParam();
    for (const auto& [directory, files] : c.artFiles) {
        const fs::path path = folder.Make(directory);
        for (const std::string& file : files) WriteFile(path / file, "art");
    }
    varevor::ArtSettings& art = context.settings.artOptionStruct;
    for (const ArtSlot& slot : c.slots) {
        art.artDirEnabled[slot.slot] = slot.enabled ? 1 : 0;
        art.artDirPoints[slot.slot] = slot.points;
        varevor::SetFieldText(art.artDirectory[slot.slot],
                              (folder.path() / slot.directory).string());
    }
    std::vector<std::string> names;
    for (const auto& [name, points] : c.expectedPoints) names.push_back(name);
    AddRoms(names);
    const Snapshot artBefore = TakeSnapshot(folder.path() / "art");
    const Snapshot sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    ASSERT_EQ(context.outcome.found, static_cast<int>(names.size()));
    for (const auto& [name, points] : c.expectedPoints) {
        const varevor::RomRecord* record = RecordOf(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->artPoints, points) << name;
    }
    // Art files earn points; they are never copied or changed.
    for (const std::string& name : EntryNames(destination)) {
        EXPECT_EQ(c.expectedPoints.count(name), 1u) << name;
    }
    EXPECT_EQ(TakeSnapshot(folder.path() / "art"), artBefore);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(
    ArtPass, ArtPoints,
    ::testing::Values(
        // Two matches in one slot count once; each slot adds its points.
        ArtCase{"PointsPerSlot",
                {{0, true, 20, "art/a"}, {1, true, 10, "art/b"}},
                {{"art/a", {"Game (U).png"}}, {"art/b", {"Game (U).jpg", "Game (U).gif"}}},
                {{"Game (U).zip", 30}, {"Other (U).zip", 0}}},
        // The same folder in two slots counts for both.
        ArtCase{"SameFolderInTwoSlots",
                {{0, true, 20, "art/a"}, {2, true, 5, "art/a"}},
                {{"art/a", {"Game (U).png"}}},
                {{"Game (U).zip", 25}}},
        ArtCase{"NegativePoints",
                {{0, true, -5, "art/a"}, {1, true, 10, "art/b"}},
                {{"art/a", {"Game (U).png"}}, {"art/b", {"Game (U).png"}}},
                {{"Game (U).zip", 5}}},
        // A disabled slot counts nothing, even with a match.
        ArtCase{"DisabledSlot",
                {{0, false, 20, "art/a"}, {1, true, 10, "art/b"}},
                {{"art/a", {"Game (U).png"}}, {"art/b", {"Other (U).png"}}},
                {{"Game (U).zip", 0}, {"Other (U).zip", 10}}},
        ArtCase{"MissingFolder",
                {{0, true, 20, "art/none"}, {1, true, 10, "art/b"}},
                {{"art/b", {"Game (U).png"}}},
                {{"Game (U).zip", 10}}},
        ArtCase{"LetterCaseIgnored",
                {{0, true, 20, "art/a"}},
                {{"art/a", {"GAME (u).Png", "other (E).jpg"}}},
                {{"game (U).zip", 20}, {"Other (e).ZIP", 20}}},
        // The base name ends at the first ".", and an art file must carry a
        // "." right after it.
        ArtCase{"BaseNameUpToFirstDot",
                {{0, true, 20, "art/a"}},
                {{"art/a", {"Super Game 1.0 (E).png", "Game (U) [!].png", "Bravo (U)s.png"}}},
                {{"Super Game 1.1 (U).zip", 20},
                 {"Super Game 2 (U).zip", 0},
                 {"Game (U).zip", 0},
                 {"Game (U) [!].zip", 20},
                 {"Bravo (U).zip", 0}}},
        // "*", "?" and "[" in a base name are plain characters: they match
        // themselves and nothing else.
        ArtCase{"WildcardCharactersAreLiteral",
                {{0, true, 20, "art/a"}},
                {{"art/a", {"Game (U).png", "[gh]AME (u).png"}}},
                {{"Game* (U).zip", 0},
                 {"Gam? (U).zip", 0},
                 {"[GH]ame (U).zip", 20},
                 {"[HG]ame (U).zip", 0},
                 {"Game (U).zip", 20},
                 {"Ga*.zip", 0},
                 {"*.zip", 0}}}),
    [](const auto& info) { return std::string(info.param.what); });

class ArtPassTest : public RunTest {};

TEST_F(ArtPassTest, EnabledSlotWithoutFolderMatchesNothing) {
    // The working directory holds a matching file; an empty folder text must
    // not be taken for it.
    const fs::path working = folder.Make("working");
    WriteFile(working / "Game (U).png", "art");
    AddRoms({"Game (U).zip"});
    const Snapshot sourceBefore = TakeSnapshot(source);
    context.settings.artOptionStruct.artDirEnabled[0] = 1;
    context.settings.artOptionStruct.artDirEnabled[3] = 1;
    const fs::path previous = fs::current_path();
    fs::current_path(working);
    varevor::PerformCopy(context);
    fs::current_path(previous);

    const varevor::RomRecord* record = RecordOf("Game (U).zip");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->artPoints, 0);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(ArtPassTest, NameWithoutDotGetsTwoWithoutSearching) {
    AddArtSlot(0, 20, {"Game", "Game.png", "Other.png"}, "art/a");
    context.tables.candidates = {{"Game"}, {"Other.zip"}, {"Third.zip"}};
    const std::vector<varevor::RomRecord>& records = context.tables.records;
    ui.OpenProgressPanel([] {});

    EXPECT_EQ(ArtPassOver(context), 0);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].artPoints, 2);
    EXPECT_EQ(records[1].artPoints, 20);
    EXPECT_EQ(records[2].artPoints, 0);
    // The name without "." is matched against no art file, not even "Game".
    EXPECT_EQ(context.tables.artSlots, (std::vector<uint8_t>{0, 1, 0}));
    const unsigned gameSlots = context.tables.artSlots[0];
    EXPECT_EQ(varevor::GetArtRank(context.settings.artOptionStruct, "Game", gameSlots), 2);

    // With every slot off the pass still runs: 2 for the name without ".",
    // 0 for the others.
    context.settings.artOptionStruct.artDirEnabled[0] = 0;
    EXPECT_EQ(ArtPassOver(context), 0);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].artPoints, 2);
    EXPECT_EQ(records[1].artPoints, 0);
    EXPECT_EQ(records[2].artPoints, 0);
}

TEST_F(ArtPassTest, ArtClearsOnlyExclusionsOfFilesWithPositiveArtPoints) {
    AddArtSlot(0, 20, {"Game.png"}, "art/a");
    AddArtSlot(1, -5, {"Minus.png"}, "art/b");
    const char* names[] = {"Game.zip", "Minus.zip", "NoArt.zip", "NoDot"};
    std::vector<varevor::RomRecord>& records = context.tables.records;
    for (const char* name : names) {
        context.tables.candidates.push_back({name});
        records.emplace_back();
        records.back().excludeFlag = varevor::EXCLUDE_BY_TAG;
    }
    ui.OpenProgressPanel([] {});

    context.settings.artOptionStruct.artClearsExclusion = 0;
    ArtPassOver(context);
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(records[i].excludeFlag, 1) << names[i];

    context.settings.artOptionStruct.artClearsExclusion = 1;
    ArtPassOver(context);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].excludeFlag, 0);  // 20 points
    EXPECT_EQ(records[1].excludeFlag, 1);  // -5 points
    EXPECT_EQ(records[2].excludeFlag, 1);  // 0 points
    EXPECT_EQ(records[3].excludeFlag, 0);  // 2 points for a name without "."
}

TEST_F(ArtPassTest, ArtClearsExclusionThroughAWholeRun) {
    // Region "U" excludes; Alpha has art, Bravo has none, Charlie is a "J".
    context.settings.optionStruct.regionExclude[0] = 1;
    AddArtSlot(0, 20, {"Alpha (U).png"}, "art/a");
    AddRoms({"Alpha (U).zip", "Bravo (U).zip", "Charlie (J).zip"});
    const Snapshot sourceBefore = TakeSnapshot(source);

    for (const int clears : {0, 1}) {
        SCOPED_TRACE(clears);
        fs::remove_all(destination);
        fs::create_directories(destination);
        ui.messages.clear();
        context.settings.artOptionStruct.artClearsExclusion = clears;

        varevor::PerformCopy(context);

        EXPECT_EQ(RecordOf("Alpha (U).zip")->resultCode,
                  clears ? varevor::RESULT_WILL_COPY : varevor::RESULT_EXCLUDED);
        EXPECT_EQ(RecordOf("Bravo (U).zip")->resultCode, varevor::RESULT_EXCLUDED);
        EXPECT_EQ(RecordOf("Charlie (J).zip")->resultCode, varevor::RESULT_WILL_COPY);
        const std::vector<std::string> copied =
            clears ? std::vector<std::string>{"Alpha (U).zip", "Charlie (J).zip"}
                   : std::vector<std::string>{"Charlie (J).zip"};
        EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(copied));
        EXPECT_EQ(ui.messages.back(),
                  std::make_pair(std::string("Copy Complete"),
                                 CopyCompleteText(static_cast<int>(copied.size()))));
    }
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// With the naming conventions' presets, art points count in the total: a
// translation with a picture (5 + 20 points) stays below the verified dump
// without one (30 points). Classic ranks art first, so there the picture
// wins.
TEST_F(ArtPassTest, PresetsDecideWhetherArtOutranksTheTables) {
    const std::string translation = "Aladdin (U) [T+Bra_ERTrans].zip";
    const std::string verified = "Aladdin (UEB) [!].zip";
    AddRoms({translation, verified});
    const struct {
        const char* preset;
        std::string winner;
    } cases[] = {{"goodtools", verified}, {"classic", translation}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        fs::remove_all(destination);
        fs::create_directories(destination);
        varevor::Preset preset;
        std::string error;
        ASSERT_TRUE(varevor::LoadPreset(c.preset, preset, error)) << error;
        context.settings = varevor::DefaultSelectionSettings();
        varevor::ApplyPreset(preset, context.settings);
        AddArtSlot(0, 20, {"Aladdin (U) [T+Bra_ERTrans].png"}, "art/boxes");

        varevor::PerformCopy(context);

        EXPECT_EQ(RecordOf(c.winner)->resultCode, varevor::RESULT_WILL_COPY);
        EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({c.winner}));
    }
}

// An art directory whose listing fails part-way has been read only in part,
// and a missing one not at all: the run goes on, and a warning names each
// directory, since its points are missing, before anything is copied.
TEST_F(ArtPassTest, ArtDirectoryFailingPartWayIsNamedInAWarning) {
    const listing_faults::Scope faults;
    const fs::path failing =
        AddArtSlot(0, 20, {"Alpha (U).png", "Bravo (U).png", "Charlie (U).png"}, "art/a");
    const fs::path missing = AddArtSlot(1, 5, {}, "art/missing");
    fs::remove_all(missing);
    AddRoms({"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    listing_faults::FailReadingAfter(failing.string(), 3, EIO);

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0],
              std::make_pair(std::string("Warning"),
                             "Could not read the art directory " + missing.string() + ": " +
                                 std::strerror(ENOENT) + "\nArtwork points from it are missing\n"));
    EXPECT_EQ(ui.messages[1].first, "Warning");
    EXPECT_EQ(ui.messages[1].second, "Could not read the whole art directory " + failing.string() +
                                         ": " + std::strerror(EIO) +
                                         "\nArtwork points from it may be missing\n");
    EXPECT_EQ(ui.messages[2].first, "Copy Complete");
    EXPECT_EQ(EntryNames(destination).size(), 3u);
}

// Notes, at every message, how many files the destination holds by then.
class DestinationWatchingUi : public varevor::RecordingUi {
public:
    fs::path watched;
    std::vector<std::size_t> filesAtMessage;
    void ShowMessage(std::string_view title, std::string_view text) override {
        filesAtMessage.push_back(EntryNames(watched).size());
        RecordingUi::ShowMessage(title, text);
    }
};

// What the run found out on its way is said before the first file is
// copied, while the user can still cancel, not after the copy.
TEST_F(ArtPassTest, WarningsAreSaidBeforeAnythingIsCopied) {
    const fs::path gone = AddArtSlot(0, 5, {}, "art/gone");
    fs::remove_all(gone);
    AddRoms({"Alpha (U).zip", "Bravo (U).zip"});
    DestinationWatchingUi watching;
    watching.watched = destination;
    varevor::RunContext run{watching, context};
    run.dataDirectory = data;

    varevor::PerformCopy(run);

    ASSERT_EQ(watching.messages.size(), 2u);
    EXPECT_EQ(watching.messages[0].first, "Warning");
    EXPECT_EQ(watching.filesAtMessage[0], 0u);
    EXPECT_EQ(watching.messages[1].first, "Copy Complete");
    EXPECT_EQ(watching.filesAtMessage[1], 2u);
}

// Presses the cancel button once the art pass waits for the art directories
// while a listing is stuck in opendir.
class CancelWhileListingBlocksUi : public varevor::RecordingUi {
public:
    void ProcessEvents() override {
        if (!captions.empty() && listing_faults::OpeningBlocked() && cancelAtEventCall == 0) {
            cancelAtEventCall = eventCalls + 1;
        }
        RecordingUi::ProcessEvents();
    }
};

// A cancel must act while an art directory's listing blocks (a directory on
// a slow share): the run ends without waiting for the listing, which is
// still blocked when the run has returned, and writes nothing.
TEST_F(ArtPassTest, CancelActsWhileAnArtListingBlocks) {
    const listing_faults::Scope faults;
    const fs::path slow = AddArtSlot(0, 20, {"Alpha (U).png"}, "art/slow");
    AddRoms({"Alpha (U).zip", "Bravo (U).zip"});
    listing_faults::BlockOpening(slow.string());
    CancelWhileListingBlocksUi cancelling;
    varevor::RunContext cancellingContext{cancelling, context};
    cancellingContext.source = source.string();
    cancellingContext.destination = destination.string();
    cancellingContext.dataDirectory = data;
    cancellingContext.settings = context.settings;

    varevor::PerformCopy(cancellingContext);

    EXPECT_TRUE(listing_faults::OpeningBlocked()) << "the run waited for the blocked listing";
    EXPECT_TRUE(cancellingContext.outcome.cancelled);
    EXPECT_FALSE(cancelling.ProgressOpen());
    EXPECT_TRUE(cancelling.messages.empty());
    EXPECT_FALSE(fs::exists(data / "varevor.log"));
    EXPECT_TRUE(EntryNames(destination).empty());

    // The listing finishes alone once released; a new run is not disturbed.
    listing_faults::Release();
    varevor::RecordingUi next;
    varevor::RunContext nextContext{next, context};
    nextContext.source = source.string();
    nextContext.destination = destination.string();
    nextContext.dataDirectory = data;
    nextContext.settings = context.settings;
    varevor::PerformCopy(nextContext);
    ASSERT_EQ(nextContext.outcome.found, 2);
    ASSERT_EQ(nextContext.tables.records.size(), 2u);
    EXPECT_EQ(nextContext.tables.candidates[0].name, "Alpha (U).zip");
    EXPECT_EQ(nextContext.tables.records[0].artPoints, 20);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip"}));
}

}  // namespace
}  // namespace varevor_test

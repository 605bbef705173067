// SPDX-License-Identifier: GPL-3.0-or-later
// The copy stage over a whole collection tree: every directory's winners go
// to the same path below the destination, whose directories are made one
// at a time and never reached through a link; a link loop in the source
// does not hold the run up.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "run/leftover_copies.h"
#include "run/run_driver.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

const std::string kSaturn = "Sega - Saturn";
const std::string kSegaCd = "Sega - Mega-CD & Sega CD";
const std::string kGba = "Nintendo - Game Boy Advance";

// Three systems: Saturn discs as sheets, Sega CD discs as one folder per
// disc, Game Boy Advance files in one folder per letter; and at the root a
// game that is also in a system's folder, which is its own collection.
class TreeCopyTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        UseRedumpSettings(context.settings);
        context.scan.recursive = true;

        const fs::path saturn = folder.Make("source/" + kSaturn);
        for (const char* disc :
             {"Panzer Dragoon Saga (USA) (Disc 1)", "Panzer Dragoon Saga (USA) (Disc 2)",
              "Panzer Dragoon Saga (Europe) (Disc 1)", "Panzer Dragoon Saga (Europe) (Disc 2)",
              "Albert Odyssey - Legend of Eldean (USA)"}) {
            WriteDisc(saturn, disc, 2);
        }
        for (const char* disc : {"Snatcher (USA)", "Snatcher (Japan)"}) {
            WriteDisc(folder.Make("source/" + kSegaCd + "/" + disc), disc, 3);
        }
        for (const char* file :
             {"A/Advance Wars (USA).zip", "A/Advance Wars (Europe) (En,Fr,De,Es).zip",
              "M/Mario Kart - Super Circuit (USA).zip",
              "M/Mario Kart - Super Circuit (Europe).zip"}) {
            const fs::path path = source / kGba / file;
            fs::create_directories(path.parent_path());
            WriteFile(path, DistinctContents(path.string()));
        }
        WriteFile(source / "Advance Wars (Europe) (En,Fr,De,Es).zip", DistinctContents("root"));
    }

    // The chosen files, by their path below the source.
    Snapshot Chosen() const {
        Snapshot expected;
        const auto add = [&](const std::string& path) {
            for (fs::path parent = fs::path(path).parent_path(); !parent.empty();
                 parent = parent.parent_path()) {
                expected[parent.string()] = "<dir>";
            }
            expected[path] = ReadFile(source / path);
        };
        for (const char* disc :
             {"Panzer Dragoon Saga (USA) (Disc 1)", "Panzer Dragoon Saga (USA) (Disc 2)",
              "Albert Odyssey - Legend of Eldean (USA)"}) {
            for (const std::string& file : TrackFileNames(disc, 2)) add(kSaturn + "/" + file);
            add(kSaturn + "/" + disc + ".cue");
        }
        for (const std::string& file : TrackFileNames("Snatcher (USA)", 3)) {
            add(kSegaCd + "/Snatcher (USA)/" + file);
        }
        add(kSegaCd + "/Snatcher (USA)/Snatcher (USA).cue");
        add(kGba + "/A/Advance Wars (USA).zip");
        add(kGba + "/M/Mario Kart - Super Circuit (USA).zip");
        add("Advance Wars (Europe) (En,Fr,De,Es).zip");
        return expected;
    }
};

TEST_F(TreeCopyTest, DestinationMirrorsTheTreeWithOneWinnerPerGameAndFolder) {
    const Snapshot sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    EXPECT_EQ(TakeSnapshot(destination), Chosen());
    EXPECT_EQ(ExpectEverySheetComplete(source, destination), 4);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(
        ui.messages[0].second,
        "7 files copied have been copied to " + destination.string() +
            "\nAmong them: 3 discs with their 6 track files and 1 game folder with its 4 files\n");
    EXPECT_EQ(context.outcome.summary.bytes, BytesBelow(destination));
    EXPECT_EQ(context.outcome.summary.sizesUnknown, 0);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// The progress line's bytes: one count per winner of the whole tree, a
// disc with its tracks and a game folder with its files, adding up to what
// the destination holds.
TEST_F(TreeCopyTest, CopiedBytesCountEveryWinnerOfTheTree) {
    varevor::PerformCopy(context);

    EXPECT_EQ(ui.copiedBytes.size(), 7u);
    std::uint64_t total = 0;
    for (const std::uint64_t bytes : ui.copiedBytes) {
        EXPECT_GT(bytes, 0u);
        total += bytes;
    }
    EXPECT_EQ(total, BytesBelow(destination));
}

TEST_F(TreeCopyTest, LinkLoopInTheSourceDoesNotHoldTheRunUp) {
    fs::create_directory_symlink("..", source / kSaturn / "back up");
    fs::create_directory_symlink(".", source / kGba / "A" / "here again");

    std::future<int> run =
        std::async(std::launch::async, [this] { return varevor::PerformCopy(context); });
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the run followed a link loop";
        std::_Exit(1);  // the run's thread cannot be stopped
    }

    EXPECT_EQ(TakeSnapshot(destination), Chosen());
}

// Into the source itself: every winner of every folder is already in
// place, and the tree is left exactly as it was.
TEST_F(TreeCopyTest, DestinationThatIsTheSourceLeavesTheTreeAsItIs) {
    context.destination = source.string();
    const Snapshot sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    EXPECT_EQ(context.outcome.copy.alreadyInPlace, 7);
    EXPECT_EQ(context.outcome.copy.copied, 0);
    EXPECT_TRUE(context.outcome.copy.failures.empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// What a killed run left in the destination's subdirectories is swept
// there as at its root: its temporary files, and the temporary tree of a
// folder copy with what it holds.
TEST_F(TreeCopyTest, LeftoversOfAKilledRunBelowTheDestinationAreSwept) {
    const varevor::TemporaryNameOwner self = varevor::ThisProcess();
    if (self.bootId.empty() || self.pidNamespace == 0) {
        GTEST_SKIP() << "no boot id or PID namespace in /proc";
    }
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto leftover = [&](const char* random) {
        return ".varevor-copy-" + self.bootId + "-" + std::to_string(self.pidNamespace) + "-" +
               std::to_string(gone) + "-" + random;
    };
    const fs::path file = destination / kGba / "A" / leftover("0123456789abcdef");
    const fs::path directory = destination / kSaturn / leftover("1123456789abcdef");
    fs::create_directories(file.parent_path());
    fs::create_directories(directory / "extras");
    WriteFile(file, "partial");
    WriteFile(directory / "extras" / "manual.txt", "half a manual");

    varevor::PerformCopy(context);

    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(directory));
    EXPECT_EQ(TakeSnapshot(destination), Chosen());
}

// A directory of the destination on a winner's way that is a link, or no
// directory: the winners below it fail with the reason, nothing is written
// through it, and every other folder is copied.
struct InTheWayCase {
    const char* what;
    std::string entry;  // below the destination
    bool link;          // a link to "elsewhere"; else a file
    std::string reason;
    int failures;
};

void PrintTo(const InTheWayCase& c, std::ostream* os) { *os << c.what; }

class DestinationInTheWay : public TreeCopyTest,
                            public ::testing::WithParamInterface<InTheWayCase> {};

TEST_P(DestinationInTheWay, WinnersBelowItFailAndNothingIsWrittenThroughIt) {
    const InTheWayCase& c = GetParam();
    const fs::path elsewhere = folder.Make("elsewhere");
    fs::create_directories((destination / c.entry).parent_path());
    if (c.link) {
        fs::create_directory_symlink(elsewhere, destination / c.entry);
    } else {
        WriteFile(destination / c.entry, "a file the user keeps");
    }

    varevor::PerformCopy(context);

    const std::vector<std::string>& failures = context.outcome.copy.failures;
    ASSERT_EQ(static_cast<int>(failures.size()), c.failures);
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure.rfind(c.entry + "/", 0), 0u) << failure;
        EXPECT_NE(failure.find(": " + c.reason), std::string::npos) << failure;
    }
    EXPECT_TRUE(TakeSnapshot(elsewhere).empty());
    Snapshot expected;
    for (const auto& [path, contents] : Chosen()) {
        if (path.rfind(c.entry, 0) != 0) expected[path] = contents;
    }
    expected[c.entry] =
        c.link ? "<link>" + elsewhere.string() : std::string("a file the user keeps");
    EXPECT_EQ(TakeSnapshot(destination), expected);
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, DestinationInTheWay,
    ::testing::Values(
        InTheWayCase{
            "SystemFolderIsALink", kSaturn, true,
            "\"Sega - Saturn\" in the destination is a symbolic link, which is not followed", 3},
        InTheWayCase{"SystemFolderIsAFile", kGba, false,
                     "\"Nintendo - Game Boy Advance\" in the destination is not a directory", 2},
        InTheWayCase{"LetterFolderIsALink", kGba + "/M", true,
                     "\"Nintendo - Game Boy Advance/M\" in the destination is a symbolic link, "
                     "which is not followed",
                     1}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace varevor_test

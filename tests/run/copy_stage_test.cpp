// SPDX-License-Identifier: GPL-3.0-or-later
// The copy stage of a sorting run: copies that fail, copies onto the source
// itself, and what is left behind in the destination.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <string>
#include <utility>
#include <vector>

#include "run/copy_stage.h"
#include "run/file_copy.h"
#include "run/run_driver.h"
#include "tests/run/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// Drives whole runs through PerformCopy over real temporary directories, then compares the files
// on disk, the recorded closing message and the tally in context.outcome.copy with what is
// expected. The fixture fills the source and takes a snapshot of it, so a test can also show that
// the source came through unchanged. A run takes its destination from ui.destination; the
// fixture's own destination path serves setup and checks, so a test that moves it and then looks
// there changes both. The last suite makes no run and feeds hand-built tallies to the functions
// that word the closing message.
const std::vector<std::string> kRoms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"};

// Removes a source file when the copy stage starts, after the scan and the
// selection have seen it.
class RemovingUi : public varevor::RecordingUi {
public:
    fs::path removeWhenCopyStarts;
    bool ShowProgressFace(std::string_view caption) override {
        // The text must match the copy stage's caption exactly; otherwise nothing is removed and
        // all four files are copied. Should the caption come twice, the second fs::remove finds no
        // file and merely returns false.
        if (caption == "Copying files to destination") fs::remove(removeWhenCopyStarts);
        return RecordingUi::ShowProgressFace(caption);
    }
};

// Caps the size of any file this process writes, so that a copy fails part
// way through as on a full disk; the cap is lifted again at the end of scope.
class FileSizeCap {
public:
    // Limit and signal handler belong to the whole process, so other threads are affected too
    // while the object lives.
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored,
        // the write fails with EFBIG and the code under test gets an ordinary error.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
        // again, and the destructor has to restore the old value.
        const rlimit cap{bytes, previous_.rlim_max};
        // False when the limit was refused, for example because bytes lies above the hard limit.
        // The test asserts on it, since without the cap no copy would be cut short.
        active_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit, so that no write can meet the cap while the signal has its old
        // effect again.
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

class CopyStageTest : public RunTest {
protected:
    void SetUp() override {
        // GoogleTest calls just the most derived SetUp, so the base part has to be run by hand
        // before the source is filled.
        RunTest::SetUp();
        AddRoms(kRoms);
        // One large file, to move more than a single small chunk.
        WriteFile(source / "Delta (U).zip", DistinctContents("Delta (U).zip", 3 << 20));
        // Taken last, when the source is complete.
        sourceBefore = TakeSnapshot(source);
    }

    // Checks the single error message and the tally together: names in failed must occur in the
    // text, names in copied must not, and both counts must equal the list lengths. It reads the
    // fixture's ui and context, so a test with its own context cannot use it.
    void ExpectErrorNaming(const std::vector<std::string>& failed,
                           const std::vector<std::string>& copied) const {
        // Keeps messages[0] from being read when there is none. A failed ASSERT returns from this
        // helper only; the calling test goes on.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, "Error");
        for (const std::string& name : failed) {
            EXPECT_NE(ui.messages[0].second.find(name), std::string::npos)
                << name << " not named in: " << ui.messages[0].second;
        }
        for (const std::string& name : copied) {
            // This is a plain substring search, so a copied name must not be part of a failed name
            // or of the destination path that the message quotes.
            EXPECT_EQ(ui.messages[0].second.find(name), std::string::npos)
                << name << " named in: " << ui.messages[0].second;
        }
        EXPECT_EQ(context.outcome.copy.copied, static_cast<int>(copied.size()));
        EXPECT_EQ(context.outcome.copy.failures.size(), failed.size());
    }

    Snapshot sourceBefore;
    // Holds kRoms plus the Delta that SetUp writes, so both places must change together, as must
    // the literal 4 in the tests.
    const std::vector<std::string> allRoms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip",
                                              "Delta (U).zip"};
};

TEST_F(CopyStageTest, CopiesAreExactAndLeaveNothingElse) {
    varevor::PerformCopy(context);
    // The snapshots are compared whole, so a leftover extra file fails here just as a missing or
    // wrong copy does.
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, ExistingFileOfTheSameNameIsReplaced) {
    WriteFile(destination / "Bravo (U).zip", "an older copy");
    varevor::PerformCopy(context);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    // A replaced file counts as an ordinary copy, so the total is still 4.
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, MissingDestinationFailsEveryCopy) {
    destination = folder.path() / "no such directory";
    ui.destination = destination.string();

    varevor::PerformCopy(context);

    ExpectErrorNaming(allRoms, {});
    // The run must report the missing directory, not create it.
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, DirectoryWithAWinnersNameInTheDestination) {
    // The directory blocks one copy. Bravo comes second in sorted order, so Charlie and Delta
    // after it show that a failure does not end the stage.
    fs::create_directories(destination / "Bravo (U).zip");

    varevor::PerformCopy(context);

    ExpectErrorNaming({"Bravo (U).zip"}, {"Alpha (U).zip", "Charlie (U).zip", "Delta (U).zip"});
    Snapshot expected = ExpectedCopies({"Alpha (U).zip", "Charlie (U).zip", "Delta (U).zip"});
    expected["Bravo (U).zip"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, CopyCutShortLeavesNoPartialFile) {
    // Delta is 3 MiB; every write beyond 1 MiB fails. The file of that name
    // already in the destination stays as it was until a copy is complete.
    WriteFile(destination / "Delta (U).zip", "an earlier copy");
    {
        // The cap is 1048576 bytes against Delta's 3145728, so that copy fails after about a third
        // while the smaller files fit. The inner block lifts the cap before the checks, so nothing
        // they or the test report write can run into it.
        FileSizeCap cap(1 << 20);
        ASSERT_TRUE(cap.active());
        varevor::PerformCopy(context);
    }

    ExpectErrorNaming({"Delta (U).zip"}, {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    Snapshot expected = ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    // Old contents that survive rule out writing straight into the final name, and a partial file
    // left under another name would show up in the snapshot.
    expected["Delta (U).zip"] = "an earlier copy";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, SourceFileRemovedBeforeTheCopy) {
    // A different user interface object needs its own context, and its source and destination have
    // to be filled in by hand.
    RemovingUi removing;
    removing.source = source.string();
    removing.destination = destination.string();
    removing.removeWhenCopyStarts = source / "Charlie (U).zip";
    varevor::RunContext removingContext{removing, data, false, {}, nullptr};

    varevor::PerformCopy(removingContext);

    ASSERT_EQ(removing.messages.size(), 1u);
    EXPECT_EQ(removing.messages[0].first, "Error");
    EXPECT_NE(removing.messages[0].second.find("Charlie (U).zip"), std::string::npos)
        << removing.messages[0].second;
    EXPECT_EQ(removingContext.outcome.copy.copied, 3);
    EXPECT_EQ(TakeSnapshot(destination),
              ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip", "Delta (U).zip"}));
    Snapshot expectedSource = sourceBefore;
    // The source may differ from its first snapshot by the removed file alone.
    expectedSource.erase("Charlie (U).zip");
    EXPECT_EQ(TakeSnapshot(source), expectedSource);
}

TEST_F(CopyStageTest, EntriesThatAreNoRegularFileNeverReachTheCopy) {
    // A named pipe and a directory can carry a matching name; the scan skips
    // them, so the real files are copied and reading the pipe never blocks.
    ASSERT_EQ(::mkfifo((source / "Echo (U).zip").c_str(), 0644), 0);
    fs::create_directories(source / "Foxtrot (U).zip");
    // The snapshot from SetUp lacks the two new entries and would fail the comparison at the end.
    sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);

    // Offered to the copy all the same, the pipe is refused at once.
    const varevor::CopyStatus pipe = varevor::CopyFileInto(source.string(), destination.string(), "Echo (U).zip");
    // Opening a pipe for reading normally waits for a writer, and here there is none, so a copy
    // that opened it that way would hang the test.
    EXPECT_EQ(pipe.result, varevor::CopyResult::Failed);
    EXPECT_EQ(pipe.error, "not a regular file");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
}

// The numbers of every closing message of the copy stage, from real runs:
// a wrong count must not pass because the title and the names are right.
struct OutcomeCase {
    // Becomes the last part of the test name, so it may hold only letters, digits and underscores
    // and must be unique within the suite.
    const char* what;
    int games;                                   // winners "Game NN (U).zip"
    // A plain function pointer, so the lambdas cannot capture and get what they change as
    // arguments. The destination is a mutable reference because a case may move it.
    void (*arrange)(const fs::path& source, fs::path& destination, varevor::RecordingUi& ui);
    std::string (*expected)(const std::string& destination);  // title + ": " + text
};

// Pads to two digits, 2 to "Game 02 (U).zip" and 12 to "Game 12 (U).zip", so that up to 99 the
// sorted order is the number order. The case with 23 games relies on this when it expects games 0
// to 19 to be named.
std::string GameName(int game) {
    return "Game " + std::string(game < 10 ? "0" : "") + std::to_string(game) + " (U).zip";
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a case
// would appear as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

class CopyOutcome : public RunTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CopyOutcome, MessageCountsWhatHappened) {
    const OutcomeCase& c = GetParam();
    for (int game = 0; game < c.games; ++game) AddRoms({GameName(game)});
    // Comes after the ROMs exist and before the run, so a case can put obstacles in place or
    // redirect the run.
    c.arrange(source, destination, ui);

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.messages.size(), 1u);
    // The destination is read from ui after arrange, so the expected text names the place the case
    // chose.
    EXPECT_EQ(ui.messages[0].first + ": " + ui.messages[0].second, c.expected(ui.destination));
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, CopyOutcome,
    ::testing::Values(
        OutcomeCase{"OneOfFourFails", 4,
                    [](const fs::path&, fs::path& destination, varevor::RecordingUi&) {
                        fs::create_directories(destination / GameName(2));
                    },
                    [](const std::string& destination) {
                        return "Error: 3 of 4 files copied to " + destination +
                               "\nThis file could not be copied:\n  " + GameName(2) +
                               ": a directory of that name is in the destination: Is a directory\n";
                    }},
        OutcomeCase{"MoreFailuresThanNamed", 23,
                    [](const fs::path&, fs::path& destination, varevor::RecordingUi& ui) {
                        destination = destination / "missing";
                        ui.destination = destination.string();
                    },
                    [](const std::string& destination) {
                        std::string text = "Error: 0 of 23 files copied to " + destination +
                                           "\nThese files could not be copied:\n";
                        // Twenty failures are named, games 0 to 19, which leaves 23 - 20 = 3 for
                        // the closing line.
                        for (int game = 0; game < 20; ++game) {
                            text += "  " + GameName(game) +
                                    ": cannot write to the destination directory: No such file or directory\n";
                        }
                        return text + "  ... and 3 more\n";
                    }},
        OutcomeCase{"AllAlreadyInPlace", 3,
                    [](const fs::path& source, fs::path&, varevor::RecordingUi& ui) {
                        ui.destination = source.string();
                    },
                    [](const std::string& destination) {
                        return "Copy Complete: 0 files copied have been copied to " + destination +
                               "\n3 files were already in place and were left as they are\n";
                    }},
        // Events run after the files with index 0 and 5: a cancel there
        // leaves 6 files in place, which the message counts.
        OutcomeCase{"CancelWithFilesAlreadyInPlace", 8,
                    [](const fs::path& source, fs::path&, varevor::RecordingUi& ui) {
                        ui.destination = source.string();
                        // Event calls are counted over the whole run: 4 for status lines, 2 in the
                        // artwork pass (index 0 and 5), 3 for further status lines, then 10 and 11
                        // in the copy stage. Call 11 follows index 5, so files 0 to 5 are done.
                        // Another status line before the copy would shift this number.
                        ui.cancelAtEventCall = 11;
                    },
                    [](const std::string&) {
                        return std::string("Copy Cancelled: File copy cancelled - 6 of 8 files copied\n");
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

// Copying into the source directory itself, by any path, must leave every
// file as it is and say so.
struct SamePlaceCase {
    const char* what;
    std::string (*destinationFor)(const fs::path& source, const fs::path& root);
};

// Inherits the four ROMs of CopyStageTest, which is where the 4 in the checks comes from.
class SamePlace : public CopyStageTest, public ::testing::WithParamInterface<SamePlaceCase> {};

TEST_P(SamePlace, FilesStayIntactAndAreReportedInPlace) {
    ui.destination = GetParam().destinationFor(source, folder.path());
    // Relies on the fixture's source being the directory "source" directly below the root, as the
    // OtherSpelling case does too.
    const Snapshot rootBefore = TakeSnapshot(folder.path() / "source");

    varevor::PerformCopy(context);

    EXPECT_EQ(TakeSnapshot(source), rootBefore);
    EXPECT_EQ(context.outcome.copy.alreadyInPlace, 4);
    // A file in place must not be counted as copied as well.
    EXPECT_EQ(context.outcome.copy.copied, 0);
    EXPECT_TRUE(context.outcome.copy.failures.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Copy Complete");
    EXPECT_NE(ui.messages[0].second.find("already in place"), std::string::npos)
        << ui.messages[0].second;
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, SamePlace,
    ::testing::Values(
        SamePlaceCase{"SamePath", [](const fs::path& source, const fs::path&) { return source.string(); }},
        SamePlaceCase{"OtherSpelling",
                      [](const fs::path& source, const fs::path&) {
                          // The text differs from the source path but leads to the same directory,
                          // so comparing the two strings would not be enough to notice it.
                          return (source / ".." / "source" / ".").string();
                      }},
        SamePlaceCase{"ThroughSymlink",
                      [](const fs::path& source, const fs::path& root) {
                          // The link lies beside the source, not inside it, so it stays out of
                          // both snapshots.
                          fs::create_directory_symlink(source, root / "link");
                          return (root / "link").string();
                      }}),
    [](const auto& info) { return std::string(info.param.what); });

// Calls the copy of a single file directly, first with a directory in the way and then with a
// source file that does not exist. Both must come back as a Failed status.
TEST(CopyFileInto, RefusesWithoutTouchingEitherSide) {
    TempFolder folder;
    const fs::path from = folder.Make("from");
    const fs::path to = folder.Make("to");
    WriteFile(from / "game.zip", "rom");
    fs::create_directories(to / "game.zip");

    const varevor::CopyStatus status = varevor::CopyFileInto(from.string(), to.string(), "game.zip");
    EXPECT_EQ(status.result, varevor::CopyResult::Failed);
    EXPECT_FALSE(status.error.empty());
    EXPECT_EQ(TakeSnapshot(to), Snapshot({{"game.zip", "<dir>"}}));
    EXPECT_EQ(TakeSnapshot(from), Snapshot({{"game.zip", "rom"}}));

    const varevor::CopyStatus missing = varevor::CopyFileInto(from.string(), to.string(), "other.zip");
    EXPECT_EQ(missing.result, varevor::CopyResult::Failed);
    EXPECT_EQ(TakeSnapshot(to), Snapshot({{"game.zip", "<dir>"}}));
}

// The program's own closing texts put one file in the singular; the texts
// the copy stage has always shown ("files copied have been copied",
// "File copy cancelled") keep their words.
struct WordingCase {
    const char* what;
    varevor::CopyTally tally;
    // Chooses DescribeCancelledCopy over DescribeCompletedCopy; the latter also words runs with
    // failures, as OneFailedOfOne shows.
    bool cancelled;
    std::string text;
};

class ClosingWords : public ::testing::TestWithParam<WordingCase> {};

TEST_P(ClosingWords, OneFileIsSingular) {
    const WordingCase& c = GetParam();
    const varevor::CopyMessage message = c.cancelled ? varevor::DescribeCancelledCopy(c.tally)
                                                     : varevor::DescribeCompletedCopy(c.tally, "/d");
    // Only the text is compared here; CopyOutcome checks titles together with their texts.
    EXPECT_EQ(message.text, c.text);
}

// The trailing counts are positional: Tally(TransferMode::Copy, 3, 2, 0, 1) means 3 requested, 2
// copied, 0 in place and 1 skipped. Nothing checks that they add up, so a case has to be
// consistent by itself.
varevor::CopyTally Tally(varevor::TransferMode mode, int requested, int copied, int inPlace = 0,
                         int skipped = 0, int inFull = 0, std::vector<std::string> failures = {}) {
    varevor::CopyTally tally;
    tally.ran = true;
    tally.mode = mode;
    tally.requested = requested;
    tally.copied = copied;
    tally.alreadyInPlace = inPlace;
    tally.skipped = skipped;
    // A share of copied, not an addition to it: OneCloneCopiedInFull has 2 requested and 2 copied,
    // 1 of those in full.
    tally.copiedInFull = inFull;
    tally.failures = std::move(failures);
    return tally;
}

using varevor::TransferMode;

// The lambda at the end names each test after its case, for example
// CopyStage/ClosingWords.OneFileIsSingular/OneInPlace.
INSTANTIATE_TEST_SUITE_P(
    CopyStage, ClosingWords,
    ::testing::Values(
        WordingCase{"OneInPlace", Tally(TransferMode::Copy, 1, 0, 1), false,
                    "0 files copied have been copied to /d\n"
                    "1 file was already in place and was left as it is\n"},
        WordingCase{"OneSkipped", Tally(TransferMode::Copy, 3, 2, 0, 1), false,
                    "2 files copied have been copied to /d\n"
                    "1 file was already identical in the destination and was skipped\n"},
        WordingCase{"TwoSkipped", Tally(TransferMode::Copy, 2, 0, 0, 2), false,
                    "0 files copied have been copied to /d\n"
                    "2 files were already identical in the destination and were skipped\n"},
        WordingCase{"OneLinked", Tally(TransferMode::HardLink, 1, 1), false,
                    "1 file linked to /d (hard links)\n"},
        WordingCase{"OneCloneCopiedInFull", Tally(TransferMode::Reflink, 2, 2, 0, 0, 1), false,
                    "2 files cloned to /d\nThe destination's file system cannot make clones: 1 of "
                    "these files was copied in full instead\n"},
        WordingCase{"OneFailedOfOne", Tally(TransferMode::Copy, 1, 0, 0, 0, 0, {"a.zip: gone"}), false,
                    "0 of 1 file copied to /d\nThis file could not be copied:\n  a.zip: gone\n"},
        WordingCase{"LinkingOfOneCancelled", Tally(TransferMode::SymbolicLink, 1, 1), true,
                    "File linking cancelled - 1 of 1 file linked\n"},
        WordingCase{"CopyOfOneCancelledKeepsItsWords", Tally(TransferMode::Copy, 1, 1), true,
                    "File copy cancelled - 1 of 1 files copied\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace varevor_test

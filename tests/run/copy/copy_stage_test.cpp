// SPDX-License-Identifier: GPL-3.0-or-later
// The copy stage of a sorting run: copies that fail, copies onto the source
// itself, and what is left behind in the destination.

#include "run/copy/copy_stage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/copy/copy_stage.h"
#include "run/copy/file_copy.h"
#include "run/run_driver.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// The three small files. CopyStageTest adds Delta as a fourth, so tests on that fixture expect
// totals of four.
const std::vector<std::string> kRoms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"};

// Removes a source file when the copy stage starts, after the scan and the
// selection have seen it.
class RemovingUi : public varevor::RecordingUi {
public:
    // Has to be set before PerformCopy runs, because the path is read at the moment the copy
    // caption appears.
    fs::path removeWhenCopyStarts;
    // The caption is the hook. Its text must match the stage's wording exactly, otherwise nothing
    // is removed and the test that uses this class sees four copies instead of three. The base
    // class still gets the call, so recording goes on as usual.
    bool ShowProgressFace(std::string_view caption) override {
        if (caption == "Copying files to destination") fs::remove(removeWhenCopyStarts);
        return RecordingUi::ShowProgressFace(caption);
    }
};

// Fixture with four files in the source and a snapshot of it, against which the tests check that
// the stage does not alter what it reads.
class CopyStageTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        AddRoms(kRoms);
        // One large file, to move more than a single small chunk.
        WriteFile(source / "Delta (U).zip", DistinctContents("Delta (U).zip", 3 << 20));
        // Taken after the last file is written. A test that adds more entries to the source has to
        // take it again, or its final comparison fails.
        sourceBefore = TakeSnapshot(source);
    }

    // Checks one error message against the full split of the run: each failed name must occur in
    // the text, no copied name may, and both counts in the outcome must agree with the lists. A
    // fatal assertion here ends this helper but not the calling test.
    void ExpectErrorNaming(const std::vector<std::string>& failed,
                           const std::vector<std::string>& copied) const {
        // Fatal because the lines below index messages[0], which does not exist when the stage has
        // shown nothing.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, "Error");
        for (const std::string& name : failed) {
            EXPECT_NE(ui.messages[0].second.find(name), std::string::npos)
                << name << " not named in: " << ui.messages[0].second;
        }
        for (const std::string& name : copied) {
            EXPECT_EQ(ui.messages[0].second.find(name), std::string::npos)
                << name << " named in: " << ui.messages[0].second;
        }
        EXPECT_EQ(context.outcome.copy.copied, static_cast<int>(copied.size()));
        EXPECT_EQ(context.outcome.copy.failures.size(), failed.size());
    }

    Snapshot sourceBefore;
    // The names in kRoms plus Delta, that is, what a run without failures puts in the destination.
    const std::vector<std::string> allRoms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip",
                                              "Delta (U).zip"};
};

TEST_F(CopyStageTest, CopiesAreExactAndLeaveNothingElse) {
    varevor::PerformCopy(context);
    // Comparing whole snapshots also catches extra entries, such as a temporary file left beside
    // the copies.
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, ExistingFileOfTheSameNameIsReplaced) {
    WriteFile(destination / "Bravo (U).zip", "an older copy");
    varevor::PerformCopy(context);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, MissingDestinationFailsEveryCopy) {
    // The fixture's path and the string in the context are separate values, so both are changed:
    // the stage reads the string and the checks below use the path.
    destination = folder.path() / "no such directory";
    context.destination = destination.string();

    varevor::PerformCopy(context);

    ExpectErrorNaming(allRoms, {});
    // A missing destination is reported, not created on the way.
    EXPECT_FALSE(fs::exists(destination));
    // The progress display has to be closed on the failure path too, not just after a good run.
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, DirectoryWithAWinnersNameInTheDestination) {
    // A file cannot replace a directory, so this one copy fails while the three others must still
    // go through.
    fs::create_directories(destination / "Bravo (U).zip");

    varevor::PerformCopy(context);

    ExpectErrorNaming({"Bravo (U).zip"}, {"Alpha (U).zip", "Charlie (U).zip", "Delta (U).zip"});
    Snapshot expected = ExpectedCopies({"Alpha (U).zip", "Charlie (U).zip", "Delta (U).zip"});
    // TakeSnapshot records a directory as "<dir>", so this entry shows that the obstacle is still
    // there and is still a directory.
    expected["Bravo (U).zip"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    // The progress line counts the bytes of the three copies, not of the failure.
    std::uint64_t copied = 0;
    // Each successful copy adds one entry to copiedBytes. The test compares the number of entries
    // and their sum, so it does not depend on the order in which the files were copied.
    for (const std::uint64_t bytes : ui.copiedBytes) copied += bytes;
    EXPECT_EQ(ui.copiedBytes.size(), 3u);
    EXPECT_EQ(copied, fs::file_size(source / "Alpha (U).zip") +
                          fs::file_size(source / "Charlie (U).zip") +
                          fs::file_size(source / "Delta (U).zip"));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, CopyCutShortLeavesNoPartialFile) {
    // Delta is 3 MiB; every write beyond 1 MiB fails. The file of that name
    // already in the destination stays as it was until a copy is complete.
    WriteFile(destination / "Delta (U).zip", "an earlier copy");
    {
        // The inner block limits the cap's lifetime to the copy itself. The cap is 1,048,576 bytes
        // and Delta has 3,145,728, so its copy breaks off after some data has been written, while
        // the small files fit.
        FileSizeCap cap(1 << 20);
        // Without an active cap Delta would be copied in full and the test would not exercise a
        // broken copy at all.
        ASSERT_TRUE(cap.active());
        varevor::PerformCopy(context);
    }

    ExpectErrorNaming({"Delta (U).zip"}, {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    Snapshot expected = ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    // The earlier contents can survive only if the new data does not go straight into the final
    // name. Equality of the whole snapshot also rules out a leftover part under another name.
    expected["Delta (U).zip"] = "an earlier copy";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, SourceFileRemovedBeforeTheCopy) {
    RemovingUi removing;
    removing.removeWhenCopyStarts = source / "Charlie (U).zip";
    // The fixture's context reports to ui, so a second context is built around the removing UI,
    // and its paths, data directory and settings are filled in by hand before the run.
    varevor::RunContext removingContext{removing, context};
    removingContext.source = source.string();
    removingContext.destination = destination.string();
    removingContext.dataDirectory = data;
    removingContext.settings = context.settings;

    varevor::PerformCopy(removingContext);

    ASSERT_EQ(removing.messages.size(), 1u);
    EXPECT_EQ(removing.messages[0].first, "Error");
    EXPECT_NE(removing.messages[0].second.find("Charlie (U).zip"), std::string::npos)
        << removing.messages[0].second;
    // One vanished file costs one copy: Alpha, Bravo and Delta arrive although Charlie fails
    // between them and the last.
    EXPECT_EQ(removingContext.outcome.copy.copied, 3);
    EXPECT_EQ(TakeSnapshot(destination),
              ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip", "Delta (U).zip"}));
    // Charlie is missing because the test removed it. Everything else in the source must be as it
    // was.
    Snapshot expectedSource = sourceBefore;
    expectedSource.erase("Charlie (U).zip");
    EXPECT_EQ(TakeSnapshot(source), expectedSource);
}

TEST_F(CopyStageTest, EntriesThatAreNoRegularFileNeverReachTheCopy) {
    // A named pipe and a directory can carry a matching name; the scan skips
    // them, so the real files are copied and reading the pipe never blocks.
    ASSERT_EQ(::mkfifo((source / "Echo (U).zip").c_str(), 0644), 0);
    fs::create_directories(source / "Foxtrot (U).zip");
    // Taken again because the pipe and the directory are now part of the source and must also be
    // left alone.
    sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);

    // Offered to the copy all the same, the pipe is refused at once.
    const varevor::CopyStatus pipe =
        varevor::CopyFileInto(source.string(), destination.string(), "Echo (U).zip");
    // Opening a pipe for reading normally waits for a writer, and there is none here. The copy
    // therefore has to find out the file type without such a wait, or the test would hang.
    EXPECT_EQ(pipe.result, varevor::CopyResult::Failed);
    EXPECT_EQ(pipe.error, "not a regular file");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
}

// The numbers of every closing message of the copy stage, from real runs:
// a wrong count must not pass because the title and the names are right.
struct OutcomeCase {
    // Becomes part of the test's name, so it must be unique in its suite and consist of letters
    // and digits, without spaces.
    const char* what;
    int games;  // winners "Game NN (U).zip"
    // Runs after the games are written and before the copy. The destination is passed by reference
    // so that a case can point it somewhere else.
    void (*arrange)(const fs::path& source, fs::path& destination, varevor::RecordingUi& ui);
    // Gets the destination as it stands after arrange, because the temporary path is not known
    // when the table is written.
    std::string (*expected)(const std::string& destination);  // title + ": " + text
};

// Pads to two digits, so GameName(2) is "Game 02 (U).zip". For numbers up to 99 the order by name
// is then the order by number, which the cases that depend on position in the run need.
std::string GameName(int game) {
    return "Game " + std::string(game < 10 ? "0" : "") + std::to_string(game) + " (U).zip";
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of OutcomeCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

// Built on RunTest and not on CopyStageTest, so the source holds just the numbered games and the
// counts in the messages follow from the case alone. WithParamInterface adds the parameter to a
// fixture that already is a test class.
class CopyOutcome : public RunTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CopyOutcome, MessageCountsWhatHappened) {
    const OutcomeCase& c = GetParam();
    for (int game = 0; game < c.games; ++game) AddRoms({GameName(game)});
    c.arrange(source, destination, ui);
    // Must follow arrange, which may have replaced the destination. Set earlier, the context would
    // keep the old path and the cases that redirect the copy would test nothing.
    context.destination = destination.string();

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first + ": " + ui.messages[0].second, c.expected(context.destination));
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, CopyOutcome,
    ::testing::Values(
        OutcomeCase{"OneOfFourFails", 4,
                    [](const fs::path&, fs::path& destination, varevor::RecordingUi&) {
                        // The third of four games meets a directory of its own name, which gives 3
                        // of 4 copied and one named failure with its reason.
                        fs::create_directories(destination / GameName(2));
                    },
                    [](const std::string& destination) {
                        return "Error: 3 of 4 files copied to " + destination +
                               "\nThis file could not be copied:\n  " + GameName(2) +
                               ": a directory of that name is in the destination: Is a directory\n";
                    }},
        OutcomeCase{
            "MoreFailuresThanNamed", 23,
            [](const fs::path&, fs::path& destination, varevor::RecordingUi&) {
                // This subdirectory is not created, so all 23 copies fail for the same reason.
                destination = destination / "missing";
            },
            [](const std::string& destination) {
                std::string text = "Error: 0 of 23 files copied to " + destination +
                                   "\nThese files could not be copied:\n";
                // The message names the first 20 failures and sums up the rest: 23 - 20 = 3, hence
                // "... and 3 more".
                for (int game = 0; game < 20; ++game) {
                    text +=
                        "  " + GameName(game) +
                        ": cannot write to the destination directory: No such file or directory\n";
                }
                return text + "  ... and 3 more\n";
            }},
        OutcomeCase{"AllAlreadyInPlace", 3,
                    [](const fs::path& source, fs::path& destination, varevor::RecordingUi&) {
                        // With source and destination the same, every file is already in place, so
                        // the copied count is 0 and the three files appear in a line of their own.
                        destination = source;
                    },
                    [](const std::string& destination) {
                        return "Copy Complete: 0 files copied have been copied to " + destination +
                               "\n3 files were already in place and were left as they are\n";
                    }},
        // Events run after the files with index 0 and 5: a cancel there
        // leaves 6 files in place, which the message counts.
        OutcomeCase{"CancelWithFilesAlreadyInPlace", 8,
                    [](const fs::path& source, fs::path& destination, varevor::RecordingUi& ui) {
                        destination = source;
                        // The files with index 0 to 5 have been dealt with when the cancel takes
                        // effect, which makes six of the eight. None was really copied, yet the
                        // cancel message includes them in its count.
                        ui.cancelAtEventCall = 11;
                    },
                    [](const std::string&) {
                        return std::string(
                            "Copy Cancelled: File copy cancelled - 6 of 8 files copied\n");
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

// Copying into the source directory itself, by any path, must leave every
// file as it is and say so.
struct SamePlaceCase {
    const char* what;
    // Gets the source directory and the temporary root, and returns the string to use as
    // destination. It may create what it needs in the root, as the symlink case does.
    std::string (*destinationFor)(const fs::path& source, const fs::path& root);
};

class SamePlace : public CopyStageTest, public ::testing::WithParamInterface<SamePlaceCase> {};

TEST_P(SamePlace, FilesStayIntactAndAreReportedInPlace) {
    // Only the context is changed. The fixture's own destination plays no part in this test.
    context.destination = GetParam().destinationFor(source, folder.path());
    const Snapshot rootBefore = TakeSnapshot(folder.path() / "source");

    varevor::PerformCopy(context);

    EXPECT_EQ(TakeSnapshot(source), rootBefore);
    // All four files of the fixture count as in place. None may count as copied or failed, since
    // opening a file for writing over itself could empty it before it is read.
    EXPECT_EQ(context.outcome.copy.alreadyInPlace, 4);
    EXPECT_EQ(context.outcome.copy.copied, 0);
    EXPECT_TRUE(context.outcome.copy.failures.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Copy Complete");
    EXPECT_NE(ui.messages[0].second.find("already in place"), std::string::npos)
        << ui.messages[0].second;
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, SamePlace,
    ::testing::Values(SamePlaceCase{"SamePath", [](const fs::path& source,
                                                   const fs::path&) { return source.string(); }},
                      SamePlaceCase{"OtherSpelling",
                                    [](const fs::path& source, const fs::path&) {
                                        // Goes up and back down into the same directory, which
                                        // works only as long as the source directory is itself
                                        // called "source".
                                        return (source / ".." / "source" / ".").string();
                                    }},
                      SamePlaceCase{"ThroughSymlink",
                                    [](const fs::path& source, const fs::path& root) {
                                        // The link is made in the root, outside the source, so it
                                        // does not show up in the source snapshots. Comparing path
                                        // strings would not reveal that both paths lead to the
                                        // same directory.
                                        fs::create_directory_symlink(source, root / "link");
                                        return (root / "link").string();
                                    }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CopyFileInto, RefusesWithoutTouchingEitherSide) {
    TempFolder folder;
    const fs::path from = folder.Make("from");
    const fs::path to = folder.Make("to");
    WriteFile(from / "game.zip", "rom");
    // The directory blocks the final name, so this first call fails on the destination side. The
    // second call below fails on the source side, with a file that does not exist.
    fs::create_directories(to / "game.zip");

    const varevor::CopyStatus status =
        varevor::CopyFileInto(from.string(), to.string(), "game.zip");
    EXPECT_EQ(status.result, varevor::CopyResult::Failed);
    EXPECT_FALSE(status.error.empty());
    EXPECT_EQ(TakeSnapshot(to), Snapshot({{"game.zip", "<dir>"}}));
    EXPECT_EQ(TakeSnapshot(from), Snapshot({{"game.zip", "rom"}}));

    const varevor::CopyStatus missing =
        varevor::CopyFileInto(from.string(), to.string(), "other.zip");
    EXPECT_EQ(missing.result, varevor::CopyResult::Failed);
    // A missing source must not leave an empty "other.zip" behind.
    EXPECT_EQ(TakeSnapshot(to), Snapshot({{"game.zip", "<dir>"}}));
}

// The program's own closing texts put one file in the singular; the texts
// the copy stage has always shown ("files copied have been copied",
// "File copy cancelled") keep their words.
struct WordingCase {
    const char* what;
    varevor::CopyTally tally;
    // Selects the function under test: DescribeCancelledCopy when true, DescribeCompletedCopy when
    // false. Only the latter takes a destination.
    bool cancelled;
    std::string text;
};

// Needs no files and no run, because the closing texts are computed from a tally alone.
class ClosingWords : public ::testing::TestWithParam<WordingCase> {};

TEST_P(ClosingWords, OneFileIsSingular) {
    const WordingCase& c = GetParam();
    const varevor::CopyMessage message = c.cancelled
                                             ? varevor::DescribeCancelledCopy(c.tally)
                                             : varevor::DescribeCompletedCopy(c.tally, "/d");
    EXPECT_EQ(message.text, c.text);
}

// Fills in a tally directly, so that a case can state any mix of counts. Files copied in full are
// part of copied: with Reflink, 2 copied and 1 in full the text reports 2 - 1 = 1 file cloned and
// 1 file copied.
varevor::CopyTally Tally(varevor::TransferMode mode, int requested, int copied, int inPlace = 0,
                         int skipped = 0, int inFull = 0, std::vector<std::string> failures = {}) {
    varevor::CopyTally tally;
    tally.ran = true;
    tally.mode = mode;
    tally.requested = requested;
    tally.copied = copied;
    tally.alreadyInPlace = inPlace;
    tally.skipped = skipped;
    tally.copiedInFull = inFull;
    tally.failures = std::move(failures);
    return tally;
}

using varevor::TransferMode;

// In "x of y" texts the noun follows the requested count, as in "0 of 1 file". The cancelled plain
// copy is the exception and says "1 of 1 files", while cancelled linking uses the singular.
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
                    "1 file cloned to /d\n1 file copied (the file system cannot clone)\n"},
        WordingCase{"OneFailedOfOne", Tally(TransferMode::Copy, 1, 0, 0, 0, 0, {"a.zip: gone"}),
                    false,
                    "0 of 1 file copied to /d\nThis file could not be copied:\n  a.zip: gone\n"},
        WordingCase{"LinkingOfOneCancelled", Tally(TransferMode::SymbolicLink, 1, 1), true,
                    "File linking cancelled - 1 of 1 file linked\n"},
        WordingCase{"CopyOfOneCancelledKeepsItsWords", Tally(TransferMode::Copy, 1, 1), true,
                    "File copy cancelled - 1 of 1 files copied\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// The closing messages from the results of single files: what the head
// says must be what happened, also where clones had to be full copies.
TEST(CopyMessages, NameWhatWasActuallyDone) {
    using varevor::CopyResult;
    using varevor::TransferMode;
    // Under Reflink the title depends on the results. One clone among the files is enough for
    // "Clone Complete", with full copies on a separate line. If every transferred file was a full
    // copy, the title becomes "Copy Complete" and the note on cloning moves into the head.
    const struct {
        const char* what;
        TransferMode mode;
        std::vector<CopyResult> results;  // one per file; a failure is named "bad.zip"
        bool cancelled;
        std::string expected;  // title + ": " + text
    } cases[] = {
        {"copies",
         TransferMode::Copy,
         {CopyResult::Copied, CopyResult::Copied},
         false,
         "Copy Complete: 2 files copied have been copied to D\n"},
        {"copies, one failed",
         TransferMode::Copy,
         {CopyResult::Copied, CopyResult::Failed},
         false,
         "Error: 1 of 2 files copied to D\nThis file could not be copied:\n  bad.zip: why\n"},
        {"clones",
         TransferMode::Reflink,
         {CopyResult::Cloned, CopyResult::Cloned},
         false,
         "Clone Complete: 2 files cloned to D\n"},
        {"no clone possible",
         TransferMode::Reflink,
         {CopyResult::Copied, CopyResult::Copied, CopyResult::Copied},
         false,
         "Copy Complete: 3 files copied (the file system cannot clone) to D\n"},
        {"no clone possible, one skipped",
         TransferMode::Reflink,
         {CopyResult::Copied, CopyResult::Skipped},
         false,
         "Copy Complete: 1 file copied (the file system cannot clone) to D\n"
         "1 file was already identical in the destination and was skipped\n"},
        {"no clone possible, one failed",
         TransferMode::Reflink,
         {CopyResult::Copied, CopyResult::Failed},
         false,
         "Error: 1 of 2 files copied (the file system cannot clone) to D\n"
         "This file could not be copied:\n  bad.zip: why\n"},
        {"some clones, some copies",
         TransferMode::Reflink,
         {CopyResult::Cloned, CopyResult::Copied, CopyResult::Cloned},
         false,
         "Clone Complete: 2 files cloned to D\n1 file copied (the file system cannot clone)\n"},
        {"no clone possible, cancelled",
         TransferMode::Reflink,
         {CopyResult::Copied},
         true,
         "Copy Cancelled: File copy cancelled - 1 of 3 files copied\n"},
        {"clones, cancelled",
         TransferMode::Reflink,
         {CopyResult::Cloned},
         true,
         "Clone Cancelled: File cloning cancelled - 1 of 3 files cloned\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        varevor::CopyTally tally;
        tally.mode = c.mode;
        // A cancelled case lists one result but requests three files, as if the run had stopped
        // after the first, which gives "1 of 3". In the other cases each requested file has a
        // result.
        tally.requested = c.cancelled ? 3 : static_cast<int>(c.results.size());
        for (const CopyResult result : c.results) {
            const bool failed = result == CopyResult::Failed;
            // The tally is built through AddToTally, one file at a time, so this test covers the
            // counting as well as the wording. The failure text "bad.zip: why" is joined from the
            // name and the error given here.
            varevor::AddToTally(tally, failed ? "bad.zip" : "good.zip",
                                varevor::CopyStatus{result, failed ? "why" : ""});
        }
        const varevor::CopyMessage message = c.cancelled
                                                 ? varevor::DescribeCancelledCopy(tally)
                                                 : varevor::DescribeCompletedCopy(tally, "D");
        EXPECT_EQ(message.title + ": " + message.text, c.expected);
    }
}

// Follows symbolic links. A path that cannot be read gives inode number 0 and no test failure, so
// callers have to notice a missing file by other checks.
struct stat StatusOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) info.st_ino = 0;
    return info;
}

// Compares to the nanosecond, so a copy that keeps only whole seconds does not pass.
bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A time long past, with nanoseconds, that no file gets by being written.
void SetModificationTime(const fs::path& path, long seconds) {
    // The two entries are the access time and the modification time, in that order. The nonzero
    // nanoseconds make a time cut to seconds visible.
    const struct timespec times[2] = {{seconds, 123456789}, {seconds, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A copy (or a clone that has to be a full copy) keeps the source's
// modification time, as cp -p does, and its holes: a sparse file must not
// grow into blocks of zeros.
TEST(CopyFileInto, CopyKeepsTheModificationTimeAndTheHoles) {
    TempFolder folder;
    const fs::path from = folder.Make("from");
    // 16 MiB, or 16,777,216 bytes. In middle.iso 4096 bytes of data stand before and after the
    // gap, so its size is 16,781,312. In tail.iso data stands only at the start and the size is
    // exactly the value of hole.
    const off_t hole = 16 << 20;
    const std::string data = DistinctContents("data", 4096);
    {
        // Data, a hole, data; and data followed by a hole up to the end.
        const int middle = ::open((from / "middle.iso").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const int tail = ::open((from / "tail.iso").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(middle, 0);
        ASSERT_GE(tail, 0);
        ASSERT_EQ(::pwrite(middle, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
        ASSERT_EQ(::pwrite(middle, data.data(), data.size(), hole),
                  static_cast<ssize_t>(data.size()));
        ASSERT_EQ(::pwrite(tail, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
        // Extends the file without writing. No data follows the gap, so a copier that merely skips
        // holes would end up with a 4096-byte file unless it also sets the final size.
        ASSERT_EQ(::ftruncate(tail, hole), 0);
        ::close(middle);
        ::close(tail);
    }
    // st_blocks counts units of 512 bytes. If the file takes up 32,768 of them or more, the file
    // system has filled the gap with real blocks and there is no hole to keep.
    if (StatusOf(from / "middle.iso").st_blocks * 512 >= hole) {
        GTEST_SKIP() << "the file system of " << from << " does not keep holes";
    }
    // Done after all writing, since each write would set a new modification time.
    for (const char* name : {"middle.iso", "tail.iso"})
        SetModificationTime(from / name, 1000000000);

    for (const varevor::TransferMode mode :
         {varevor::TransferMode::Copy, varevor::TransferMode::Reflink}) {
        SCOPED_TRACE(varevor::TransferModeName(mode));
        // Each mode gets its own directory, so the second one starts with no files to replace.
        const fs::path to = folder.Make(std::string("to-") + varevor::TransferModeName(mode));
        for (const char* name : {"middle.iso", "tail.iso"}) {
            SCOPED_TRACE(name);
            const varevor::CopyStatus status =
                varevor::CopyFileInto(from.string(), to.string(), name, {mode});
            // Accepts Cloned as well as Copied, because the result of Reflink depends on what the
            // file system can do. The checks below hold for both.
            ASSERT_NE(status.result, varevor::CopyResult::Failed) << status.error;
            // Size, time and blocks are compared through these two. The copy may use 64 blocks, or
            // 32 KiB, more than the source, far less than the roughly 32,768 blocks a filled hole
            // would add.
            const struct stat source = StatusOf(from / name);
            const struct stat copy = StatusOf(to / name);
            EXPECT_EQ(copy.st_size, source.st_size);
            // EXPECT_TRUE on the comparison keeps 16 MiB of contents out of the output when it
            // fails.
            EXPECT_TRUE(ReadFile(to / name) == ReadFile(from / name));
            EXPECT_TRUE(SameTime(copy.st_mtim, source.st_mtim))
                << copy.st_mtim.tv_sec << "." << copy.st_mtim.tv_nsec;
            // The holes stay holes: a few blocks of data, not 16 MiB.
            EXPECT_LE(copy.st_blocks, source.st_blocks + 64)
                << "source blocks " << source.st_blocks;
        }
        EXPECT_EQ(EntryNames(to), std::set<std::string>({"middle.iso", "tail.iso"}));
    }
}

// What a skip of identical files decides for a destination file of the same
// name: the quick check trusts size and modification time and reads the
// bytes only where the times differ; the content check always reads them.
TEST(CopyFileInto, SkipTrustsSizeAndTimeUnlessAskedToCompareContents) {
    using varevor::CopyResult;
    using varevor::IdenticalCheck;
    const struct {
        const char* what;
        IdenticalCheck check;
        bool sameTime;
        // When false, one bit in the middle of the destination file is flipped. The length stays
        // the same, so size alone cannot reveal the change.
        bool sameBytes;
        // When false, "more" is appended to the destination file, which makes it 300,004 bytes
        // against 300,000 in the source.
        bool sameSize;
        CopyResult result;
    } cases[] = {
        {"quick, same size and time", IdenticalCheck::Quick, true, false, true,
         CopyResult::Skipped},
        {"quick, other time, same bytes", IdenticalCheck::Quick, false, true, true,
         CopyResult::Skipped},
        {"quick, other time and bytes", IdenticalCheck::Quick, false, false, true,
         CopyResult::Copied},
        {"quick, same time, other size", IdenticalCheck::Quick, true, false, false,
         CopyResult::Copied},
        {"content, same time, other bytes", IdenticalCheck::Content, true, false, true,
         CopyResult::Copied},
        {"content, same time and bytes", IdenticalCheck::Content, true, true, true,
         CopyResult::Skipped},
        {"content, other time, same bytes", IdenticalCheck::Content, false, true, true,
         CopyResult::Skipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path from = folder.Make("from");
        const fs::path to = folder.Make("to");
        const std::string contents = DistinctContents("game.zip", 300000);
        WriteFile(from / "game.zip", contents);
        std::string there = contents;
        // Byte 150,000 of 300,000 is changed, so a content check that reads only the beginning
        // would miss it.
        if (!c.sameBytes) there[there.size() / 2] ^= 1;
        if (!c.sameSize) there += "more";
        WriteFile(to / "game.zip", there);
        SetModificationTime(from / "game.zip", 1000000000);
        // Both times are set after the files are written, as writing would reset them. One second
        // of difference is enough to make the quick check read the bytes.
        SetModificationTime(to / "game.zip", c.sameTime ? 1000000000 : 1000000001);

        const varevor::CopyStatus status =
            varevor::CopyFileInto(from.string(), to.string(), "game.zip",
                                  {varevor::TransferMode::Copy, /*skipIdentical=*/true, c.check});

        EXPECT_EQ(status.result, c.result) << status.error;
        // A skip must leave the destination as it was, even in the first case, where its bytes
        // differ from the source. A copy must bring the source's contents.
        EXPECT_TRUE(ReadFile(to / "game.zip") ==
                    (c.result == CopyResult::Skipped ? there : contents));
        // The copy also takes over the time, so that a later quick check can recognise the file
        // without reading it.
        if (c.result == CopyResult::Copied) {
            EXPECT_TRUE(
                SameTime(StatusOf(to / "game.zip").st_mtim, StatusOf(from / "game.zip").st_mtim));
        }
        EXPECT_EQ(EntryNames(to), std::set<std::string>{"game.zip"});
    }
}

// A run of many files with the quick check looks for up-to-date files on a
// second thread as well: every file must still get exactly the outcome it
// gets on its own, whatever the mix, also when the files are asked for out
// of order, and on a first run where nothing is up to date yet.
TEST(FileCopierLookAhead, ManyFilesGetTheOutcomesTheyGetOneByOne) {
    using varevor::CopyResult;
    TempFolder folder;
    const fs::path from = folder.Make("from");
    const fs::path to = folder.Make("to");
    const varevor::TransferOptions quickSkip{varevor::TransferMode::Copy, true,
                                             varevor::IdenticalCheck::Quick};
    std::vector<std::string> names;
    for (int k = 0; k < 1200; ++k) {
        names.push_back("Game " + std::to_string(k) + " (U).zip");
        // Contents are 64 to 70 bytes long, which the shorter texts written over some files below
        // rely on.
        WriteFile(from / names.back(), DistinctContents(names.back(), 64 + k % 7));
    }
    {
        // The order of use is to construct the copier, announce the names with ExpectFiles, then
        // call Copy for each. The block ends this copier before the destination is altered for the
        // second run.
        varevor::FileCopier first(from.string(), to.string(), quickSkip);
        first.ExpectFiles(names);
        for (const std::string& name : names) {
            // Fatal, because the expectations below assume that the first run has filled the
            // destination completely.
            ASSERT_EQ(first.Copy(name).result, CopyResult::Copied) << name;
        }
    }

    // Every seventh file changed, every eleventh gone, every thirteenth the
    // source file itself; the rest up to date.
    std::vector<CopyResult> expected;
    // The order of the branches settles overlaps. File 77 is divisible by 11 and 7 and counts as
    // gone; file 91 is divisible by 13 and 7 and becomes a hard link, as does file 0.
    for (std::size_t k = 0; k < names.size(); ++k) {
        const fs::path there = to / names[k];
        if (k % 13 == 0) {
            // The old copy has to go first, since a hard link cannot be created over an existing
            // name. Afterwards both names lead to the same file, and writing one would write the
            // other.
            fs::remove(there);
            fs::create_hard_link(from / names[k], there);
            expected.push_back(CopyResult::AlreadyInPlace);
        } else if (k % 11 == 0) {
            fs::remove(there);
            expected.push_back(CopyResult::Copied);
        } else if (k % 7 == 0) {
            // Seven bytes against at least 64, so the size gives the change away whatever the
            // modification times are.
            WriteFile(there, "changed");
            expected.push_back(CopyResult::Copied);
        } else {
            // Relies on the first run having kept the source's modification time along with the
            // size.
            expected.push_back(CopyResult::Skipped);
        }
    }
    {
        varevor::FileCopier second(from.string(), to.string(), quickSkip);
        second.ExpectFiles(names);
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(second.Copy(names[k]).result, expected[k]) << names[k];
        }
    }
    for (const std::string& name : names) {
        EXPECT_TRUE(ReadFile(to / name) == ReadFile(from / name)) << name;
    }

    // Asked for out of order: the verdicts cannot be matched to the files,
    // and every file is looked at on its own.
    WriteFile(to / names[500], "changed again");
    // Declared after the temporary folder and therefore destroyed before it, so the copier is gone
    // when the directories are removed.
    varevor::FileCopier third(from.string(), to.string(), quickSkip);
    third.ExpectFiles(names);
    EXPECT_EQ(third.Copy(names[0]).result, CopyResult::AlreadyInPlace);
    // File 500 was up to date in the second run and has just been changed. Skipping ahead to it
    // must not produce the verdict of a neighbour, and going back to file 1 afterwards must still
    // work.
    EXPECT_EQ(third.Copy(names[500]).result, CopyResult::Copied);
    EXPECT_EQ(third.Copy(names[1]).result, CopyResult::Skipped);
    EXPECT_TRUE(ReadFile(to / names[500]) == ReadFile(from / names[500]));
    // Still 1200 entries after three runs, so no temporary file was left behind.
    EXPECT_EQ(EntryNames(to).size(), names.size());
}

}  // namespace
}  // namespace varevor_test

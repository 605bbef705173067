// SPDX-License-Identifier: GPL-3.0-or-later
// The copy-all command: every regular file at the top of the source
// directory, unscored, and a closing message that tells the truth.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "run/copy_all.h"
#include "tests/run/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// SetUp fills the source with five regular files at its top, a directory tree and a FIFO, then
// records it all. Each test points the run at a source or destination through ui, calls
// PerformNewCopy, and compares snapshots, messages and counts. The totals written out in the
// tests, such as 5 copied or 4 after one failure, rest on this set of files, so adding one here
// means changing them too.
class CopyAllTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // Names no extension slot would take: copy-all does not scan.
        AddRoms({"Game (U).zip", "notes.txt", "NOEXTENSION", ".hidden"});
        WriteFile(source / "big.bin", DistinctContents("big.bin", 2 << 20));
        fs::create_directories(source / "sub" / "deeper");
        WriteFile(source / "sub" / "inner.zip", "inside a subdirectory");
        // Named like a game but not a regular file. Opening a FIFO for reading normally blocks
        // until a writer appears, so a copy that took it for a file could hang.
        ASSERT_EQ(::mkfifo((source / "pipe.zip").c_str(), 0644), 0);
        // Taken last, so that it holds every entry made above.
        sourceBefore = TakeSnapshot(source);
    }

    Snapshot sourceBefore;
    // Must name exactly the regular files SetUp puts at the top of the source; "sub" and
    // "pipe.zip" are left out on purpose.
    const std::vector<std::string> files = {"Game (U).zip", "notes.txt", "NOEXTENSION", ".hidden",
                                            "big.bin"};
};

TEST_F(CopyAllTest, CopiesOnlyTheRegularFilesAtTheTop) {
    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    // Whole snapshots are compared, so an extra entry such as "sub" or "pipe.zip" fails the test
    // as surely as a missing file.
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(files));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(5)}}));
    EXPECT_EQ(ui.progressOpened, 0);
    EXPECT_TRUE(ui.confirms.empty());
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    // No scoring run took place: no log, no report.
    EXPECT_TRUE(EntryNames(data).empty());
}

TEST_F(CopyAllTest, MissingSourceIsAnError) {
    ui.source = (folder.path() / "no such directory").string();

    EXPECT_EQ(varevor::PerformNewCopy(context), -1);

    EXPECT_EQ(ui.messages, Messages({{"ERROR", "Could not find valid file."}}));
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_FALSE(ui.waitCursor);
}

TEST_F(CopyAllTest, EmptySourceCopiesNothing) {
    // Unlike a missing source, an empty one is a success: the result is 0 and the message counts 0
    // files.
    ui.source = folder.Make("empty").string();

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(0)}}));
    EXPECT_TRUE(EntryNames(destination).empty());
}

TEST_F(CopyAllTest, FailedCopiesAreNamedAndNotCounted) {
    // A directory already holds the name, so this one file fails and the other 5 - 1 = 4 must
    // still arrive.
    fs::create_directories(destination / "notes.txt");

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_NE(ui.messages[0].second.find("notes.txt"), std::string::npos) << ui.messages[0].second;
    EXPECT_EQ(ui.messages[0].second.find("Game (U).zip"), std::string::npos) << ui.messages[0].second;
    EXPECT_EQ(context.outcome.copy.copied, 4);
    Snapshot expected = ExpectedCopies({"Game (U).zip", "NOEXTENSION", ".hidden", "big.bin"});
    expected["notes.txt"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyAllTest, MissingDestinationFailsEveryFile) {
    // A missing destination still returns 0, unlike a missing source; the failures show only in
    // the message and the count, and the directory is not created.
    ui.destination = (folder.path() / "no such directory").string();

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    for (const std::string& name : files) {
        EXPECT_NE(ui.messages[0].second.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(context.outcome.copy.copied, 0);
    EXPECT_FALSE(fs::exists(ui.destination));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyAllTest, IntoTheSourceItselfLeavesEveryFileIntact) {
    // The link gives the source a second path, so comparing path strings alone would not show that
    // both are one directory.
    fs::create_directory_symlink(source, folder.path() / "link");
    for (const fs::path& into : {source, folder.path() / "link"}) {
        SCOPED_TRACE(into.string());
        // Both passes share one ui; without this the second would find two messages.
        ui.messages.clear();
        ui.destination = into.string();

        EXPECT_EQ(varevor::PerformNewCopy(context), 0);

        EXPECT_EQ(TakeSnapshot(source), sourceBefore);
        // 5 in the second pass too, not 10: counts must not carry over from the run before.
        EXPECT_EQ(context.outcome.copy.alreadyInPlace, 5);
        EXPECT_EQ(context.outcome.copy.copied, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, "Copy Complete");
        EXPECT_NE(ui.messages[0].second.find("already in place"), std::string::npos);
    }
}

// A stop asked for between files (Ctrl-C at the command line) ends the copy
// after the file in progress: the message counts what is in place, and only
// whole files are there.
TEST_F(CopyAllTest, StopEndsBetweenFilesWithTheTrueCount) {
    ui.stopAtQuestion = 2;

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    EXPECT_TRUE(context.outcome.cancelled);
    EXPECT_EQ(ui.messages, Messages({{"Copy Cancelled", "File copy cancelled - 2 of 5 files copied\n"}}));
    const Snapshot copied = TakeSnapshot(destination);
    EXPECT_EQ(copied.size(), 2u);
    // Which two files were copied is left open; each is checked against the source file of its own
    // name.
    for (const auto& [name, contents] : copied) EXPECT_EQ(contents, ReadFile(source / name)) << name;
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// Temporary files of copies whose process was killed are removed before a
// copy starts; those of a live process are not; and such a file in the
// source is never copied or counted.
TEST_F(CopyAllTest, LeftoversOfKilledCopiesAreRemovedAndNeverCounted) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    // Reaping the child frees its process ID; until then it would remain as a zombie and the ID
    // would still exist.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string deadName = ".varevor-copy-" + std::to_string(gone) + "-0";
    // The parent process stands in for another copy that is still running.
    const std::string liveName = ".varevor-copy-" + std::to_string(::getppid()) + "-3";
    WriteFile(destination / deadName, "partial");
    WriteFile(destination / liveName, "being written");
    // Shares the prefix but has no process ID after it, so the sweep must leave it alone.
    WriteFile(destination / ".varevor-copy-notes", "no temporary name");
    WriteFile(source / (".varevor-copy-" + std::to_string(gone) + "-7"), "partial");
    // Taken again because sourceBefore lacks the leftover just added; the comparison at the end
    // shows that it stays in the source.
    const Snapshot sourceNow = TakeSnapshot(source);

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    // deadName is absent here, so this comparison also proves its removal.
    Snapshot expected = ExpectedCopies(files);
    expected[liveName] = "being written";
    expected[".varevor-copy-notes"] = "no temporary name";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(5)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceNow);
}

}  // namespace
}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
// The copy-all command: every regular file at the top of the source
// directory, unscored, and a closing message that tells the truth.

#include "run/copy/copy_all.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "run/leftover_copies.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// Every test starts from the same source: five regular files, a subdirectory with a file in it,
// and a FIFO. The last two are there to be passed over.
class CopyAllTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // Names no extension slot would take: copy-all does not scan.
        AddRoms({"Game (U).zip", "notes.txt", "NOEXTENSION", ".hidden"});
        // `2 << 20` is 2097152 bytes, or 2 MiB.
        WriteFile(source / "big.bin", DistinctContents("big.bin", 2 << 20));
        fs::create_directories(source / "sub" / "deeper");
        WriteFile(source / "sub" / "inner.zip", "inside a subdirectory");
        // The FIFO has an ordinary archive name, so only its file type tells it apart. Opening a
        // FIFO for reading normally blocks until a writer comes, so a copy that tried to read it
        // could hang here.
        ASSERT_EQ(::mkfifo((source / "pipe.zip").c_str(), 0644), 0);
        // Taken last, so that it covers everything made above. A test that adds to the source
        // afterwards needs a snapshot of its own.
        sourceBefore = TakeSnapshot(source);
    }

    Snapshot sourceBefore;
    // Must match the regular files made in SetUp. The tests also spell out numbers that follow
    // from these five names (5, 4 and "2 of 5"), so a new file here means changing those too.
    const std::vector<std::string> files = {"Game (U).zip", "notes.txt", "NOEXTENSION", ".hidden",
                                            "big.bin"};
};

TEST_F(CopyAllTest, CopiesOnlyTheRegularFilesAtTheTop) {
    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    // The whole directory is compared, so an extra entry, such as `sub` or `pipe.zip`, fails the
    // test just as a missing file does.
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(files));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(5)}}));
    EXPECT_EQ(ui.progressOpened, 0);
    EXPECT_TRUE(ui.confirms.empty());
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    // No scoring run took place: no log, no report.
    EXPECT_TRUE(EntryNames(data).empty());
}

// A source that cannot be found gives -1. Files that fail one by one do not: those runs return 0
// and report through the message and the counts.
TEST_F(CopyAllTest, MissingSourceIsAnError) {
    context.source = (folder.path() / "no such directory").string();

    EXPECT_EQ(varevor::PerformNewCopy(context), -1);

    EXPECT_EQ(ui.messages, Messages({{"ERROR", "Could not find valid file."}}));
    EXPECT_TRUE(EntryNames(destination).empty());
    // The wait cursor has to be off after the early error return as well as after a finished copy.
    EXPECT_FALSE(ui.waitCursor);
}

// An empty directory, unlike a missing one, is a normal run that reports a count of zero.
TEST_F(CopyAllTest, EmptySourceCopiesNothing) {
    context.source = folder.Make("empty").string();

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(0)}}));
    EXPECT_TRUE(EntryNames(destination).empty());
}

TEST_F(CopyAllTest, FailedCopiesAreNamedAndNotCounted) {
    // A directory under the file's name blocks that one copy, because a regular file cannot take a
    // directory's place. Taking away write permission would not do this for root, who passes such
    // checks.
    fs::create_directories(destination / "notes.txt");

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_NE(ui.messages[0].second.find("notes.txt"), std::string::npos) << ui.messages[0].second;
    // One of the files that did copy stands for the rest: the error message must not list names
    // that succeeded.
    EXPECT_EQ(ui.messages[0].second.find("Game (U).zip"), std::string::npos)
        << ui.messages[0].second;
    // Five source files less the blocked `notes.txt`.
    EXPECT_EQ(context.outcome.copy.copied, 4);
    Snapshot expected = ExpectedCopies({"Game (U).zip", "NOEXTENSION", ".hidden", "big.bin"});
    // A snapshot shows a directory as "<dir>", so this checks that the blocking directory was
    // neither removed nor replaced by a file.
    expected["notes.txt"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyAllTest, MissingDestinationFailsEveryFile) {
    context.destination = (folder.path() / "no such directory").string();

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    // Five failures still give a single message, and the loop below finds each name in it.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    for (const std::string& name : files) {
        EXPECT_NE(ui.messages[0].second.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(context.outcome.copy.copied, 0);
    // The copy must not create the missing destination by itself.
    EXPECT_FALSE(fs::exists(context.destination));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// Opening a file for writing over itself would truncate it before it was read, so the copy has to
// notice that source and target are the same file. Through the link the two paths differ as text,
// so comparing path strings would miss it.
TEST_F(CopyAllTest, IntoTheSourceItselfLeavesEveryFileIntact) {
    // The link lies beside `source`, not in it, so the source snapshot still matches.
    fs::create_directory_symlink(source, folder.path() / "link");
    for (const fs::path& into : {source, folder.path() / "link"}) {
        SCOPED_TRACE(into.string());
        // Messages gather across both passes and are cleared here. The outcome is not, yet 5 files
        // in place are expected each time, not 10 at the second pass: every call has to start its
        // counts anew.
        ui.messages.clear();
        context.destination = into.string();

        EXPECT_EQ(varevor::PerformNewCopy(context), 0);

        EXPECT_EQ(TakeSnapshot(source), sourceBefore);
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
    // With this value the stop takes effect once two of the five files are in place.
    ui.stopAtQuestion = 2;

    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    EXPECT_TRUE(context.outcome.cancelled);
    EXPECT_EQ(ui.messages,
              Messages({{"Copy Cancelled", "File copy cancelled - 2 of 5 files copied\n"}}));
    const Snapshot copied = TakeSnapshot(destination);
    EXPECT_EQ(copied.size(), 2u);
    // Which two files were copied is left open, so each is compared with the source file of its
    // own name. A file cut short by the stop would differ here.
    for (const auto& [name, contents] : copied)
        EXPECT_EQ(contents, ReadFile(source / name)) << name;
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// A temporary name as the program spells them: boot id, PID namespace,
// process id and a random part.
std::string TemporaryName(const std::string& boot, const std::string& space, const std::string& pid,
                          const std::string& random) {
    // The process id is passed as text so that callers can also build malformed names. For
    // example, "b", "7", "012" and "ff" give ".varevor-copy-b-7-012-ff", with a leading zero that
    // no number would print.
    return ".varevor-copy-" + boot + "-" + space + "-" + pid + "-" + random;
}

// Before a copy starts, the entries that a killed run left behind in the
// destination are removed: only names of the program's own form whose maker
// is provably gone: files, links, and a killed folder copy's directory with
// everything in it, links in it removed and never followed. Everything else
// stays, and such an entry in the source is never copied or counted.
TEST_F(CopyAllTest, SweepRemovesOnlyLeftoversOfProvablyGoneRuns) {
    const varevor::TemporaryNameOwner self = varevor::ThisProcess();
    if (self.bootId.empty() || self.pidNamespace == 0)
        GTEST_SKIP() << "no boot id or PID namespace in /proc";
    // A child that exits at once supplies the id of a process that is gone. It must be reaped
    // first: until waitpid collects it, it stays a zombie, and kill(pid, 0) still succeeds for it.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string boot = self.bootId;
    const std::string space = std::to_string(self.pidNamespace);
    const std::string dead = std::to_string(gone);
    // Only the first character changes, to another hex digit ("3f..." becomes "0f...", "0f..."
    // becomes "1f..."). The name keeps its valid form, so its rows test the comparison of boot ids
    // and not the parsing.
    std::string otherBoot = boot;
    otherBoot[0] = boot[0] == '0' ? '1' : '0';
    const std::string random = "0123456789abcdef";

    enum class Kind { File, Link, DanglingLink, Directory, Tree };
    // The swept rows share this boot, this namespace and the dead process id, and differ only in
    // the first digit of the random part, which keeps their names apart in one directory. Most of
    // the other rows spoil a single part of such a name, so a failure points at the check that let
    // it through. `what` labels the failure and is also the content of the plain files.
    const struct {
        const char* what;
        std::string name;
        Kind kind;
        bool swept;
    } rows[] = {
        {"killed copy", TemporaryName(boot, space, dead, random), Kind::File, true},
        {"killed symbolic-link run", TemporaryName(boot, space, dead, "1123456789abcdef"),
         Kind::Link, true},
        {"killed run's link, target gone", TemporaryName(boot, space, dead, "2123456789abcdef"),
         Kind::DanglingLink, true},
        {"empty directory", TemporaryName(boot, space, dead, "3123456789abcdef"), Kind::Directory,
         true},
        {"killed folder copy", TemporaryName(boot, space, dead, "4123456789abcdef"), Kind::Tree,
         true},
        {"live process's folder copy",
         TemporaryName(boot, space, std::to_string(::getppid()), "6123456789abcdef"), Kind::Tree,
         false},
        {"directory of another boot", TemporaryName(otherBoot, space, dead, "5123456789abcdef"),
         Kind::Tree, false},
        {"directory of the older form", ".varevor-copy-" + dead + "-8", Kind::Tree, false},
        {"directory of no temporary name", ".varevor-copy-folder", Kind::Tree, false},
        {"live process", TemporaryName(boot, space, std::to_string(::getppid()), random),
         Kind::File, false},
        {"this process", TemporaryName(boot, space, std::to_string(::getpid()), random), Kind::File,
         false},
        {"another boot or machine", TemporaryName(otherBoot, space, dead, random), Kind::File,
         false},
        {"another PID namespace",
         TemporaryName(boot, std::to_string(self.pidNamespace + 1), dead, random), Kind::File,
         false},
        {"pid with a leading zero", TemporaryName(boot, space, "0" + dead, random), Kind::File,
         false},
        {"pid zero", TemporaryName(boot, space, "0", random), Kind::File, false},
        {"pid above any pid_max", TemporaryName(boot, space, "99999999", random), Kind::File,
         false},
        {"random part in capitals", TemporaryName(boot, space, dead, "0123456789ABCDEF"),
         Kind::File, false},
        {"short random part", TemporaryName(boot, space, dead, "0123456789abcde"), Kind::File,
         false},
        {"more after the name", TemporaryName(boot, space, dead, random) + ".zip", Kind::File,
         false},
        {"older form, impossible pid", ".varevor-copy-99999-1", Kind::File, false},
        {"older form, leading zero", ".varevor-copy-01234-0", Kind::File, false},
        {"older form, dead pid", ".varevor-copy-" + dead + "-0", Kind::File, false},
        {"no temporary name", ".varevor-copy-notes", Kind::File, false},
    };
    for (const auto& row : rows) {
        const fs::path entry = destination / row.name;
        switch (row.kind) {
            case Kind::File:
                WriteFile(entry, row.what);
                break;
            case Kind::Link:
                fs::create_symlink(source / "Game (U).zip", entry);
                break;
            case Kind::DanglingLink:
                fs::create_symlink(folder.path() / "nowhere", entry);
                break;
            case Kind::Directory:
                fs::create_directory(entry);
                break;
            case Kind::Tree:
                // A folder copy killed half-way: a subdirectory, a file cut
                // short, and links to the source, to a file and a directory.
                fs::create_directories(entry / "extras" / "scans");
                WriteFile(entry / "Game (U) (Track 1).bin", "half a track");
                WriteFile(entry / "extras" / "scans" / "front.png", "png");
                // These links lead into the source. A sweep that followed them while deleting the
                // tree would remove source files, which the last snapshot comparison would show.
                fs::create_symlink(source / "Game (U).zip", entry / "extras" / "game.zip");
                fs::create_directory_symlink(source, entry / "extras" / "source");
                break;
        }
    }
    // Both are regular files at the top of the source, one in the present form and one in the
    // older form. If they were copied, the closing message would count 7 files and not 5.
    WriteFile(source / TemporaryName(boot, space, dead, random), "partial");
    WriteFile(source / (".varevor-copy-" + dead + "-7"), "partial");
    // `sourceBefore` does not hold the two files just added.
    const Snapshot sourceNow = TakeSnapshot(source);

    // The sweep is reached through the copy command itself, which shows that it runs as part of a
    // normal copy.
    EXPECT_EQ(varevor::PerformNewCopy(context), 0);

    for (const auto& row : rows) {
        // symlink_status looks at the entry itself. Plain fs::exists follows links, so it would
        // report the dangling link as gone even if the sweep had left it.
        EXPECT_EQ(fs::exists(fs::symlink_status(destination / row.name)), !row.swept) << row.what;
    }
    for (const std::string& name : files)
        EXPECT_EQ(ReadFile(destination / name), ReadFile(source / name));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(5)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceNow);
}

// A live process the sweeping user cannot signal (another user's run, where
// kill(pid, 0) gives EPERM) is alive: its entries stay. Shown by sweeping as
// "nobody", in a forked child, an entry of this root process.
TEST_F(CopyAllTest, SweepKeepsTheEntriesOfAnotherUsersLiveRun) {
    const varevor::TemporaryNameOwner self = varevor::ThisProcess();
    if (self.bootId.empty() || self.pidNamespace == 0)
        GTEST_SKIP() << "no boot id or PID namespace in /proc";
    if (::geteuid() != 0) GTEST_SKIP() << "sweeping as another user needs root";
    const struct passwd* nobody = ::getpwnam("nobody");
    // A "nobody" with user id 0 could signal every process, and the EPERM case would not arise.
    if (nobody == nullptr || nobody->pw_uid == 0) GTEST_SKIP() << "no user \"nobody\"";
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string boot = self.bootId;
    const std::string space = std::to_string(self.pidNamespace);
    const fs::path swept = folder.Make("swept");
    // getpid() here is the test process, which is the parent of the sweeping child and stays
    // alive, waiting, during the sweep.
    const fs::path live =
        swept / TemporaryName(boot, space, std::to_string(::getpid()), "0123456789abcdef");
    const fs::path liveTree =
        swept / TemporaryName(boot, space, std::to_string(::getpid()), "1123456789abcdef");
    const fs::path dead =
        swept / TemporaryName(boot, space, std::to_string(gone), "2123456789abcdef");
    WriteFile(live, "a live run's copy");
    fs::create_directory(liveTree);
    WriteFile(dead, "a killed run's copy");
    // "nobody" may pass through the test's folder and write in `swept`.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    // Deleting an entry takes write permission on its directory, not ownership of the entry. As
    // owner of `swept`, "nobody" could remove all three entries, so the two that survive do so by
    // the sweep's decision and not for lack of permission.
    ASSERT_EQ(::chown(swept.c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    // Giving up root cannot be undone, so it happens in a child and the test process keeps its
    // rights.
    const pid_t sweeper = ::fork();
    ASSERT_GE(sweeper, 0);
    if (sweeper == 0) {
        // The group goes first: once the user id is no longer root, setgid would be refused. Exit
        // codes tell the failures apart: 10 for the change of user, 11 if the parent can be
        // signalled after all, 12 for a wrong number of removals. _exit skips destructors and exit
        // handlers, which leaves the cleanup to the parent.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
        // The parent is alive and cannot be signalled from here.
        if (::kill(::getppid(), 0) == 0 || errno != EPERM) ::_exit(11);
        ::_exit(varevor::RemoveAbandonedCopies(swept.string()) == 1 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(sweeper, &status, 0), sweeper);
    // WEXITSTATUS means something only for a child that exited normally, so a child killed by a
    // signal has to end the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::is_directory(liveTree));
    EXPECT_FALSE(fs::exists(dead));
}

}  // namespace
}  // namespace varevor_test

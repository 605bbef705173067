// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of whole files: what stands beside the target while it is
// written, that the leftover sweep removes that entry once its maker is gone
// and never before, the bytes of a
// long streamed file, and the modes it is created with.

#include "base/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run/leftover_copies.h"
#include "run/run_lock.h"
#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using varevor_test::TempFolder;

std::vector<std::string> NamesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// While open, the only new entry is a temporary file beside the target, under
// a temporary name of this process, which the sweep of abandoned entries
// keeps while its maker lives; the target keeps its old bytes until the
// commit.
TEST(ReplacingFileTest, TemporaryFileStandsBesideTheTargetAndIsKeptWhileItsMakerLives) {
    TempFolder folder;
    const fs::path target = folder.path() / "results.txt";
    { std::ofstream(target) << "old"; }
    varevor::ReplacingFile file(target);
    ASSERT_TRUE(file.IsOpen());
    file.Write("new");
    ASSERT_TRUE(file.Flush());

    std::vector<std::string> names = NamesIn(folder.path());
    ASSERT_EQ(names.size(), 2u);
    const std::string temporary = names[0] == "results.txt" ? names[1] : names[0];
    varevor::TemporaryNameOwner owner;
    ASSERT_TRUE(varevor::ParseTemporaryName(temporary, &owner)) << temporary;
    EXPECT_EQ(owner.pid, static_cast<long>(::getpid()));
    EXPECT_EQ(varevor::RemoveAbandonedCopies(folder.path().string()), 0);
    EXPECT_TRUE(fs::exists(folder.path() / temporary));
    EXPECT_EQ(Contents(target), "old");

    EXPECT_EQ(file.Commit(), 0);
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"results.txt"});
    EXPECT_EQ(Contents(target), "new");
}

// Leaves the temporary file of a save to `target` as a killed process would:
// a child starts the save and ends without finishing or cleaning up.
void SaveKilledPartWay(const fs::path& target) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        varevor::ReplacingFile file(target);
        file.Write("half a save");
        file.Flush();
        ::_exit(file.IsOpen() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A save of the settings killed part-way leaves its temporary file in the
// data directory; the next run, as it takes the data directory, removes it,
// while the temporary file of a save still going on (this process's) stays,
// and so do the settings file and its sidecar.
TEST(ReplacingFileTest, KilledSaveIsSweptFromTheDataDirectoryByTheNextRun) {
    const varevor::TemporaryNameOwner self = varevor::ThisProcess();
    if (self.bootId.empty() || self.pidNamespace == 0)
        GTEST_SKIP() << "no boot id or PID namespace in /proc: no maker can be shown gone";
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    fs::create_directories(data);
    { std::ofstream(data / "varevor.dat") << "settings"; }
    { std::ofstream(data / "varevor.toml") << "sidecar"; }
    SaveKilledPartWay(data / "varevor.dat");
    SaveKilledPartWay(data / "varevor.toml");
    varevor::ReplacingFile live(data / "varevor.log");
    ASSERT_TRUE(live.IsOpen());
    ASSERT_EQ(NamesIn(data).size(), 5u);

    std::string error;
    const std::optional<varevor::DataDirectoryLock> lock =
        varevor::DataDirectoryLock::TryAcquire(data, error);
    ASSERT_TRUE(lock.has_value()) << error;
    std::vector<std::string> left = NamesIn(data);
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 3u);
    EXPECT_TRUE(varevor::ParseTemporaryName(left[0])) << left[0];
    EXPECT_EQ(left[1], "varevor.dat");
    EXPECT_EQ(left[2], "varevor.toml");
    EXPECT_EQ(Contents(data / "varevor.dat"), "settings");
    EXPECT_EQ(live.Commit(), 0);
    EXPECT_TRUE(fs::exists(data / "varevor.log"));
}

// Pieces of every size, below and above what is gathered into one write,
// arrive whole and in order.
TEST(ReplacingFileTest, StreamedPiecesArriveInOrder) {
    TempFolder folder;
    const fs::path target = folder.path() / "report.json";
    std::string expected;
    varevor::ReplacingFile file(target);
    for (const std::size_t size : {1u, 100u, 65535u, 2u, 65536u, 200000u, 7u}) {
        const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
        file.Write(piece);
        expected += piece;
    }
    EXPECT_EQ(file.Commit(true), 0);
    EXPECT_EQ(Contents(target), expected);
}

// A directory in the target's place: the commit fails with its errno and
// neither the directory nor a temporary file is left changed behind.
TEST(ReplacingFileTest, FailedCommitLeavesNoTemporaryFile) {
    TempFolder folder;
    fs::create_directories(folder.path() / "varevor.log" / "inside");
    {
        varevor::ReplacingFile file(folder.path() / "varevor.log");
        file.Write("line\n");
        EXPECT_EQ(file.Commit(), EISDIR);
    }
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"varevor.log"});
    EXPECT_TRUE(fs::is_directory(folder.path() / "varevor.log" / "inside"));

    varevor::ReplacingFile missing(folder.path() / "no-such-directory" / "file");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Commit(), ENOENT);
}

// Without leave to replace, a file that took the target's name while the
// new one was written stays as it was, and the new one goes.
TEST(ReplacingFileTest, CommitWithoutReplacingKeepsAFileMadeMeanwhile) {
    TempFolder folder;
    const fs::path target = folder.path() / "mine.toml";
    {
        varevor::ReplacingFile file(target);
        file.Write("new\n");
        std::ofstream(target) << "made meanwhile\n";
        EXPECT_EQ(file.CommitWithoutReplacing(true), EEXIST);
    }
    EXPECT_EQ(Contents(target), "made meanwhile\n");
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"mine.toml"});

    fs::remove(target);
    varevor::ReplacingFile file(target);
    file.Write("new\n");
    EXPECT_EQ(file.CommitWithoutReplacing(), 0);
    EXPECT_EQ(Contents(target), "new\n");
}

// Without an exact mode the umask decides; with one, the umask does not.
TEST(ReplacingFileTest, ModeUnderTheUmaskOrExact) {
    TempFolder folder;
    const mode_t oldMask = ::umask(027);
    struct Case {
        const char* name;
        std::optional<mode_t> exactMode;
        mode_t expected;
    };
    for (const Case& c : {Case{"plain", std::nullopt, 0640}, Case{"exact", 0644, 0644}}) {
        SCOPED_TRACE(c.name);
        varevor::ReplacingFile file(folder.path() / c.name, c.exactMode);
        file.Write("x");
        EXPECT_EQ(file.Commit(), 0);
        struct stat info {};
        ASSERT_EQ(::stat((folder.path() / c.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected);
    }
    ::umask(oldMask);
}

}  // namespace

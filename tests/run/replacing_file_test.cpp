// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of whole files: what stands beside the target while it is
// written, that the leftover sweep never takes that entry, the bytes of a
// long streamed file, and the modes it is created with.

#include "base/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fixture_files.h"
#include "run/leftover_copies.h"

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

// While open, the only new entry is a temporary file beside the target, which the sweep of
// abandoned copies neither names nor removes; the target keeps its old bytes until the commit.
TEST(ReplacingFileTest, TemporaryFileStandsBesideTheTargetAndIsNeverSwept) {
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
    EXPECT_EQ(temporary, "results.txt.tmp-" + std::to_string(::getpid()) + "-0");
    EXPECT_FALSE(varevor::IsTemporaryCopyName(temporary));
    EXPECT_EQ(varevor::RemoveAbandonedCopies(folder.path().string()), 0);
    EXPECT_TRUE(fs::exists(folder.path() / temporary));
    EXPECT_EQ(Contents(target), "old");

    EXPECT_EQ(file.Commit(), 0);
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"results.txt"});
    EXPECT_EQ(Contents(target), "new");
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

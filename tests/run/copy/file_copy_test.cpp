// SPDX-License-Identifier: GPL-3.0-or-later
// One file put into a destination by FileCopier: what the skip of identical
// files takes for identical, what a copy keeps of the source, and an
// existing link that already is what the mode makes.

#include "run/copy/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "tests/support/fixture_files.h"

namespace varevor_test {
namespace {

using varevor::CopyResult;
using varevor::IdenticalCheck;
using varevor::TransferMode;

struct stat EntryStatus(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) info.st_ino = 0;
    return info;
}

void SetTime(const fs::path& path, long seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A destination file that differs from the source only where the skip must
// look: the quick check trusts size and time, so a time that differs in its
// nanoseconds alone is another time; a longer file that starts with the
// source's bytes is another file, also when only the bytes are compared.
TEST(FileCopySkip, IdenticalMeansTheSameSizeTimeAndBytes) {
    const struct {
        const char* what;
        IdenticalCheck check;
        long destinationNanoseconds;  // the source's are 100
        bool sameBytes;
        std::string tail;  // appended to the destination's bytes
        CopyResult result;
    } cases[] = {
        {"quick, nanoseconds differ, other bytes", IdenticalCheck::Quick, 101, false, "",
         CopyResult::Copied},
        {"quick, nanoseconds differ, same bytes", IdenticalCheck::Quick, 101, true, "",
         CopyResult::Skipped},
        {"quick, same time, longer with the source's bytes first", IdenticalCheck::Quick, 100, true,
         "more", CopyResult::Copied},
        {"content, same time, longer with the source's bytes first", IdenticalCheck::Content, 100,
         true, "more", CopyResult::Copied},
        {"content, nanoseconds differ, longer", IdenticalCheck::Content, 101, true, "x",
         CopyResult::Copied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path from = folder.Make("from");
        const fs::path to = folder.Make("to");
        const std::string contents = DistinctContents("game.zip", 5000);
        WriteFile(from / "game.zip", contents);
        std::string there = contents;
        if (!c.sameBytes) there[there.size() / 2] ^= 1;
        there += c.tail;
        WriteFile(to / "game.zip", there);
        SetTime(from / "game.zip", 1000000000, 100);
        SetTime(to / "game.zip", 1000000000, c.destinationNanoseconds);
        if (EntryStatus(to / "game.zip").st_mtim.tv_nsec != c.destinationNanoseconds) {
            GTEST_SKIP() << "the file system of " << to << " does not keep nanoseconds";
        }

        const varevor::CopyStatus status =
            varevor::CopyFileInto(from.string(), to.string(), "game.zip",
                                  {TransferMode::Copy, /*skipIdentical=*/true, c.check});

        EXPECT_EQ(status.result, c.result) << status.error;
        EXPECT_TRUE(ReadFile(to / "game.zip") ==
                    (c.result == CopyResult::Skipped ? there : contents));
        EXPECT_EQ(ReadFile(from / "game.zip"), contents);
        EXPECT_EQ(EntryNames(to), std::set<std::string>{"game.zip"});
    }
}

// The quick check alone, as the look-ahead thread of a long run uses it.
TEST(FileCopySkip, QuickCheckTellsTimesApartByTheirNanoseconds) {
    struct stat source {};
    source.st_mode = S_IFREG | 0644;
    source.st_ino = 1;
    source.st_size = 10;
    source.st_mtim = {1000000000, 100};
    struct stat there = source;
    there.st_ino = 2;
    EXPECT_TRUE(varevor::IsUpToDateByQuickCheck(source, there));
    there.st_mtim.tv_nsec = 101;
    EXPECT_FALSE(varevor::IsUpToDateByQuickCheck(source, there));
    there.st_mtim = {1000000001, 100};
    EXPECT_FALSE(varevor::IsUpToDateByQuickCheck(source, there));
}

// A copy has the source's permission bits (a read-only file stays read-only,
// an executable one executable), less the umask as for any new file; set here
// so that the test does not depend on the one it was started with.
TEST(FileCopyModes, CopyKeepsThePermissionBits) {
    const mode_t previous = ::umask(022);
    for (const TransferMode mode : {TransferMode::Copy, TransferMode::Reflink}) {
        for (const mode_t bits : {0600, 0640, 0644, 0444, 0400, 0700, 0755, 0750}) {
            SCOPED_TRACE(std::string(varevor::TransferModeName(mode)) + " " + std::to_string(bits));
            TempFolder folder;
            const fs::path from = folder.Make("from");
            const fs::path to = folder.Make("to");
            WriteFile(from / "game.zip", "rom");
            ASSERT_EQ(::chmod((from / "game.zip").c_str(), bits), 0);

            const varevor::CopyStatus status =
                varevor::CopyFileInto(from.string(), to.string(), "game.zip", {mode});

            ASSERT_NE(status.result, CopyResult::Failed) << status.error;
            EXPECT_EQ(EntryStatus(to / "game.zip").st_mode & 07777, bits);
            EXPECT_EQ(EntryStatus(from / "game.zip").st_mode & 07777, bits);
            EXPECT_EQ(ReadFile(to / "game.zip"), "rom");
        }
    }
    ::umask(previous);
}

// Without the skip, a destination entry that already is the link the mode
// makes is counted as linked again and stays that link, and no temporary
// name is left beside it (renaming a hard link over another link of the
// same file would do nothing and leave the temporary name).
TEST(FileCopyLinks, ExistingCorrectLinkIsLinkedAgainWithoutLeftovers) {
    for (const TransferMode mode : {TransferMode::HardLink, TransferMode::SymbolicLink}) {
        SCOPED_TRACE(varevor::TransferModeName(mode));
        TempFolder folder;
        const fs::path from = folder.Make("from");
        const fs::path to = folder.Make("to");
        WriteFile(from / "game.zip", "rom");
        const fs::path target = fs::canonical(from) / "game.zip";
        if (mode == TransferMode::HardLink) {
            fs::create_hard_link(from / "game.zip", to / "game.zip");
        } else {
            fs::create_symlink(target, to / "game.zip");
        }
        const struct stat before = EntryStatus(to / "game.zip");

        const varevor::CopyStatus status = varevor::CopyFileInto(
            from.string(), to.string(), "game.zip", {mode, /*skipIdentical=*/false});

        EXPECT_EQ(status.result, CopyResult::Linked) << status.error;
        EXPECT_EQ(EntryNames(to), std::set<std::string>{"game.zip"});
        const struct stat after = EntryStatus(to / "game.zip");
        if (mode == TransferMode::HardLink) {
            EXPECT_EQ(after.st_ino, EntryStatus(from / "game.zip").st_ino);
            EXPECT_EQ(after.st_ino, before.st_ino);
        } else {
            ASSERT_TRUE(S_ISLNK(after.st_mode));
            EXPECT_EQ(fs::read_symlink(to / "game.zip"), target);
        }
        EXPECT_EQ(ReadFile(from / "game.zip"), "rom");
        EXPECT_EQ(EntryNames(from), std::set<std::string>{"game.zip"});
    }
}

}  // namespace
}  // namespace varevor_test

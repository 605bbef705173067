// SPDX-License-Identifier: GPL-3.0-or-later
// The directory checks before a run: every problem that would make each
// file of the run fail is found at once, in one line, and nothing is made
// or changed on the way.

#include "run/preflight.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fixture_files.h"

namespace varevor_test {
namespace {

using varevor::CheckRunDirectories;
using varevor::TransferMode;

class PreflightTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = folder.Make("source");
        destination = folder.Make("destination");
    }
    std::vector<std::string> Check(const fs::path& from, const fs::path& to,
                                   TransferMode mode = TransferMode::Copy) const {
        return CheckRunDirectories(from.string(), to.string(), mode);
    }

    TempFolder folder;
    fs::path source;
    fs::path destination;
};

TEST_F(PreflightTest, UsableDirectoriesPassInEveryMode) {
    for (const TransferMode mode : {TransferMode::Copy, TransferMode::HardLink,
                                    TransferMode::SymbolicLink, TransferMode::Reflink}) {
        EXPECT_TRUE(Check(source, destination, mode).empty()) << varevor::TransferModeName(mode);
    }
    // The source may also be the destination: files already in place are
    // the copy stage's to count.
    EXPECT_TRUE(Check(source, source).empty());
}

TEST_F(PreflightTest, EachProblemIsOneLineThatSaysNothingWasCopied) {
    const fs::path file = folder.path() / "a file";
    WriteFile(file, "x");
    const fs::path missing = folder.path() / "missing";
    const struct {
        const char* name;
        fs::path from;
        fs::path to;
        std::vector<std::string> expected;
    } cases[] = {
        {"missing destination",
         source,
         missing,
         {"The destination directory " + missing.string() + " does not exist - no files copied\n"}},
        {"a file for the destination",
         source,
         file,
         {"The destination " + file.string() + " is no directory - no files copied\n"}},
        {"destination under a file",
         source,
         file / "below",
         {"Could not reach the destination directory " + (file / "below").string() + ": " +
          std::strerror(ENOTDIR) + " - no files copied\n"}},
        {"missing source",
         missing,
         destination,
         {"Could not read the source directory " + missing.string() + ": " + std::strerror(ENOENT) +
          " - no files copied\n"}},
        {"both",
         file,
         missing,
         {"Could not read the source directory " + file.string() + ": " + std::strerror(ENOTDIR) +
              " - no files copied\n",
          "The destination directory " + missing.string() + " does not exist - no files copied\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.from, c.to), c.expected);
    }
    // A missing destination is refused, not made.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(PreflightTest, DestinationThatCannotBeWrittenIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    fs::permissions(destination, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Check(source, destination),
              std::vector<std::string>{"Cannot write into the destination directory " +
                                       destination.string() + ": " + std::strerror(EACCES) +
                                       " - no files copied\n"});
    fs::permissions(destination, fs::perms::owner_all);
}

TEST_F(PreflightTest, HardLinksToAnotherFileSystemAreRefused) {
    const ForeignFolder foreign(folder.path());
    if (foreign.empty()) GTEST_SKIP() << "no second file system to link to";
    EXPECT_EQ(
        Check(source, foreign.path(), TransferMode::HardLink),
        std::vector<std::string>{"Hard links cannot reach from " + source.string() + " to " +
                                 foreign.path().string() +
                                 ": they are on different file systems. Choose copies or symbolic "
                                 "links instead - no files linked\n"});
    // Copies, symbolic links and clones (which fall back to copies) can.
    for (const TransferMode mode :
         {TransferMode::Copy, TransferMode::SymbolicLink, TransferMode::Reflink}) {
        EXPECT_TRUE(Check(source, foreign.path(), mode).empty()) << varevor::TransferModeName(mode);
    }
}

}  // namespace
}  // namespace varevor_test

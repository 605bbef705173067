// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli catalog show and catalog clear: where the catalog is, what it
// holds for which collections, and its removal, which leaves every other
// file of the data directory alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/archive_fixtures.h"
#include "tests/support/cli_fixture.h"

namespace varevor_test {
namespace {

// Runs the catalog commands as a user would, against a data directory whose catalog comes either
// from a real dry run or from bytes that are no database. The first test follows a catalog through
// its life: a sort fills it, show describes it, clear removes it, and both commands then meet an
// empty directory. The second checks that show only reads, even when it fails.
class CliCatalogTest : public CliTest {
protected:
    // A collection of two merged zips, sorted once in a dry run that looks
    // into them.
    void SortZips() {
        zips = folder.Make("zips");
        MakeArchive(zips / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                    FilesNamed(kAeroBlastersDumps));
        MakeArchive(zips / "1941.zip", ArchiveMaker::LibarchiveZip, FilesNamed(k1941Dumps));
        const CliResult sorted = Run({"sort", "--dry-run", "--preset", "goodtools", "--archives",
                                      "merged", zips.string(), destination.string()});
        // A failed ASSERT here leaves only this helper, not the test that called it; the caller
        // therefore checks for itself that the catalog exists.
        ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    }

    fs::path zips;
};

TEST_F(CliCatalogTest, ShowNamesTheCatalogItsEntriesAndCollectionsAndClearRemovesItAlone) {
    SortZips();
    const fs::path catalog = data / "catalog.sqlite";
    // The sort was a dry run, so this also shows that a dry run stores what it learned about the
    // archives.
    ASSERT_TRUE(fs::exists(catalog));

    const CliResult shown = Run({"catalog", "show"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("Catalog: " + catalog.string() + "\n"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("Entries: 2 archives\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("Collection: " + zips.string() + " (2 archives)\n"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("Size: "), std::string::npos) << shown.out;

    // The names in the data directory without the catalog's own. Other files, such as those the
    // sort wrote, stay in the set and must survive the clear.
    const auto others = [this] {
        std::set<std::string> names = EntryNames(data);
        names.erase("catalog.sqlite");
        return names;
    };
    const std::set<std::string> before = others();
    const CliResult cleared = Run({"catalog", "clear"});
    EXPECT_EQ(cleared.exitCode, 0) << cleared.err;
    EXPECT_NE(cleared.out.find("Removed " + catalog.string() + "\n"), std::string::npos)
        << cleared.out;
    EXPECT_NE(cleared.out.find("The catalog is cleared"), std::string::npos) << cleared.out;
    EXPECT_FALSE(fs::exists(catalog));
    // Compares the full listing, not the filtered one, so a catalog still present or any file
    // newly made by clear would fail here too.
    EXPECT_EQ(EntryNames(data), before) << "nothing else of the data directory is removed";

    // Nothing left: both commands say so and succeed.
    const std::vector<std::pair<std::string, std::string>> empty = {
        {"show", "No catalog yet"}, {"clear", "No catalog to remove in " + data.string()}};
    // The order matters: show runs first and must not create a catalog, or the clear after it
    // would find one to remove.
    for (const auto& [command, said] : empty) {
        const CliResult result = Run({"catalog", command});
        EXPECT_EQ(result.exitCode, 0) << command << ": " << result.err;
        EXPECT_NE(result.out.find(said), std::string::npos) << command << ": " << result.out;
    }
}

TEST_F(CliCatalogTest, ShowOfADamagedCatalogFailsAndLeavesItAsItWas) {
    const fs::path catalog = data / "catalog.sqlite";
    // The same call is repeated at the end for the expected bytes, so it has to give equal
    // contents for equal arguments.
    WriteFile(catalog, DistinctContents("garbage", 4096));

    const CliResult shown = Run({"catalog", "show"});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_NE(shown.err.find("could not read the catalog " + catalog.string()), std::string::npos)
        << shown.err;
    EXPECT_NE(shown.err.find("moves a damaged one aside"), std::string::npos) << shown.err;
    // The message speaks of moving a damaged catalog aside, but show must not do so itself: the
    // file stays in place, byte for byte.
    EXPECT_EQ(ReadFile(catalog), DistinctContents("garbage", 4096));
}

}  // namespace
}  // namespace varevor_test

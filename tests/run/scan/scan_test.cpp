// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of the source directory: which names each extension slot takes,
// in which order, and what a run does when nothing is found.

#include "run/scan/scan.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "run/scan/source_tree.h"
#include "tests/run/listing_faults.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

void EnableExtension(varevor::OptionSettings& options, int slot, const std::string& extension) {
    options.extEnabled[slot] = 1;
    varevor::SetFieldText(options.extension[slot], extension);
}

void DisableAllExtensions(varevor::OptionSettings& options) {
    for (int slot = 0; slot < varevor::SETTINGS_ROWS; ++slot) options.extEnabled[slot] = 0;
}

std::vector<std::string> NamesOf(const std::vector<varevor::Candidate>& candidates) {
    std::vector<std::string> names;
    for (const varevor::Candidate& candidate : candidates) names.push_back(candidate.name);
    return names;
}

// The names of `listing` that are in `wanted`, in listing order.
std::vector<std::string> InListingOrder(const std::vector<std::string>& listing,
                                        const std::vector<std::string>& wanted) {
    std::vector<std::string> names;
    for (const std::string& name : listing) {
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) names.push_back(name);
    }
    return names;
}

struct ExtensionCase {
    const char* name;
    const char* extension;
    bool matches;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << "name \"" << c.name << "\", extension \"" << c.extension << "\"";
}

class ExtensionMatch : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionMatch, NameEndsInDotAndExtension) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(varevor::MatchesExtension(c.name, c.extension), c.matches)
        << "name \"" << c.name << "\", extension \"" << c.extension << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Scan, ExtensionMatch,
    ::testing::Values(
        ExtensionCase{"Game (U).zip", "zip", true},
        // Letter case is ignored on both sides.
        ExtensionCase{"GAME (U).ZIP", "zip", true}, ExtensionCase{"game.zip", "ZiP", true},
        // The extension must follow a "." and end the name.
        ExtensionCase{"Gamezip", "zip", false}, ExtensionCase{"zip", "zip", false},
        ExtensionCase{"Game.zip.bak", "zip", false}, ExtensionCase{"Game.azip", "zip", false},
        ExtensionCase{"x.tar.gz", "tar.gz", true}, ExtensionCase{"x.targz", "tar.gz", false},
        // "*" is any run of characters, also none; "?" exactly one.
        ExtensionCase{"Game.zip", "*", true}, ExtensionCase{"Game.", "*", true},
        ExtensionCase{"README", "*", false}, ExtensionCase{"Game.7z", "?z", true},
        ExtensionCase{"Game.z", "?z", false}, ExtensionCase{"Game.7z", "?", false},
        ExtensionCase{"a.b.c", "?", true}, ExtensionCase{"Game.ZAP", "z?p", true},
        ExtensionCase{"Game.zp", "z?p", false}, ExtensionCase{"Game.zip.bak", "z*", true},
        ExtensionCase{"Game.smc", "s*c", true}, ExtensionCase{"Game.smd", "s*c", false},
        // Every other character is literal, "[" included.
        ExtensionCase{"Game.smc", "s[m]c", false}, ExtensionCase{"Game.S[M]C", "s[m]c", true}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) {
        // "3_x_tar_gz_as_tar_gz_yes": the index keeps names that differ only
        // in punctuation apart.
        const auto readable = [](std::string text) {
            for (char& c : text) {
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            }
            return text;
        };
        return std::to_string(info.index) + "_" + readable(info.param.name) + "_as_" +
               readable(info.param.extension) + (info.param.matches ? "_yes" : "_no");
    });

class ScanTest : public RunTest {
protected:
    varevor::OptionSettings& options = context.settings.optionStruct;
};

TEST_F(ScanTest, SlotsInOrderThenDirectoryOrder) {
    AddRoms(
        {"a.zip", "b.ZIP", "c.Zip", "d.7z", "e.smc", "f.txt", "zip", "g.zip.bak", "hzip", "i.SFC"});
    DisableAllExtensions(options);
    EnableExtension(options, 1, "txt");
    options.extEnabled[1] = 0;  // a disabled slot takes nothing
    EnableExtension(options, 2, "7Z");
    EnableExtension(options, 4, "zip");
    EnableExtension(options, 7, "s?c");

    const varevor::ScanResult result = varevor::ScanSourceDirectory(options, source.string());

    const std::vector<std::string> listing = ListingOrder(source);
    std::vector<std::string> expected = InListingOrder(listing, {"d.7z"});
    for (const auto& slot : {std::vector<std::string>{"a.zip", "b.ZIP", "c.Zip"},
                             std::vector<std::string>{"e.smc", "i.SFC"}}) {
        const std::vector<std::string> names = InListingOrder(listing, slot);
        expected.insert(expected.end(), names.begin(), names.end());
    }
    EXPECT_EQ(result.stored, 6);
    EXPECT_EQ(NamesOf(result.candidates), expected);
}

TEST_F(ScanTest, FileMatchedByTwoSlotsIsStoredOncePerSlot) {
    AddRoms({"Alpha (U).zip", "Bravo (U).zip", "notes.txt"});
    EnableExtension(options, 3, "ZIP");  // slot 0 holds "zip" already

    const varevor::ScanResult result = varevor::ScanSourceDirectory(options, source.string());
    const std::vector<std::string> once =
        InListingOrder(ListingOrder(source), {"Alpha (U).zip", "Bravo (U).zip"});
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    ASSERT_EQ(result.stored, 4);
    EXPECT_EQ(NamesOf(result.candidates), twice);

    // Through a whole run the two copies of a name form one set: the first
    // is chosen, the second is beaten, and each file is copied once.
    const Snapshot before = TakeSnapshot(source);
    varevor::PerformCopy(context);
    EXPECT_EQ(NamesOf(context.tables.candidates),
              (std::vector<std::string>{"Alpha (U).zip", "Alpha (U).zip", "Bravo (U).zip",
                                        "Bravo (U).zip"}));
    EXPECT_EQ(ReadFile(data / "varevor.log"),
              "Region:  10 Option:   9 Text:   0 FileNum:   1 ExcludeFlag: 0 ArtPoints:   0 "
              "File: Alpha (U).zip\n"
              "Region:  10 Option:   9 Text:   0 FileNum:   1 ExcludeFlag: 0 ArtPoints:   0 "
              "File: Alpha (U).zip\n"
              "Region:  10 Option:   9 Text:   0 FileNum:   2 ExcludeFlag: 0 ArtPoints:   0 "
              "File: Bravo (U).zip\n"
              "Region:  10 Option:   9 Text:   0 FileNum:   2 ExcludeFlag: 0 ArtPoints:   0 "
              "File: Bravo (U).zip\n"
              "Passed over: 1 file whose extension is not enabled (1 .txt)\n");
    ASSERT_EQ(context.tables.records.size(), 4u);
    EXPECT_EQ(context.tables.records[0].resultCode, varevor::RESULT_WILL_COPY);
    EXPECT_EQ(context.tables.records[1].resultCode, varevor::RESULT_OUTRANKED);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip"}));
    EXPECT_EQ(
        ui.messages,
        (std::vector<std::pair<std::string, std::string>>{{"Copy Complete", CopyCompleteText(2)}}));
    EXPECT_EQ(TakeSnapshot(source), before);
}

// A run that finds nothing still goes through every stage and reports that
// no file was copied; when it passed files over, it says so first, and its
// log says what it passed over.
struct EmptyScanCase {
    const char* what;
    std::vector<std::string> files;
    bool extensionEnabled;
    const char* passedOver;  // "" when nothing was passed over
};

class EmptyScan : public RunTest, public ::testing::WithParamInterface<EmptyScanCase> {};

TEST_P(EmptyScan, RunsEveryStageAndCopiesNothing) {
    const EmptyScanCase& c = GetParam();
    AddRoms(c.files);
    if (!c.extensionEnabled) DisableAllExtensions(context.settings.optionStruct);
    WriteFile(data / "varevor.log", "from an earlier run\n");

    varevor::PerformCopy(context);

    EXPECT_EQ(context.outcome.found, 0);
    EXPECT_EQ(ui.statuses, FullStatusSequence(source.string(), 0));
    EXPECT_EQ(ui.plotSteps, 0);
    EXPECT_TRUE(ui.percents.empty());
    std::vector<std::pair<std::string, std::string>> messages;
    const std::string passedOver = c.passedOver;
    if (!passedOver.empty()) {
        messages.push_back({"Warning", "Found no file to sort in " + source.string() +
                                           ". Passed over: " + passedOver + "\n"});
    }
    messages.push_back({"Copy Complete", CopyCompleteText(0)});
    EXPECT_EQ(ui.messages, messages);
    // Emptied: no candidate.
    EXPECT_EQ(ReadFile(data / "varevor.log"),
              passedOver.empty() ? "" : "Passed over: " + passedOver + "\n");
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_FALSE(ui.ProgressOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Scan, EmptyScan,
    ::testing::Values(EmptyScanCase{"EmptySource", {}, true, ""},
                      EmptyScanCase{"NoMatchingName",
                                    {"notes.txt"},
                                    true,
                                    "1 file whose extension is not enabled (1 .txt)"},
                      EmptyScanCase{"NoExtensionEnabled",
                                    {"Alpha (U).zip"},
                                    false,
                                    "1 file whose extension is not enabled (1 .zip)"}),
    [](const auto& info) { return std::string(info.param.what); });

// A source directory that cannot be read, in whole or in part, is an error
// that names the directory and the reason; the run writes nothing (no log,
// no report, no copy) and never calls it a success.
struct UnreadableSourceCase {
    const char* what;
    // Turns the test's source directory into the fault; returns the errno
    // the message must give.
    int (*makeFault)(const fs::path& source);
    bool deniedToRootToo;
};

void PrintTo(const UnreadableSourceCase& c, std::ostream* os) { *os << c.what; }

class UnreadableSource : public RunTest,
                         public ::testing::WithParamInterface<UnreadableSourceCase> {
protected:
    listing_faults::Scope faults;
};

TEST_P(UnreadableSource, IsAnErrorAndWritesNothing) {
    const UnreadableSourceCase& c = GetParam();
    if (!c.deniedToRootToo && ::geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not deny access to root";
    }
    AddRoms({"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    WriteFile(data / "varevor.log", "from an earlier run\n");
    const int error = c.makeFault(source);
    for (const bool showResults : {false, true}) {
        SCOPED_TRACE(showResults ? "with the results report" : "copying at once");
        ui = varevor::RecordingUi{};
        context.source = source.string();
        context.destination = destination.string();
        ui.confirmAnswer = showResults;

        varevor::PerformCopy(context);

        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, "Error");
        EXPECT_EQ(ui.messages[0].second, "Could not read the source directory " + source.string() +
                                             ": " + std::strerror(error) + " - no files copied\n");
        EXPECT_TRUE(context.outcome.sourceFailed);
        EXPECT_FALSE(context.outcome.copy.ran);
        EXPECT_TRUE(ui.reportsShown.empty());
        EXPECT_FALSE(ui.ProgressOpen());
        EXPECT_FALSE(ui.waitCursor);
        EXPECT_TRUE(EntryNames(destination).empty());
        EXPECT_EQ(ReadFile(data / "varevor.log"), "from an earlier run\n");
        EXPECT_FALSE(fs::exists(data / "results.txt"));
    }
    ::chmod(source.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(
    Scan, UnreadableSource,
    ::testing::Values(UnreadableSourceCase{"Missing",
                                           [](const fs::path& source) {
                                               fs::remove_all(source);
                                               return ENOENT;
                                           },
                                           true},
                      UnreadableSourceCase{"PlainFile",
                                           [](const fs::path& source) {
                                               fs::remove_all(source);
                                               WriteFile(source, "not a directory");
                                               return ENOTDIR;
                                           },
                                           true},
                      UnreadableSourceCase{"NamedPipe",
                                           [](const fs::path& source) {
                                               fs::remove_all(source);
                                               ::mkfifo(source.c_str(), 0644);
                                               return ENOTDIR;
                                           },
                                           true},
                      // Reading the entries fails after "." and ".." and one name.
                      UnreadableSourceCase{"FailingPartWay",
                                           [](const fs::path& source) {
                                               listing_faults::FailReadingAfter(source.string(), 3,
                                                                                EIO);
                                               return EIO;
                                           },
                                           true},
                      // Search permission without read permission.
                      UnreadableSourceCase{"SearchOnly",
                                           [](const fs::path& source) {
                                               ::chmod(source.c_str(), 0311);
                                               return EACCES;
                                           },
                                           false}),
    [](const auto& info) { return std::string(info.param.what); });

// Only regular files, and links to them, are candidates: a directory, a
// pipe, a socket or a dangling link with a matching name must not win its
// set over the game's real file. What is skipped is counted on the status
// line; temporary files of unfinished copies are not even that.
TEST_F(ScanTest, OnlyRegularFilesAndLinksToThemAreCandidates) {
    AddRoms({"Game (J).zip", "Other (E).zip"});
    fs::create_directories(source / "Game (U) [!].zip");
    ASSERT_EQ(::mkfifo((source / "Game (U).zip").c_str(), 0644), 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (source / "Game (E) [!].zip").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(folder.path() / "nowhere.zip", source / "Game (4) [!].zip");
    const fs::path elsewhere = folder.Make("elsewhere");
    WriteFile(elsewhere / "real.bin", DistinctContents("Other (U) [!].zip"));
    fs::create_symlink(elsewhere / "real.bin", source / "Other (U) [!].zip");
    WriteFile(source / ".varevor-copy-1-0", "unfinished");
    EnableExtension(options, 1, "*");  // takes the temporary file's name too, were it scanned
    options.extEnabled[0] = 0;
    const Snapshot before = TakeSnapshot(source);

    varevor::PerformCopy(context);
    ::close(socketFd);

    EXPECT_EQ(context.outcome.found, 3);
    EXPECT_EQ(context.outcome.skipped, 4);
    EXPECT_NE(std::find(ui.statuses.begin(), ui.statuses.end(),
                        "Skipped 4 matching names that are no regular file"),
              ui.statuses.end());
    Snapshot expected = ExpectedCopies({"Game (J).zip", "Other (U) [!].zip"});
    EXPECT_EQ(TakeSnapshot(destination), expected);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], std::make_pair(std::string("Copy Complete"), CopyCompleteText(2)));
    EXPECT_EQ(TakeSnapshot(source), before);
}

// The sort through a whole run with short names that share a start: case
// folded byte order, " " before "." before letters, equal names in listing
// order, and a set per key.
TEST_F(ScanTest, ShortNamesSharingAStartSortAndGroup) {
    AddRoms({"Abc.zip", "ab.zip", "Ab (U).zip", "A.zip", "Ab.zip"});
    const std::vector<std::string> equalPair =
        InListingOrder(ListingOrder(source), {"Ab.zip", "ab.zip"});

    varevor::PerformCopy(context);

    ASSERT_EQ(context.outcome.found, 5);
    const std::vector<std::string> expected = {"A.zip", "Ab (U).zip", equalPair[0], equalPair[1],
                                               "Abc.zip"};
    EXPECT_EQ(NamesOf(context.tables.candidates), expected);
    const std::vector<int> sets = {1, 2, 3, 3, 4};
    ASSERT_EQ(context.tables.records.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(context.tables.records[i].setNumber, sets[i]) << expected[i];
    }
    // One file per set; "Ab.zip" and "ab.zip" score alike and the first wins.
    EXPECT_EQ(TakeSnapshot(destination),
              ExpectedCopies({"A.zip", "Ab (U).zip", equalPair[0], "Abc.zip"}));
}

TEST_F(ScanTest, TableHoldsTheFirstFiftyThousandMatchesInWholeGames) {
    // 25001 files matched by two slots: 50002 matches, each game two of
    // them. The scan takes every one; the run keeps the first 25000 games
    // in sort order, whole, and leaves out the last game's two matches.
    constexpr int kFiles = 25001;
    for (int i = 0; i < kFiles; ++i) WriteFile(source / ("Game " + std::to_string(i) + ".zip"), "");
    EnableExtension(options, 1, "ZIP");

    const varevor::ScanResult result = varevor::ScanSourceDirectory(options, source.string());
    const std::vector<std::string> listing = ListingOrder(source);
    ASSERT_EQ(listing.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(result.stored, 2 * kFiles);
    ASSERT_EQ(result.candidates.size(), static_cast<std::size_t>(2 * kFiles));
    EXPECT_EQ(result.candidates[kFiles - 1].name, listing[kFiles - 1]);
    EXPECT_EQ(result.candidates[kFiles].name, listing[0]);

    // A whole run works on the 50000 and tells the user about the rest.
    context.dryRun = true;
    varevor::PerformCopy(context);
    EXPECT_EQ(context.outcome.found, varevor::MAX_ROM_FILES);
    EXPECT_EQ(context.outcome.ignored, 2);
    EXPECT_EQ(context.outcome.leftOut.games, 1);
    const std::vector<std::string> lastGame = {"Game 9999.zip", "Game 9999.zip"};
    EXPECT_EQ(context.outcome.leftOut.firstNames, lastGame);
    for (const varevor::Candidate& candidate : context.tables.candidates)
        ASSERT_NE(candidate.name, "Game 9999.zip");
    EXPECT_NE(std::find(ui.statuses.begin(), ui.statuses.end(),
                        "Only the first 50000 matching files are used - 2 ignored"),
              ui.statuses.end());
    EXPECT_NE(std::find(ui.statuses.begin(), ui.statuses.end(),
                        "Found 50000 files with matching extensions - sorting filenames"),
              ui.statuses.end());
    // Before anything would be copied: the warning comes before the dry
    // run's last word.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].first, "Warning");
    EXPECT_NE(ui.messages[0].second.find("2 matching files were ignored"), std::string::npos)
        << ui.messages[0].second;
    EXPECT_EQ(ui.messages[1].first, "Dry Run");
    // 50000 candidate lines and the one that names what was left out.
    const std::vector<std::string> log = SplitLines(ReadFile(data / "varevor.log"));
    ASSERT_EQ(log.size(), 50001u);
    EXPECT_EQ(log.back(),
              "Left out: 2 matching files of 1 game beyond the limit of 50000 files a run takes, "
              "neither scored nor copied: in the source the 1 game from \"Game 9999.zip\" on "
              "(\"Game 9999.zip\" and \"Game 9999.zip\")");
    EXPECT_TRUE(EntryNames(destination).empty());
}

}  // namespace
}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
// The limit of files a run takes is cut between games and between folders,
// never through them, and every report names what it left out.

#include "run/select/file_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/report/run_report.h"
#include "run/run_driver.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::Candidate;

// DisplayName puts the directory before the name, as in "A/X (E).zip", and gives the bare name for
// a file of the source itself. One list of texts can so check which files were kept, in which
// order and from which folder.
std::vector<std::string> PathsOf(const std::vector<Candidate>& candidates) {
    std::vector<std::string> paths;
    for (const Candidate& candidate : candidates) paths.push_back(varevor::DisplayName(candidate));
    return paths;
}

// A small tree: "A" one game of two files, "B" a game of one file and one
// of two, "C" and "D" a file each.
std::vector<Candidate> SmallTree() {
    // The files are listed out of order on purpose. Sorted they are A/X (E), A/X (U), B/P, B/Q
    // (E), B/Q (U), C/R, D/S, and the limits of the cases count along that row.
    return {{"R.zip", "C"}, {"Q (U).zip", "B"}, {"X (U).zip", "A"}, {"S.zip", "D"},
            {"P.zip", "B"}, {"X (E).zip", "A"}, {"Q (E).zip", "B"}};
}

// Each case runs KeepWholeSets on a copy of its files, then checks the files kept, the number left
// out and the sentence that LeftOutText makes of the result.
TEST(FileLimit, KeepsWholeGamesAndFoldersAndSaysWhatItLeftOut) {
    struct Case {
        const char* what;
        std::vector<Candidate> candidates;
        int limit;
        std::size_t foldersNamed;
        std::vector<std::string> kept;
        std::string text;
    };
    // The cut moves back to the start of the game it falls in. With limit 3 the sorted source is A
    // (J), A (U), B [!], B [b1], C: the third place is inside B, so 2 files stay and 3 go. In the
    // tree, limit 4 falls inside B/Q and moves back to 3, while limit 5 ends exactly with folder
    // B. For the three files of G, moving back would leave nothing, so 2 of them are kept.
    const Case cases[] = {
        {"within the limit: nothing is touched, not even the order",
         {{"B.zip"}, {"A.zip"}},
         2,
         0,
         {"B.zip", "A.zip"},
         ""},
        {"the cut falls inside a game of the source: the whole game goes",
         {{"C.zip"}, {"B (U) [b1].zip"}, {"A (U).zip"}, {"B (U) [!].zip"}, {"A (J).zip"}},
         3,
         0,
         {"A (J).zip", "A (U).zip"},
         "3 matching files of 2 games beyond the limit of 3 files a run takes, neither scored "
         "nor copied: in the source the 2 games from \"B (U) [!].zip\" on (\"B (U) [!].zip\", "
         "\"B (U) [b1].zip\" and \"C.zip\")"},
        {"a tree: whole folders, then whole games of the folder the limit crosses",
         SmallTree(),
         4,
         0,
         {"A/X (E).zip", "A/X (U).zip", "B/P.zip"},
         "4 matching files of 3 games beyond the limit of 4 files a run takes, neither scored "
         "nor copied: in \"B\" the 1 game from \"B/Q (E).zip\" on (\"B/Q (E).zip\" and "
         "\"B/Q (U).zip\"); the folders \"C\" (1 file) and \"D\" (1 file)"},
        {"a tree cut between two folders, the folders named up to a bound",
         SmallTree(),
         5,
         1,
         {"A/X (E).zip", "A/X (U).zip", "B/P.zip", "B/Q (E).zip", "B/Q (U).zip"},
         "2 matching files of 2 games beyond the limit of 5 files a run takes, neither scored "
         "nor copied: the folders \"C\" (1 file) and 1 more folder"},
        {"a first game larger than the limit is the one cut inside a game",
         {{"G (U).zip"}, {"G (E).zip"}, {"G (J).zip"}},
         2,
         0,
         {"G (E).zip", "G (J).zip"},
         "1 matching file of 1 game beyond the limit of 2 files a run takes, neither scored nor "
         "copied: in the source the 1 game from \"G (U).zip\" on (\"G (U).zip\")"},
    };
    const varevor::ReleaseRules rules = varevor::DefaultSelectionSettings().releaseRules;
    for (const Case& c : cases) {
        // KeepWholeSets sorts and shortens the vector it is given, so it works on a copy; the size
        // of the case's own list is still needed for the count below.
        std::vector<Candidate> candidates = c.candidates;
        const varevor::LeftOutByLimit leftOut = varevor::KeepWholeSets(rules, candidates, c.limit);
        EXPECT_EQ(PathsOf(candidates), c.kept) << c.what;
        // Kept and left-out files add up to the input, so no file may vanish without being
        // counted.
        EXPECT_EQ(leftOut.files, static_cast<int>(c.candidates.size() - c.kept.size())) << c.what;
        // foldersNamed bounds how many whole folders are named: 1 gives "C" and "1 more folder",
        // while 0 sets no bound and names both "C" and "D".
        EXPECT_EQ(varevor::LeftOutText(leftOut, c.foldersNamed), c.text) << c.what;
    }
}

// 25,100 games of a clean and a bad dump each, 50,200 files: the run takes
// 25,000 games whole and chooses the clean dump of every one of them; the
// last 100 games are left out whole, said in the classic words and named
// in results.txt and the JSON report.
TEST_F(RunTest, LimitKeepsEveryGameWholeSoTheCleanDumpIsChosen) {
    constexpr int kGames = 25100;
    for (int i = 0; i < kGames; ++i) {
        // Counting from 100000 gives every number six digits, so the order of the names as text is
        // that of the numbers. The 25,000 games kept are then 100000 to 124999, and 125000 is the
        // first one left out.
        const std::string game = "Game " + std::to_string(100000 + i);
        // The temporary stream creates an empty file and closes it at the end of the statement.
        // "[!]" and "[b1]" mark the clean and the bad dump of one game.
        std::ofstream(source / (game + " (U) [!].zip")).flush();
        std::ofstream(source / (game + " (U) [b1].zip")).flush();
    }
    context.dryRun = true;

    varevor::PerformCopy(context);

    // found counts the files after the cut, so found and ignored together make the 50,200 files on
    // disk.
    EXPECT_EQ(context.outcome.found, varevor::MAX_ROM_FILES);
    EXPECT_EQ(context.outcome.ignored, 200);
    EXPECT_EQ(context.outcome.chosen, 25000);
    // The winners are indices into the candidates the run kept. ASSERT ends the test at the first
    // bad dump chosen instead of reporting up to 25,000 of them.
    for (const int32_t winner : context.tables.winners) {
        const std::string& name = context.tables.candidates[static_cast<std::size_t>(winner)].name;
        ASSERT_NE(name.find("[!]"), std::string::npos) << name;
    }
    // The table itself was shortened, and its last game is complete: "[b1]" sorts after "[!]", so
    // the bad dump of game 124999 comes last.
    EXPECT_EQ(context.tables.candidates.back().name, "Game 124999 (U) [b1].zip");
    EXPECT_NE(std::find(ui.statuses.begin(), ui.statuses.end(),
                        "Only the first 50000 matching files are used - 200 ignored"),
              ui.statuses.end());
    // The size is asserted first because the next check indexes the list. Only the first of the
    // two messages is compared.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0],
              std::make_pair(std::string("Warning"),
                             std::string("200 matching files were ignored: a run takes at most "
                                         "50000 files\n")));

    // The sentence names three files and counts the rest: 200 - 3 = 197.
    const std::string named =
        "Left out: 200 matching files of 100 games beyond the limit of 50000 files a run takes, "
        "neither scored nor copied: in the source the 100 games from \"Game 125000 (U) [!].zip\" "
        "on (\"Game 125000 (U) [!].zip\", \"Game 125000 (U) [b1].zip\", \"Game 125001 (U) "
        "[!].zip\" and 197 more files)";
    EXPECT_EQ(SplitLines(ReadFile(data / "varevor.log")).back(), named);
    const std::vector<std::string> results = SplitLines(ReadFile(data / "results.txt"));
    // With fewer than two lines, size() - 2 would wrap around to a huge index. The sentence has to
    // be the last line, set off by an empty one.
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[results.size() - 2], "");
    EXPECT_EQ(results.back(), named);

    const nlohmann::json report = nlohmann::json::parse(varevor::JsonRunReport(context));
    EXPECT_EQ(report.at("totals").at("ignored"), 200);
    // at() throws when a member is missing, which fails the test cleanly; operator[] on a const
    // JSON value has no defined result for a missing key.
    const nlohmann::json& leftOut = report.at("left_out");
    EXPECT_EQ(leftOut.at("files"), 200);
    EXPECT_EQ(leftOut.at("games"), 100);
    // The files lie directly in the source, so the folder that was cut has an empty directory. No
    // other folder exists, which is why the list of whole folders below is empty.
    EXPECT_EQ(leftOut.at("cut_folder").at("directory"), "");
    EXPECT_EQ(leftOut.at("cut_folder").at("games"), 100);
    EXPECT_EQ(leftOut.at("cut_folder").at("first_names").at(0).at("name"),
              "Game 125000 (U) [!].zip");
    EXPECT_TRUE(leftOut.at("folders").empty());
}

// Within the limit the reports say nothing of it: no "left_out" member.
TEST_F(RunTest, RunWithinTheLimitNamesNothingLeftOut) {
    AddRoms({"Alpha (U).zip", "Alpha (J).zip"});
    context.dryRun = true;

    varevor::PerformCopy(context);

    const nlohmann::json report = nlohmann::json::parse(varevor::JsonRunReport(context));
    EXPECT_FALSE(report.contains("left_out"));
    // rfind with position 0 can match only at the start of the line, so this checks that no line
    // begins with "Left out".
    for (const std::string& line : SplitLines(ReadFile(data / "results.txt")))
        EXPECT_EQ(line.rfind("Left out", 0), std::string::npos) << line;
}

}  // namespace
}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
// A run with a clone list from a file: the regional titles of one game are
// one set, one of them is chosen, and every report names the list and the
// group; the same run without a list chooses each title as before.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/selection_reason.h"
#include "engine/text_field.h"
#include "run/report/csv_report.h"
#include "run/report/json_report.h"
#include "run/run_driver.h"
#include "settings/clone_lists.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using Json = nlohmann::json;

// Written into the list file as its description name and then looked for in the log, the summary
// line, the JSON report and the why-line, so the file and the expectations can't drift apart.
constexpr const char* LIST_NAME = "Nintendo - Super Nintendo Entertainment System (No-Intro)";

// The three Contra files have different titles and meet in one set through the list alone. The two
// Cybernator files share a title, so they are one set with or without a list: 2 winners with it, 4
// without.
const char* const NAMES[] = {
    "Contra III - The Alien Wars (USA).sfc",
    "Contra Spirits (Japan).sfc",
    "Super Probotector - Alien Rebels (Europe).sfc",
    "Cybernator (USA).sfc",
    "Cybernator (USA) (Beta).sfc",
};

class CloneListRunTest : public RunTest {
protected:
    // The base fixture goes first, because the lines below work on the folder, context and ui it
    // holds.
    void SetUp() override {
        RunTest::SetUp();
        AddRoms(std::vector<std::string>(std::begin(NAMES), std::end(NAMES)));
        context.settings.optionStruct = Taking({"sfc"});
        varevor::OptionSettings& options = context.settings.optionStruct;
        const char* regions[] = {"USA", "Europe", "Japan"};
        const int points[] = {230, 170, 110};
        // Code and points of a region must stand in the same row. The points differ, so region
        // alone settles the Contra set: 230 for USA beats 170 for Europe and 110 for Japan.
        for (int row = 0; row < 3; ++row) {
            options.regionInclude[row] = 1;
            varevor::SetFieldText(options.regionCode[row], regions[row]);
            options.regionPoints[row] = points[row];
        }
        const fs::path list = folder.path() / "snes.json";
        // The search terms are bare titles, without region or extension. Cybernator is left out of
        // the list on purpose: its candidates show what the reports say of a file that no group
        // covers.
        WriteFile(list, std::string(R"({"description": {"name": ")") + LIST_NAME + R"("},
            "variants": [{"group": "Contra III - The Alien Wars", "titles": [
                {"searchTerm": "Contra III - The Alien Wars"}, {"searchTerm": "Contra Spirits"},
                {"searchTerm": "Super Probotector - Alien Rebels"}]}]})");
        context.dryRun = true;
        ui.confirmAnswer = true;
        listSetting.mode = varevor::CloneListSetting::Mode::File;
        listSetting.value = list.string();
    }

    // Filled in by SetUp but not yet put into the context: a run uses the list once a test assigns
    // this to context.groups.
    varevor::CloneListSetting listSetting;
};

TEST_F(CloneListRunTest, TheTitlesOfOneGameAreOneSetAndTheReportsNameTheList) {
    context.groups = listSetting;
    varevor::PerformCopy(context);
    ASSERT_TRUE(context.outcome.selected);
    const varevor::RunTables& tables = context.tables;
    // Winners are indices into tables.candidates, so the count is asserted before the first one is
    // looked up.
    ASSERT_EQ(tables.winners.size(), 2u);  // Contra III and Cybernator
    EXPECT_EQ(tables.candidates[tables.winners[0]].name, "Contra III - The Alien Wars (USA).sfc");
    EXPECT_EQ(context.outcome.summary.games, 2);
    // Three files carry the group, yet 2 are counted as joined, and the Cybernator pair adds
    // nothing to the sentence.
    EXPECT_EQ(context.outcome.summary.joinedGames,
              std::vector<std::string>{"1 game had several titles: 2 files joined to their game "
                                       "by the " +
                                       std::string(LIST_NAME) + " clone list"});

    const std::string log = ReadFile(data / "varevor.log");
    // With position 0, rfind matches at the very start or not at all, so the list has to be named
    // on the first line of the log.
    EXPECT_EQ(log.rfind("Clone list of the source: " + std::string(LIST_NAME), 0), 0u) << log;
    const std::string results = ReadFile(data / "results.txt");
    EXPECT_NE(results.find("\n1 game had several titles"), std::string::npos) << results;

    const Json report = Json::parse(varevor::JsonRunReport(context));
    ASSERT_EQ(report.at("clone_lists").size(), 1u);
    EXPECT_EQ(report.at("clone_lists")[0].at("list"), LIST_NAME);
    EXPECT_EQ(report.at("clone_lists")[0].at("directory"), "");
    // A run with a list gives every candidate the group key; it is null where the list says
    // nothing of the title.
    for (const Json& candidate : report.at("candidates")) {
        const std::string name = candidate.at("name");
        const bool contra = name.rfind("Cyber", 0) != 0;
        if (contra) {
            EXPECT_EQ(candidate.at("group"), "Contra III - The Alien Wars") << name;
        } else {
            EXPECT_TRUE(candidate.at("group").is_null()) << name;
        }
    }
    const std::string csv = varevor::CsvRunReport(context);
    // The line end after "group" pins it as the last column, and the next check does the same for
    // its value.
    EXPECT_NE(csv.find("directory,archive,member,group\r\n"), std::string::npos);
    EXPECT_NE(csv.find(",Contra III - The Alien Wars\r\n"), std::string::npos);

    // The why-line of the Japanese title names the winner and the list.
    for (std::size_t i = 0; i < tables.candidates.size(); ++i) {
        // ExplainSelection takes an index, so the Japanese title is looked up by name instead of
        // relying on the order of NAMES.
        if (tables.candidates[i].name != "Contra Spirits (Japan).sfc") continue;
        EXPECT_EQ(varevor::ExplainSelection(context.settings, tables.candidates, tables.records,
                                            static_cast<int>(i), &tables.groups),
                  "Outranked by Contra III - The Alien Wars (USA).sfc: the same game as Contra "
                  "Spirits (Japan).sfc by the " +
                      std::string(LIST_NAME) +
                      " clone list, 230 points against 110 (more region points)");
    }
}

TEST_F(CloneListRunTest, WithoutAListEveryTitleIsAGameAndTheReportsSayNothingOfLists) {
    // Both passes share one context and the same files. The second turns 4 winners into 2, which
    // shows that the setting makes the difference and that a run doesn't keep the sets of the one
    // before.
    for (const varevor::CloneListSetting::Mode mode :
         {varevor::CloneListSetting::Mode::None, varevor::CloneListSetting::Mode::File}) {
        context.groups = mode == varevor::CloneListSetting::Mode::None ? varevor::CloneListSetting{}
                                                                       : listSetting;
        varevor::PerformCopy(context);
        const std::string log = ReadFile(data / "varevor.log");
        const Json report = Json::parse(varevor::JsonRunReport(context));
        if (mode == varevor::CloneListSetting::Mode::File) {
            EXPECT_EQ(context.tables.winners.size(), 2u);
            continue;
        }
        // Contra III, Contra Spirits, Super Probotector and one of the two Cybernator files.
        EXPECT_EQ(context.tables.winners.size(), 4u);
        EXPECT_EQ(log.find("Clone list"), std::string::npos);
        // The keys must be absent, not null or empty, so a report without a list looks different
        // from one whose list matched nothing.
        EXPECT_FALSE(report.contains("clone_lists"));
        EXPECT_FALSE(report.at("candidates")[0].contains("group"));
        EXPECT_TRUE(context.outcome.summary.cloneLists.empty());
        // Searches the whole text, header and rows alike; it works because none of the file names
        // contains the word.
        EXPECT_EQ(varevor::CsvRunReport(context).find("group"), std::string::npos);
    }
}

}  // namespace
}  // namespace varevor_test

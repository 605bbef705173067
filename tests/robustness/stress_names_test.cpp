// SPDX-License-Identifier: GPL-3.0-or-later
// Names that stress the rules: bytes that are not UTF-8, names of 255 bytes,
// names made only of brackets, wildcard characters and leading dots, and
// more files than a run takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_driver.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

class StressNames : public RunTest {};

TEST_F(StressNames, OddNamesAreScoredGroupedAndCopiedWhole) {
    const std::string longTitle(240, 'L');
    const std::string longWinner = longTitle + " (U) [!].zip";  // 252 bytes
    const std::string longLoser = longTitle + " (J) [b].zip";
    ASSERT_LE(longWinner.size(), 255u);
    const std::vector<std::string> names = {
        "Caf\xe9 \xff\xfe (U) [!].zip",  // Latin-1 bytes, not UTF-8
        "Caf\xe9 \xff\xfe (J).zip",
        "()[]().zip",
        "[][].zip",
        "*Star? [Wild] (U).zip",
        "*Star? [Wild] (J).zip",
        ".hidden (U).zip",
        "..double (E).zip",
        longWinner,
        longLoser,
    };
    AddRoms(names);
    // Art named with wildcard characters must match only its own game.
    AddArtSlot(0, 20, {"*.png", "*Star? [Wild] (J).png"}, "art");
    const Snapshot before = TakeSnapshot(source);

    varevor::PerformCopy(context);

    EXPECT_EQ(context.outcome.found, static_cast<int>(names.size()));
    ASSERT_NE(RecordOf(longWinner), nullptr);
    EXPECT_EQ(RecordOf(longWinner)->regionPoints, 10) << "a tag past byte 199 must still count";
    EXPECT_EQ(RecordOf(longWinner)->optionPoints, 10);
    EXPECT_EQ(RecordOf("*Star? [Wild] (J).zip")->artPoints, 20);
    EXPECT_EQ(RecordOf("*Star? [Wild] (U).zip")->artPoints, 0);
    EXPECT_EQ(RecordOf("Caf\xe9 \xff\xfe (U) [!].zip")->setNumber,
              RecordOf("Caf\xe9 \xff\xfe (J).zip")->setNumber);

    EXPECT_EQ(TakeSnapshot(source), before);
    const Snapshot copied = TakeSnapshot(destination);
    EXPECT_EQ(copied.count(longWinner), 1u);
    EXPECT_EQ(copied.count(longLoser), 0u);
    EXPECT_EQ(copied.count("Caf\xe9 \xff\xfe (U) [!].zip"), 1u);
    EXPECT_EQ(copied.count("*Star? [Wild] (J).zip"), 1u) << "art lifts the (J) dump above the (U)";
    for (const auto& [name, contents] : copied)
        EXPECT_EQ(contents, ReadFile(source / name)) << name;
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Copy Complete");
}

// One file more than a run takes: the first 50000 are used, the user hears
// about the one left out, and nothing is copied beyond the chosen files.
TEST_F(StressNames, FileBeyondTheCapacityIsIgnoredWithAWarning) {
    const int files = varevor::MAX_ROM_FILES + 1;
    for (int i = 0; i < files; ++i) {
        // Empty files keep the fixture cheap; names make 50001 one-file sets.
        const std::string name = "G" + std::to_string(i) + ".zip";
        std::ofstream(source / name).flush();
    }
    context.dryRun = true;

    varevor::PerformCopy(context);

    EXPECT_EQ(context.outcome.found, varevor::MAX_ROM_FILES);
    EXPECT_EQ(context.outcome.ignored, 1);
    EXPECT_EQ(context.outcome.chosen, varevor::MAX_ROM_FILES);
    // Said before the run's last word, and counted in its summary.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].first, "Warning");
    EXPECT_NE(ui.messages[0].second.find("1 matching file was ignored"), std::string::npos)
        << ui.messages[0].second;
    EXPECT_EQ(ui.messages[1].first, "Dry Run");
    ASSERT_EQ(ui.summaries.size(), 1u);
    EXPECT_EQ(ui.summaries[0].beyondLimit, 1);
    EXPECT_EQ(ui.summaries[0].files, varevor::MAX_ROM_FILES);
    EXPECT_TRUE(EntryNames(destination).empty());
}

}  // namespace
}  // namespace varevor_test

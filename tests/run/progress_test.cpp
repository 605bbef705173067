// SPDX-License-Identifier: GPL-3.0-or-later
// The progress panel during a run: status lines, captions, chart steps and
// percent texts, and what a cancel pressed at each point of the run leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "run/art/art_index.h"
#include "run/copy/copy_stage.h"
#include "run/run_driver.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// Records how many chart steps had arrived each time a percent text was
// shown, that is after each file of a pass.
class StepTracingUi : public varevor::RecordingUi {
public:
    std::vector<int> stepsAfterFile;
    bool SetPercentText(std::string_view text) override {
        const bool shown = RecordingUi::SetPercentText(text);
        if (shown) stepsAfterFile.push_back(plotSteps);
        return shown;
    }
};

class ProgressTest : public RunTest {};

TEST_F(ProgressTest, StatusLinesCaptionsAndProgressOfARunThatCopies) {
    const std::vector<std::string> names = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"};
    AddRoms({"Charlie (U).zip", "Alpha (U).zip", "Bravo (U).zip"});
    const Snapshot sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    EXPECT_EQ(
        ui.confirms,
        Messages({{"Results Option",
                   "Would you like to display the point assignment results before copying?"}}));
    EXPECT_FALSE(context.outcome.showResults);
    EXPECT_EQ(ui.statuses, FullStatusSequence(source.string(), 3));
    EXPECT_EQ(ui.captions, (std::vector<std::string>{"Searching for artwork files",
                                                     "Copying files to destination"}));
    // Both passes show every file in sorted order, fill the chart once and
    // end at 100 %.
    std::vector<std::string> files = names;
    files.insert(files.end(), names.begin(), names.end());
    EXPECT_EQ(ui.currentFiles, files);
    const std::vector<std::string> percents = {"33.3% Complete", "66.7% Complete",
                                               "100.0% Complete"};
    std::vector<std::string> bothPasses = percents;
    bothPasses.insert(bothPasses.end(), percents.begin(), percents.end());
    EXPECT_EQ(ui.percents, bothPasses);
    EXPECT_EQ(ui.plotSteps, 2000);
    // Events run once per status line and after the first file of each pass.
    EXPECT_EQ(ui.eventCalls, 7 + 1 + 1);
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(3)}}));
    EXPECT_EQ(ui.progressOpened, 1);
    EXPECT_EQ(ui.progressDiscarded, 1);
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(ui.failedUpdates, 0);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(names));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// Each pass sends the chart floor(1000 * (i + 1) / count) steps in all by
// the end of file i, so exactly 1000 for the whole pass.
struct StepCase {
    int count;
    std::vector<int> stepsAfterFile;  // empty: only the total is checked
    std::vector<std::string> percents;
};

const std::vector<StepCase>& StepCases() {
    static const std::vector<StepCase> cases = {
        {1, {1000}, {"100.0% Complete"}},
        {3, {333, 666, 1000}, {"33.3% Complete", "66.7% Complete", "100.0% Complete"}},
        {7,
         {142, 285, 428, 571, 714, 857, 1000},
         {"14.3% Complete", "28.6% Complete", "42.9% Complete", "57.1% Complete", "71.4% Complete",
          "85.7% Complete", "100.0% Complete"}},
        {3000, {}, {}},
    };
    return cases;
}

// Candidates "Game 0.zip" ... of the run, every one of them chosen.
void LoadNumberedNames(varevor::RunTables& tables, int count) {
    for (int i = 0; i < count; ++i) {
        tables.candidates.push_back({"Game " + std::to_string(i) + ".zip"});
        tables.winners.push_back(i);
    }
}

void ExpectSteps(const StepTracingUi& ui, const StepCase& c) {
    EXPECT_EQ(ui.plotSteps, 1000) << "count " << c.count;
    ASSERT_EQ(ui.stepsAfterFile.size(), static_cast<std::size_t>(c.count));
    if (!c.stepsAfterFile.empty()) {
        EXPECT_EQ(ui.stepsAfterFile, c.stepsAfterFile);
    }
    if (!c.percents.empty()) {
        EXPECT_EQ(ui.percents, c.percents);
    }
    EXPECT_EQ(ui.percents.back(), "100.0% Complete");
    // Every file gets 0 steps or more, never a step taken back.
    for (std::size_t i = 1; i < ui.stepsAfterFile.size(); ++i) {
        EXPECT_GE(ui.stepsAfterFile[i], ui.stepsAfterFile[i - 1]);
    }
}

TEST(ProgressSteps, ArtPassFillsTheChartOnce) {
    for (const StepCase& c : StepCases()) {
        StepTracingUi ui;
        varevor::RunContext context{ui};
        context.settings = varevor::DefaultSelectionSettings();
        ui.OpenProgressPanel([] {});
        LoadNumberedNames(context.tables, c.count);
        EXPECT_EQ(ArtPassOver(context), 0);
        EXPECT_EQ(ui.captions, std::vector<std::string>{"Searching for artwork files"});
        ExpectSteps(ui, c);
        // Events are processed after the files 0, 5, 10 ...
        EXPECT_EQ(ui.eventCalls, (c.count + 4) / 5);
    }
}

TEST(ProgressSteps, CopyStageFillsTheChartOnce) {
    TempFolder folder;
    const fs::path source = folder.Make("source");
    const fs::path destination = folder.Make("destination");
    for (const StepCase& c : StepCases()) {
        if (c.count > 10) continue;  // the art pass covers the large count
        StepTracingUi ui;
        varevor::RunContext context{ui};
        context.source = source.string();
        context.destination = destination.string();
        context.settings = varevor::DefaultSelectionSettings();
        ui.OpenProgressPanel([] {});
        LoadNumberedNames(context.tables, c.count);
        for (int i = 0; i < c.count; ++i) {
            WriteFile(source / context.tables.candidates[i].name, "rom " + std::to_string(i));
        }
        EXPECT_FALSE(CopyStageOver(context).cancelled);
        EXPECT_EQ(ui.captions, std::vector<std::string>{"Copying files to destination"});
        ExpectSteps(ui, c);
        EXPECT_EQ(ui.messages,
                  Messages({{"Copy Complete", std::to_string(c.count) +
                                                  " files copied have been copied to " +
                                                  destination.string() + "\n"}}));
        EXPECT_EQ(TakeSnapshot(destination), TakeSnapshot(source));
    }
}

TEST(ProgressSteps, ArtPassOverNoFilesPreparesThePanelOnly) {
    varevor::RecordingUi ui;
    varevor::RunContext context{ui};
    context.settings = varevor::DefaultSelectionSettings();
    ui.OpenProgressPanel([] {});
    EXPECT_EQ(ArtPassOver(context), 0);
    EXPECT_EQ(ui.captions, std::vector<std::string>{"Searching for artwork files"});
    EXPECT_EQ(ui.plotSteps, 0);
    EXPECT_TRUE(ui.currentFiles.empty());
    EXPECT_EQ(ui.eventCalls, 0);
}

// A cancel pressed inside a chosen event-processing call. Seven files, one
// set each, no artwork. The calls of a run, counted from 1:
//   1 to 4   after the first four status lines (scan ... "Looking for
//            matching artwork files")
//   5, 6     art pass, after files 0 and 5
//   7 to 9   after "Saving debuglog to file", "Finding the best ROM of each
//            set" and "Preparing to copy files..."
//   10, 11   copy stage, after files 0 and 5
struct CancelCase {
    const char* what;
    int eventCall;
    int statusLines;    // status lines shown before the cancel
    int artFilesShown;  // files the art pass reached
    int plotSteps;      // steps the chart received in all
    bool logWritten;
    std::vector<std::string> copied;
    Messages messages;
};

const std::vector<std::string> kSevenRoms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip",
                                             "Delta (U).zip", "Echo (U).zip",  "Foxtrot (U).zip",
                                             "Golf (U).zip"};

std::vector<std::string> FirstRoms(int n) {
    return std::vector<std::string>(kSevenRoms.begin(), kSevenRoms.begin() + n);
}

class CancelAt : public RunTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelAt, LaterStagesAreSkipped) {
    const CancelCase& c = GetParam();
    AddRoms(kSevenRoms);
    const Snapshot sourceBefore = TakeSnapshot(source);
    WriteFile(data / "varevor.log", "from an earlier run\n");
    ui.cancelAtEventCall = c.eventCall;

    EXPECT_EQ(varevor::PerformCopy(context), 0);

    const std::vector<std::string> allStatuses = FullStatusSequence(source.string(), 7);
    EXPECT_EQ(ui.statuses,
              std::vector<std::string>(allStatuses.begin(), allStatuses.begin() + c.statusLines));
    // Nothing processes events once the cancel is in.
    EXPECT_EQ(ui.eventCalls, c.eventCall);
    EXPECT_TRUE(context.cancel.Cancelled());
    EXPECT_TRUE(context.outcome.cancelled);
    const int artFiles = static_cast<int>(std::min<std::size_t>(ui.currentFiles.size(), 7));
    EXPECT_EQ(artFiles, c.artFilesShown);
    EXPECT_EQ(ui.plotSteps, c.plotSteps);
    if (c.logWritten) {
        EXPECT_EQ(SplitLines(ReadFile(data / "varevor.log")).size(), 7u);
    } else {
        EXPECT_EQ(ReadFile(data / "varevor.log"), "from an earlier run\n");
    }
    EXPECT_FALSE(fs::exists(data / "results.txt"));
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(c.copied));
    EXPECT_EQ(ui.messages, c.messages);
    EXPECT_EQ(ui.progressDiscarded, 1);
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Run, CancelAt,
    ::testing::Values(
        CancelCase{"AfterScanStatus", 1, 1, 0, 0, false, {}, {}},
        CancelCase{"AfterSortingStatus", 2, 2, 0, 0, false, {}, {}},
        CancelCase{"AfterParsingStatus", 3, 3, 0, 0, false, {}, {}},
        CancelCase{"AfterArtworkStatus", 4, 4, 0, 0, false, {}, {}},
        // The art pass stops at its next panel update: the next file's
        // name can no longer be shown.
        CancelCase{"ArtPassFirstFile", 5, 4, 1, 142, false, {}, {}},
        CancelCase{"ArtPassSixthFile", 6, 4, 6, 857, false, {}, {}},
        CancelCase{"AfterDebugLogStatus", 7, 5, 7, 1000, false, {}, {}},
        CancelCase{"AfterBestRomStatus", 8, 6, 7, 1000, false, {}, {}},
        CancelCase{"AfterPreparingStatus", 9, 7, 7, 1000, true, {}, {}},
        CancelCase{"CopyFirstFile",
                   10,
                   7,
                   7,
                   1142,
                   true,
                   FirstRoms(1),
                   {{"Copy Cancelled", "File copy cancelled - 1 of 7 files copied\n"}}},
        CancelCase{"CopySixthFile",
                   11,
                   7,
                   7,
                   1857,
                   true,
                   FirstRoms(6),
                   {{"Copy Cancelled", "File copy cancelled - 6 of 7 files copied\n"}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ProgressTest, RunAfterACancelledRunStartsAfresh) {
    AddRoms(kSevenRoms);
    const Snapshot sourceBefore = TakeSnapshot(source);
    ui.cancelAtEventCall = 5;
    varevor::PerformCopy(context);
    ASSERT_TRUE(context.cancel.Cancelled());

    varevor::RecordingUi second;
    varevor::RunContext secondContext{second, context};
    secondContext.source = source.string();
    secondContext.destination = destination.string();
    secondContext.dataDirectory = data;
    secondContext.settings = context.settings;
    // A context kept from a cancelled run (the desktop program keeps one)
    // starts its next run uncancelled.
    secondContext.cancel = context.cancel;
    varevor::PerformCopy(secondContext);

    EXPECT_FALSE(secondContext.cancel.Cancelled());
    EXPECT_FALSE(secondContext.outcome.cancelled);
    EXPECT_EQ(second.progressOpened, 1);
    EXPECT_EQ(second.statuses, FullStatusSequence(source.string(), 7));
    EXPECT_EQ(second.messages, Messages({{"Copy Complete", CopyCompleteText(7)}}));
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(kSevenRoms));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

}  // namespace
}  // namespace varevor_test

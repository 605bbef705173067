// SPDX-License-Identifier: GPL-3.0-or-later
// "varevor.log", "results.txt" and the results panel's two buttons, on a
// collection whose scoring is worked out by hand in sample_collection.h.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/run_driver.h"
#include "run/run_lock.h"
#include "tests/support/run_test_support.h"
#include "tests/support/sample_collection.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

class ReportTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        art = folder.Make("art");
        WriteSampleCollection(source, art);
        ApplySampleSettings(context.settings, art);
        sourceBefore = TakeSnapshot(source);
    }

    fs::path art;
    Snapshot sourceBefore;
};

TEST_F(ReportTest, ContinueWritesLogAndReportThenCopiesTheWinners) {
    ui.confirmAnswer = true;
    ui.resultsAnswer = varevor::ResultsButton::Continue;

    varevor::PerformCopy(context);

    EXPECT_TRUE(context.outcome.showResults);
    EXPECT_EQ(ReadFile(data / "varevor.log"), SampleDebugLog());
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_EQ(ui.reportsShown, std::vector<std::string>{SampleResults()});
    // The copy starts from the results panel, after its own status line.
    EXPECT_EQ(ui.statuses, FullStatusSequence(source.string(), 6));
    EXPECT_EQ(ui.captions, (std::vector<std::string>{"Searching for artwork files",
                                                     "Copying files to destination"}));
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(2)}}));
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    EXPECT_EQ(ReadFile(art / "Other (J).png"), "picture");
}

TEST_F(ReportTest, CancelOnTheResultsPanelCopiesNothing) {
    ui.confirmAnswer = true;
    ui.resultsAnswer = varevor::ResultsButton::Cancel;

    varevor::PerformCopy(context);

    EXPECT_EQ(ReadFile(data / "varevor.log"), SampleDebugLog());
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_EQ(ui.reportsShown.size(), 1u);
    const std::vector<std::string> all = FullStatusSequence(source.string(), 6);
    EXPECT_EQ(ui.statuses, std::vector<std::string>(all.begin(), all.end() - 1));
    EXPECT_EQ(ui.captions, std::vector<std::string>{"Searching for artwork files"});
    EXPECT_EQ(ui.messages, Messages({{"Copy Cancelled", "File copy cancelled - no files copied"}}));
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(ui.progressDiscarded, 1);
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_TRUE(context.outcome.cancelled);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(ReportTest, WithoutTheReportTheLogIsWrittenAndTheReportIsNot) {
    ui.confirmAnswer = false;
    WriteFile(data / "varevor.log", std::string(5000, 'x'));  // longer than the new log

    varevor::PerformCopy(context);

    EXPECT_FALSE(context.outcome.showResults);
    EXPECT_EQ(ReadFile(data / "varevor.log"), SampleDebugLog());
    EXPECT_FALSE(fs::exists(data / "results.txt"));
    EXPECT_TRUE(ui.reportsShown.empty());
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(2)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(ReportTest, SecondRunOverFewerFilesReportsOnlyItsOwnFiles) {
    ui.confirmAnswer = true;
    varevor::PerformCopy(context);
    ASSERT_EQ(SplitLines(ReadFile(data / "results.txt")).size(), 10u);

    // Leave set 2 alone in the source; the first run's names, records and
    // choices must not leak into the second.
    for (const char* name :
         {"Game (E).ZIP", "Game (U) [!].zip", "Game (U) [b].zip", "Game (U) [x].zip"}) {
        fs::remove(source / name);
    }
    fs::remove_all(destination);
    fs::create_directories(destination);
    varevor::RecordingUi second;
    second.confirmAnswer = true;
    varevor::RunContext secondContext{second, context};
    secondContext.source = source.string();
    secondContext.destination = destination.string();
    secondContext.dataDirectory = data;
    secondContext.settings = context.settings;

    varevor::PerformCopy(secondContext);

    EXPECT_EQ(secondContext.outcome.found, 2);
    EXPECT_EQ(ReadFile(data / "varevor.log"),
              "Region:   4 Option:   9 Text:   0 FileNum:   1 ExcludeFlag: 0 ArtPoints:  20 File: "
              "Other (J).zip\n"
              "Region:  10 Option: -10 Text:   0 FileNum:   1 ExcludeFlag: 2 ArtPoints:   0 File: "
              "Other (U) [h].zip\n"
              "Passed over: 1 file whose extension is not enabled (1 .txt)\n");
    const std::string results =
        "Result    | Points(reg/opt/txt/art)| Filename\n"
        "\n"
        "WILL COPY |    13 (  4/  9/  0/ 20)| Other (J).zip\n"
        "Low Points|     0 ( 10/-10/  0/  0)| Other (U) [h].zip\n"
        "\n"
        "Passed over: 1 file whose extension is not enabled (1 .txt)\n";
    EXPECT_EQ(ReadFile(data / "results.txt"), results);
    EXPECT_EQ(second.reportsShown, std::vector<std::string>{results});
    EXPECT_EQ(second.currentFiles,
              (std::vector<std::string>{"Other (J).zip", "Other (U) [h].zip", "Other (J).zip"}));
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Other (J).zip"}));
    EXPECT_EQ(second.messages, Messages({{"Copy Complete", CopyCompleteText(1)}}));
}

TEST_F(ReportTest, UnwritableReportEndsTheRunWithAnError) {
    // A data "directory" that is a regular file: neither file can be made.
    const fs::path blocked = folder.path() / "blocked";
    WriteFile(blocked, "a file, not a directory");
    context.dataDirectory = blocked;
    ui.confirmAnswer = true;

    varevor::PerformCopy(context);

    // The log's failure is told first; the report's ends the run.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_NE(ui.messages[0].second.find("varevor.log"), std::string::npos)
        << ui.messages[0].second;
    EXPECT_EQ(ui.messages[1].first, "Error");
    EXPECT_NE(ui.messages[1].second.find("results.txt"), std::string::npos)
        << ui.messages[1].second;
    EXPECT_TRUE(ui.reportsShown.empty());
    EXPECT_EQ(ui.progressDiscarded, 1);
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_TRUE(context.outcome.reportFailed);
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(ReadFile(blocked), "a file, not a directory");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// A log that cannot be written is reported with its path and reason; the
// copy still goes ahead, and the outcome says so (the command line exits 1).
TEST_F(ReportTest, UnwritableLogIsReportedAndDoesNotStopACopy) {
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& folder)> arrange;  // returns the data directory
        const char* reason;
        bool needsAccessDenied;
    };
    const Case cases[] = {
        {"data directory is a file",
         [](const fs::path& f) {
             WriteFile(f / "blocked", "a file, not a directory");
             return f / "blocked";
         },
         "Not a directory", false},
        {"a directory stands at varevor.log",
         [](const fs::path& f) {
             fs::create_directories(f / "dirlog" / "varevor.log");
             return f / "dirlog";
         },
         "Is a directory", false},
        {"read-only data directory",
         [](const fs::path& f) {
             fs::create_directories(f / "readonly");
             fs::permissions(f / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
             return f / "readonly";
         },
         "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAccessDenied && ::geteuid() == 0) continue;  // root writes there anyway
        fs::remove_all(destination);
        fs::create_directories(destination);
        ui.messages.clear();
        context.dataDirectory = c.arrange(folder.path());
        const Snapshot dataBefore = fs::is_directory(context.dataDirectory)
                                        ? TakeSnapshot(context.dataDirectory)
                                        : Snapshot{};

        varevor::PerformCopy(context);

        EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
        EXPECT_EQ(ui.messages,
                  Messages({{"Error", "Could not write the log " +
                                          (context.dataDirectory / "varevor.log").string() + ": " +
                                          c.reason + " - the run goes on without it\n"},
                            {"Copy Complete", CopyCompleteText(2)}}));
        EXPECT_TRUE(context.outcome.logFailed);
        if (fs::is_directory(context.dataDirectory)) {
            EXPECT_EQ(TakeSnapshot(context.dataDirectory), dataBefore);
        }
        EXPECT_EQ(TakeSnapshot(source), sourceBefore);
        fs::permissions(context.dataDirectory, fs::perms::owner_all);
    }
}

// The figures given to the UI before anything is copied: the sample's
// results counted by kind, the bytes of its two winners, and the files the
// run wrote; on the report path before the results panel, otherwise before
// the copy stage's first file.
TEST_F(ReportTest, SummaryComesBeforeTheCopyWithTheSelectionsFigures) {
    const std::uint64_t winnerBytes =
        ReadFile(source / "Game (U) [!].zip").size() + ReadFile(source / "Other (J).zip").size();
    for (const bool report : {true, false}) {
        SCOPED_TRACE(report ? "with the report" : "without the report");
        varevor::RecordingUi fresh;
        fresh.confirmAnswer = report;
        fs::remove(data / "results.txt");
        varevor::RunContext run{fresh, context};
        run.dataDirectory = data;

        varevor::PerformCopy(run);

        ASSERT_EQ(fresh.summaries.size(), 1u);
        const varevor::RunSummary& summary = fresh.summaries[0];
        EXPECT_EQ(summary.games, 2);
        EXPECT_EQ(summary.files, 6);
        EXPECT_EQ(summary.chosen, 2);
        EXPECT_EQ(summary.excluded, 1);
        EXPECT_EQ(summary.belowCutoff, 2);
        EXPECT_EQ(summary.outranked, 1);
        EXPECT_EQ(summary.beyondLimit, 0);
        EXPECT_EQ(summary.bytes, winnerBytes);
        EXPECT_EQ(summary.sizesUnknown, 0);
        EXPECT_EQ(summary.destination, destination.string());
        EXPECT_EQ(summary.logFile, data / "varevor.log");
        EXPECT_EQ(summary.resultsFile, report ? data / "results.txt" : fs::path());
        EXPECT_EQ(fresh.reportsShownAtSummary, 0u);
        // The copy stage names its two files after the summary.
        EXPECT_EQ(fresh.filesShownAtSummary + 2, fresh.currentFiles.size());
        EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    }
}

// A log that could not be written is not named as if it had been.
TEST_F(ReportTest, SummaryOfADryRunNamesOnlyTheFilesWritten) {
    fs::create_directories(data / "varevor.log");  // a log cannot replace a directory
    context.dryRun = true;

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.summaries.size(), 1u);
    EXPECT_EQ(ui.summaries[0].logFile, fs::path());
    EXPECT_EQ(ui.summaries[0].resultsFile, data / "results.txt");
    EXPECT_EQ(ui.messages.back(),
              (std::pair<std::string, std::string>{
                  "Dry Run", "Dry run - 2 files would be copied; nothing was copied\n"}));
    EXPECT_TRUE(EntryNames(destination).empty());
}

class WideNumbersTest : public RunTest {};

TEST_F(WideNumbersTest, ColumnsWidenInsteadOfCutting) {
    // "J" is worth -5000, the title word "Demo" 12345, art slot 0 1000.
    context.settings.optionStruct.regionPoints[4] = -5000;
    context.settings.textOptionStruct.textInclude[0] = 1;
    context.settings.textOptionStruct.textPoints[0] = 12345;
    AddArtSlot(0, 1000, {"Demo Game (U).png"}, "art");
    AddRoms({"Demo Game (U).zip", "Big (J).zip"});
    const Snapshot sourceBefore = TakeSnapshot(source);
    ui.confirmAnswer = true;

    varevor::PerformCopy(context);

    EXPECT_EQ(ReadFile(data / "varevor.log"),
              "Region: -5000 Option:   9 Text:   0 FileNum:   1 ExcludeFlag: 0 ArtPoints:   0 "
              "File: Big (J).zip\n"
              "Region:  10 Option:   9 Text: 12345 FileNum:   2 ExcludeFlag: 0 ArtPoints: 1000 "
              "File: Demo Game (U).zip\n");
    EXPECT_EQ(ReadFile(data / "results.txt"),
              "Result    | Points(reg/opt/txt/art)| Filename\n"
              "\n"
              "WILL COPY |  -4991 (-5000/  9/  0/  0)| Big (J).zip\n"
              "WILL COPY |  12364 ( 10/  9/12345/1000)| Demo Game (U).zip\n");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Big (J).zip", "Demo Game (U).zip"}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// Both files are replaced only by a complete new one: a write that fails
// part-way (here a file-size limit, as on a full disk) leaves the earlier
// run's files whole, and no temporary file behind. The run happens in a
// child process so that the limit touches nothing else.
TEST_F(ReportTest, FailedWriteKeepsTheEarlierLogAndReport) {
    for (int game = 0; game < 40; ++game) AddRoms({"Filler " + std::to_string(game) + " (U).zip"});
    WriteFile(data / "varevor.log", "log of an earlier run\n");
    WriteFile(data / "results.txt", "report of an earlier run\n");
    ui.confirmAnswer = true;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        varevor::PerformCopy(context);
        // Both failures are told: the log's, and the report's that ends the run.
        const bool reported = context.outcome.reportFailed && context.outcome.logFailed &&
                              ui.messages.size() == 2 && ui.messages[0].first == "Error" &&
                              ui.messages[0].second.find("varevor.log") != std::string::npos &&
                              ui.messages[1].first == "Error" &&
                              ui.messages[1].second.find("results.txt") != std::string::npos;
        ::_exit(reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed report was not reported";

    EXPECT_EQ(ReadFile(data / "varevor.log"), "log of an earlier run\n");
    EXPECT_EQ(ReadFile(data / "results.txt"), "report of an earlier run\n");
    EXPECT_EQ(EntryNames(data), (std::set<std::string>{"results.txt", "varevor.log"}));
    EXPECT_TRUE(EntryNames(destination).empty());
}

// A file name may hold CR, LF and other control bytes. In the log and the
// report each candidate stays one line: CR and LF are escaped, every other
// byte is kept as it is.
TEST_F(WideNumbersTest, ControlCharactersInNamesKeepEveryRecordOnOneLine) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Esc\x1b[2J (J).zip", "Esc\x1b[2J (J).zip"},
        {"Evil\rGame (U).zip", "Evil\\rGame (U).zip"},
        {"Split\nName (E).zip", "Split\\nName (E).zip"},
    };
    for (const auto& [name, shown] : names) AddRoms({name});
    ui.confirmAnswer = true;

    varevor::PerformCopy(context);

    const std::vector<std::string> log = SplitLines(ReadFile(data / "varevor.log"));
    const std::vector<std::string> report = SplitLines(ReadFile(data / "results.txt"));
    ASSERT_EQ(log.size(), names.size());
    ASSERT_EQ(report.size(), names.size() + 2);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& shown = names[k].second;
        EXPECT_EQ(log[k].substr(log[k].size() - shown.size() - 6), "File: " + shown) << log[k];
        EXPECT_EQ(report[k + 2].substr(report[k + 2].size() - shown.size() - 2), "| " + shown)
            << report[k + 2];
    }
    // The files themselves are copied under their own names.
    EXPECT_EQ(TakeSnapshot(destination).size(), names.size());
}

// One run at a time per data directory: while one holds it, another is
// refused with a message naming the directory; once released it is free.
TEST(DataDirectoryLock, SecondRunIsRefusedUntilTheFirstEnds) {
    TempFolder folder;
    const fs::path data = folder.Make("data");
    std::string error;
    {
        std::optional<varevor::DataDirectoryLock> first =
            varevor::DataDirectoryLock::TryAcquire(data, error);
        ASSERT_TRUE(first.has_value()) << error;
        std::string refused;
        EXPECT_FALSE(varevor::DataDirectoryLock::TryAcquire(data, refused).has_value());
        EXPECT_NE(refused.find(data.string()), std::string::npos) << refused;

        // A lock moved to another owner is still held.
        std::optional<varevor::DataDirectoryLock> moved = std::move(first);
        first.reset();
        EXPECT_FALSE(varevor::DataDirectoryLock::TryAcquire(data, refused).has_value());
    }
    EXPECT_TRUE(varevor::DataDirectoryLock::TryAcquire(data, error).has_value()) << error;

    std::string missing;
    EXPECT_FALSE(
        varevor::DataDirectoryLock::TryAcquire(folder.path() / "none", missing).has_value());
    EXPECT_NE(missing.find((folder.path() / "none").string()), std::string::npos) << missing;
}

}  // namespace
}  // namespace varevor_test

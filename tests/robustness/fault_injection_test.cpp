// SPDX-License-Identifier: GPL-3.0-or-later
// Faults during a sorting run and a copy-all: whatever fails, the source
// directory stays byte for byte as it was, the destination never holds a
// partial or temporary file, and every failure is reported and counted.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "run/copy/copy_all.h"
#include "run/run_driver.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

// No name in the destination may be a leftover of an unfinished copy.
void ExpectNoTemporaryFiles(const fs::path& destination) {
    for (const std::string& name : EntryNames(destination)) {
        EXPECT_EQ(name.rfind(".varevor-copy-", 0), std::string::npos) << name;
    }
}

class FaultInjection : public RunTest {};

// A write that fails part-way: the file-size limit stops the large winner
// after a few kilobytes. It runs in a child process so that the limit (and
// SIGXFSZ, ignored as the programs do) touch nothing else.
TEST_F(FaultInjection, WriteFailingPartWayLeavesNoPartialFile) {
    WriteFile(source / "Big (U) [!].zip", DistinctContents("big", 256 * 1024));
    WriteFile(source / "Small (U) [!].zip", DistinctContents("small", 1000));
    const Snapshot before = TakeSnapshot(source);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        varevor::PerformCopy(context);
        const varevor::CopyTally& tally = context.outcome.copy;
        const bool reported = ui.messages.size() == 1 && ui.messages[0].first == "Error" &&
                              ui.messages[0].second.find("Big (U) [!].zip") != std::string::npos;
        const bool counted = tally.copied == 1 && tally.failures.size() == 1;
        ::_exit(reported && counted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported and counted";

    EXPECT_EQ(TakeSnapshot(source), before);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Small (U) [!].zip"}));
}

// A cancel at every point where one can act, from the first status line to
// the last copied file: the destination holds exactly the files the closing
// message counts, each complete.
TEST_F(FaultInjection, CancelAtEveryPointLosesNothing) {
    std::vector<std::string> winners;
    for (int game = 0; game < 12; ++game) {
        const std::string title = "Game " + std::to_string(game);
        AddRoms({title + " (U) [!].zip", title + " (E).zip"});
        winners.push_back(title + " (U) [!].zip");
    }
    AddArtSlot(0, 20, {"Game 3 (E).png"}, "art");
    const Snapshot before = TakeSnapshot(source);

    // An uncancelled run, to learn how many event points there are.
    varevor::PerformCopy(context);
    const int eventPoints = ui.eventCalls;
    ASSERT_GT(eventPoints, 10);

    for (int point = 1; point <= eventPoints; ++point) {
        SCOPED_TRACE("cancel at event point " + std::to_string(point));
        fs::remove_all(destination);
        fs::create_directories(destination);
        ui = varevor::RecordingUi{};
        context.source = source.string();
        context.destination = destination.string();
        ui.cancelAtEventCall = point;

        varevor::PerformCopy(context);

        EXPECT_TRUE(context.outcome.cancelled);
        EXPECT_EQ(ui.progressOpened, 1);
        EXPECT_EQ(ui.progressDiscarded, 1);
        EXPECT_FALSE(ui.ProgressOpen());
        EXPECT_EQ(TakeSnapshot(source), before);
        ExpectNoTemporaryFiles(destination);
        const Snapshot copied = TakeSnapshot(destination);
        for (const auto& [name, contents] : copied) EXPECT_EQ(contents, ReadFile(source / name));
        if (context.outcome.copy.ran) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].second,
                      "File copy cancelled - " + std::to_string(copied.size()) + " of " +
                          std::to_string(context.outcome.chosen) + " files copied\n");
        } else {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_TRUE(copied.empty());
        }
    }
}

// A copy-all whose destination is a file, or missing, reports every file.
TEST_F(FaultInjection, CopyAllIntoAFileOrNowhereReportsEveryFile) {
    AddRoms({"a.zip", "b.zip"});
    const Snapshot before = TakeSnapshot(source);
    const fs::path file = folder.path() / "plain-file";
    WriteFile(file, "not a directory");
    for (const fs::path& target : {file, folder.path() / "missing"}) {
        SCOPED_TRACE(target.string());
        ui.messages.clear();
        context.destination = target.string();
        EXPECT_EQ(varevor::PerformNewCopy(context), 0);
        EXPECT_EQ(context.outcome.copy.copied, 0);
        EXPECT_EQ(context.outcome.copy.failures.size(), 2u);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, "Error");
        EXPECT_NE(ui.messages[0].second.find("a.zip"), std::string::npos);
        EXPECT_NE(ui.messages[0].second.find("b.zip"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(file), "not a directory");
    EXPECT_EQ(TakeSnapshot(source), before);
}

}  // namespace
}  // namespace varevor_test

// The copy stage of a sorting run: copies that fail, copies onto the source
// itself, and what is left behind in the destination.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <string>
#include <utility>
#include <vector>

#include "run/file_copy.h"
#include "run/run_driver.h"
#include "tests/run/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

const std::vector<std::string> kRoms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"};

// Removes a source file when the copy stage starts, after the scan and the
// selection have seen it.
class RemovingUi : public varevor::RecordingUi {
public:
    fs::path removeWhenCopyStarts;
    bool ShowProgressFace(std::string_view caption) override {
        if (caption == "Copying files to destination") fs::remove(removeWhenCopyStarts);
        return RecordingUi::ShowProgressFace(caption);
    }
};

// Caps the size of any file this process writes, so that a copy fails part
// way through as on a full disk; the cap is lifted again at the end of scope.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{bytes, previous_.rlim_max};
        active_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

class CopyStageTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        AddRoms(kRoms);
        // One large file, to move more than a single small chunk.
        WriteFile(source / "Delta (U).zip", DistinctContents("Delta (U).zip", 3 << 20));
        sourceBefore = TakeSnapshot(source);
    }

    void ExpectErrorNaming(const std::vector<std::string>& failed,
                           const std::vector<std::string>& copied) const {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, "Error");
        for (const std::string& name : failed) {
            EXPECT_NE(ui.messages[0].second.find(name), std::string::npos)
                << name << " not named in: " << ui.messages[0].second;
        }
        for (const std::string& name : copied) {
            EXPECT_EQ(ui.messages[0].second.find(name), std::string::npos)
                << name << " named in: " << ui.messages[0].second;
        }
        EXPECT_EQ(context.outcome.copy.copied, static_cast<int>(copied.size()));
        EXPECT_EQ(context.outcome.copy.failures.size(), failed.size());
    }

    Snapshot sourceBefore;
    const std::vector<std::string> allRoms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip",
                                              "Delta (U).zip"};
};

TEST_F(CopyStageTest, CopiesAreExactAndLeaveNothingElse) {
    varevor::PerformCopy(context);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, ExistingFileOfTheSameNameIsReplaced) {
    WriteFile(destination / "Bravo (U).zip", "an older copy");
    varevor::PerformCopy(context);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(ui.messages, Messages({{"Copy Complete", CopyCompleteText(4)}}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, MissingDestinationFailsEveryCopy) {
    destination = folder.path() / "no such directory";
    ui.destination = destination.string();

    varevor::PerformCopy(context);

    ExpectErrorNaming(allRoms, {});
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(ui.ProgressOpen());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, DirectoryWithAWinnersNameInTheDestination) {
    fs::create_directories(destination / "Bravo (U).zip");

    varevor::PerformCopy(context);

    ExpectErrorNaming({"Bravo (U).zip"}, {"Alpha (U).zip", "Charlie (U).zip", "Delta (U).zip"});
    Snapshot expected = ExpectedCopies({"Alpha (U).zip", "Charlie (U).zip", "Delta (U).zip"});
    expected["Bravo (U).zip"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, CopyCutShortLeavesNoPartialFile) {
    // Delta is 3 MiB; every write beyond 1 MiB fails. The file of that name
    // already in the destination stays as it was until a copy is complete.
    WriteFile(destination / "Delta (U).zip", "an earlier copy");
    {
        FileSizeCap cap(1 << 20);
        ASSERT_TRUE(cap.active());
        varevor::PerformCopy(context);
    }

    ExpectErrorNaming({"Delta (U).zip"}, {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    Snapshot expected = ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip"});
    expected["Delta (U).zip"] = "an earlier copy";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CopyStageTest, SourceFileRemovedBeforeTheCopy) {
    RemovingUi removing;
    removing.source = source.string();
    removing.destination = destination.string();
    removing.removeWhenCopyStarts = source / "Charlie (U).zip";
    varevor::RunContext removingContext{removing, data, false, {}, nullptr};

    varevor::PerformCopy(removingContext);

    ASSERT_EQ(removing.messages.size(), 1u);
    EXPECT_EQ(removing.messages[0].first, "Error");
    EXPECT_NE(removing.messages[0].second.find("Charlie (U).zip"), std::string::npos)
        << removing.messages[0].second;
    EXPECT_EQ(removingContext.outcome.copy.copied, 3);
    EXPECT_EQ(TakeSnapshot(destination),
              ExpectedCopies({"Alpha (U).zip", "Bravo (U).zip", "Delta (U).zip"}));
    Snapshot expectedSource = sourceBefore;
    expectedSource.erase("Charlie (U).zip");
    EXPECT_EQ(TakeSnapshot(source), expectedSource);
}

TEST_F(CopyStageTest, WinnerThatIsNoRegularFileFailsWithoutWaiting) {
    // A named pipe and a directory can carry a matching name; neither is
    // copied, and reading the pipe must not block the run.
    ASSERT_EQ(::mkfifo((source / "Echo (U).zip").c_str(), 0644), 0);
    fs::create_directories(source / "Foxtrot (U).zip");
    sourceBefore = TakeSnapshot(source);

    varevor::PerformCopy(context);

    ExpectErrorNaming({"Echo (U).zip", "Foxtrot (U).zip"}, allRoms);
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(allRoms));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// Copying into the source directory itself, by any path, must leave every
// file as it is and say so.
struct SamePlaceCase {
    const char* what;
    std::string (*destinationFor)(const fs::path& source, const fs::path& root);
};

class SamePlace : public CopyStageTest, public ::testing::WithParamInterface<SamePlaceCase> {};

TEST_P(SamePlace, FilesStayIntactAndAreReportedInPlace) {
    ui.destination = GetParam().destinationFor(source, folder.path());
    const Snapshot rootBefore = TakeSnapshot(folder.path() / "source");

    varevor::PerformCopy(context);

    EXPECT_EQ(TakeSnapshot(source), rootBefore);
    EXPECT_EQ(context.outcome.copy.alreadyInPlace, 4);
    EXPECT_EQ(context.outcome.copy.copied, 0);
    EXPECT_TRUE(context.outcome.copy.failures.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Copy Complete");
    EXPECT_NE(ui.messages[0].second.find("already in place"), std::string::npos)
        << ui.messages[0].second;
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, SamePlace,
    ::testing::Values(
        SamePlaceCase{"SamePath", [](const fs::path& source, const fs::path&) { return source.string(); }},
        SamePlaceCase{"OtherSpelling",
                      [](const fs::path& source, const fs::path&) {
                          return (source / ".." / "source" / ".").string();
                      }},
        SamePlaceCase{"ThroughSymlink",
                      [](const fs::path& source, const fs::path& root) {
                          fs::create_directory_symlink(source, root / "link");
                          return (root / "link").string();
                      }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CopyFileInto, RefusesWithoutTouchingEitherSide) {
    TempFolder folder;
    const fs::path from = folder.Make("from");
    const fs::path to = folder.Make("to");
    WriteFile(from / "game.zip", "rom");
    fs::create_directories(to / "game.zip");

    const varevor::CopyStatus status = varevor::CopyFileInto(from.string(), to.string(), "game.zip");
    EXPECT_EQ(status.result, varevor::CopyResult::Failed);
    EXPECT_FALSE(status.error.empty());
    EXPECT_EQ(TakeSnapshot(to), Snapshot({{"game.zip", "<dir>"}}));
    EXPECT_EQ(TakeSnapshot(from), Snapshot({{"game.zip", "rom"}}));

    const varevor::CopyStatus missing = varevor::CopyFileInto(from.string(), to.string(), "other.zip");
    EXPECT_EQ(missing.result, varevor::CopyResult::Failed);
    EXPECT_EQ(TakeSnapshot(to), Snapshot({{"game.zip", "<dir>"}}));
}

}  // namespace
}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
// The copy stage with one folder per disc: a folder arrives whole under its
// name or not at all, never leaves its temporary tree behind, is filled
// file by file where it is already there, and is linked file by file in
// the link modes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/copy/copy_stage.h"
#include "run/copy/file_copy.h"
#include "run/leftover_copies.h"
#include "run/run_driver.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

const std::string kDisc1 = "Panzer Dragoon Saga (USA) (Disc 1)";
const std::string kDisc2 = "Panzer Dragoon Saga (USA) (Disc 2)";

// Saturn discs as one folder each, "Panzer Dragoon Saga (USA) (Disc 1)/"
// holding the disc's sheet and tracks, in two releases; the first disc's
// folder also holds a subdirectory and a link to a file in it.
class GameFolderTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        UseRedumpSettings(context.settings);
        for (const char* region : {"USA", "Europe"}) {
            for (const char* disc : {"Disc 1", "Disc 2"}) {
                const std::string name =
                    std::string("Panzer Dragoon Saga (") + region + ") (" + disc + ")";
                WriteDisc(folder.Make("source/" + name), name, 2);
            }
        }
        fs::create_directory(source / kDisc1 / "extras");
        WriteFile(source / kDisc1 / "extras" / "manual.txt", DistinctContents("manual", 500));
        fs::create_symlink("extras/manual.txt", source / kDisc1 / "manual.txt");
    }

    // The chosen folders as they arrive: the link in the source as the file
    // it leads to.
    Snapshot ChosenFolders() const {
        Snapshot expected;
        for (const std::string& disc : {kDisc1, kDisc2}) {
            expected[disc] = "<dir>";
            for (const auto& [path, contents] : TakeSnapshot(source / disc)) {
                expected[disc + "/" + path] = contents;
            }
        }
        expected[kDisc1 + "/manual.txt"] = ReadFile(source / kDisc1 / "extras" / "manual.txt");
        return expected;
    }

    void Run() {
        ui.messages.clear();
        varevor::PerformCopy(context);
    }
};

ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(GameFolderTest, FolderArrivesWholeAndALaterRunLeavesItAsItIs) {
    const Snapshot sourceBefore = TakeSnapshot(source);
    Run();

    EXPECT_EQ(
        ui.messages,
        Messages({{"Copy Complete", "2 files copied have been copied to " + destination.string() +
                                        "\nAmong them: 2 game folders with their 8 files\n"}}));
    EXPECT_EQ(TakeSnapshot(destination), ChosenFolders());
    EXPECT_EQ(ExpectEverySheetComplete(source, destination), 2);
    EXPECT_FALSE(HoldsTemporaryEntries(destination));
    EXPECT_EQ(context.outcome.summary.bytes, BytesBelow(destination));
    EXPECT_EQ(context.outcome.summary.sizesUnknown, 0);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);

    // Again, skipping what is up to date: every file is left as it is.
    const fs::path track = destination / kDisc2 / (kDisc2 + " (Track 1).bin");
    const ino_t before = InodeOf(track);
    context.transfer.skipIdentical = true;
    Run();
    EXPECT_EQ(context.outcome.copy.skipped, 2);
    EXPECT_EQ(InodeOf(track), before);
    EXPECT_EQ(TakeSnapshot(destination), ChosenFolders());

    // And without the skip: every file is copied again into the same folders.
    context.transfer.skipIdentical = false;
    Run();
    EXPECT_EQ(context.outcome.copy.copied, 2);
    EXPECT_TRUE(context.outcome.copy.failures.empty());
    EXPECT_EQ(TakeSnapshot(destination), ChosenFolders());
    EXPECT_FALSE(HoldsTemporaryEntries(destination));
}

TEST_F(GameFolderTest, FolderThereAlreadyIsFilledAndKeepsWhatElseItHolds) {
    fs::create_directories(destination / kDisc1);
    WriteFile(destination / kDisc1 / (kDisc1 + " (Track 1).bin"), "an older copy");
    WriteFile(destination / kDisc1 / "notes.txt", "the user's own");

    Run();

    Snapshot expected = ChosenFolders();
    expected[kDisc1 + "/notes.txt"] = "the user's own";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(context.outcome.copy.copied, 2);
    EXPECT_FALSE(HoldsTemporaryEntries(destination));
}

// A link in a folder that is there already, where a file of the folder
// goes, is replaced by the copy: the file it leads to is never written.
TEST_F(GameFolderTest, LinkInAFolderThereAlreadyIsReplacedNeverWrittenThrough) {
    const fs::path elsewhere = folder.Make("elsewhere");
    WriteFile(elsewhere / "track.bin", "the user's own");
    fs::create_directories(destination / kDisc1);
    fs::create_symlink(elsewhere / "track.bin", destination / kDisc1 / (kDisc1 + " (Track 1).bin"));

    Run();

    EXPECT_EQ(TakeSnapshot(destination), ChosenFolders());
    EXPECT_FALSE(fs::is_symlink(destination / kDisc1 / (kDisc1 + " (Track 1).bin")));
    EXPECT_EQ(ReadFile(elsewhere / "track.bin"), "the user's own");
    EXPECT_TRUE(context.outcome.copy.failures.empty());
}

// A folder with many entries that cannot be copied names five of them and
// counts the rest; nothing of it is written.
TEST_F(GameFolderTest, ManyEntriesThatCannotBeCopiedAreNamedUpToFiveAndCounted) {
    for (int k = 1; k <= 7; ++k) {
        const fs::path pipe = source / kDisc1 / ("pipe " + std::to_string(k));
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    }

    Run();

    ASSERT_EQ(context.outcome.copy.failures.size(), 1u);
    const std::string& failure = context.outcome.copy.failures[0];
    const std::string head = kDisc1 + ": the folder holds what cannot be copied: ";
    EXPECT_EQ(failure.rfind(head, 0), 0u) << failure;
    const std::string tail = " and 2 more";
    ASSERT_GT(failure.size(), tail.size());
    EXPECT_EQ(failure.substr(failure.size() - tail.size()), tail) << failure;
    std::size_t named = 0;
    for (std::size_t at = failure.find("(neither a file nor a directory)"); at != std::string::npos;
         at = failure.find("(neither a file nor a directory)", at + 1)) {
        ++named;
    }
    EXPECT_EQ(named, 5u) << failure;
    EXPECT_FALSE(fs::exists(destination / kDisc1));
    EXPECT_FALSE(HoldsTemporaryEntries(destination));
}

// What a killed copy left inside a folder that is there already (a file
// cut short, a temporary tree) is swept when the folder is filled again;
// a live run's entry and the user's files stay.
TEST_F(GameFolderTest, LeftoversInsideAFolderThereAlreadyAreSwept) {
    const varevor::TemporaryNameOwner self = varevor::ThisProcess();
    if (self.bootId.empty() || self.pidNamespace == 0) {
        GTEST_SKIP() << "no boot id or PID namespace in /proc";
    }
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto leftover = [&](pid_t pid, const char* random) {
        return ".varevor-copy-" + self.bootId + "-" + std::to_string(self.pidNamespace) + "-" +
               std::to_string(pid) + "-" + random;
    };
    const fs::path cutShort = destination / kDisc1 / leftover(gone, "0123456789abcdef");
    const fs::path below = destination / kDisc1 / "extras" / leftover(gone, "1123456789abcdef");
    const fs::path tree = destination / kDisc1 / leftover(gone, "2123456789abcdef");
    const fs::path live = destination / kDisc1 / leftover(::getppid(), "3123456789abcdef");
    fs::create_directories(destination / kDisc1 / "extras");
    fs::create_directories(tree / "extras");
    WriteFile(cutShort, "half a track");
    WriteFile(below, "half a manual");
    WriteFile(tree / "extras" / "manual.txt", "half a manual");
    WriteFile(live, "a live run's");
    WriteFile(destination / kDisc1 / "notes.txt", "the user's own");

    Run();

    EXPECT_TRUE(context.outcome.copy.failures.empty());
    Snapshot expected = ChosenFolders();
    expected[kDisc1 + "/notes.txt"] = "the user's own";
    expected[kDisc1 + "/" + live.filename().string()] = "a live run's";
    EXPECT_EQ(TakeSnapshot(destination), expected);
}

// What keeps the first disc's folder from arriving: it is named with the
// reason, nothing of it stands under its name, no temporary tree is left,
// and the other disc arrives.
struct FolderFaultCase {
    const char* what;
    void (*arrange)(const fs::path& source, const fs::path& destination, const fs::path& root);
    std::string reason;  // after "Panzer Dragoon Saga (USA) (Disc 1): "
    rlim_t fileSizeCap;  // nonzero: writes beyond it fail
};

void PrintTo(const FolderFaultCase& c, std::ostream* os) { *os << c.what; }

class FolderFault : public GameFolderTest, public ::testing::WithParamInterface<FolderFaultCase> {};

TEST_P(FolderFault, FolderIsNamedAndNeverHalfThere) {
    const FolderFaultCase& c = GetParam();
    c.arrange(source, destination, folder.path());
    const Snapshot destinationBefore = TakeSnapshot(destination);
    const Snapshot outsideBefore = TakeSnapshot(folder.path() / "elsewhere");
    {
        FileSizeCap cap(c.fileSizeCap);
        Run();
    }

    ASSERT_EQ(context.outcome.copy.failures.size(), 1u);
    EXPECT_EQ(context.outcome.copy.failures[0], kDisc1 + ": " + c.reason);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    Snapshot expected = destinationBefore;
    for (const auto& [path, contents] : ChosenFolders()) {
        if (path.rfind(kDisc2, 0) == 0) expected[path] = contents;
    }
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(folder.path() / "elsewhere"), outsideBefore);
    EXPECT_FALSE(HoldsTemporaryEntries(destination));
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, FolderFault,
    ::testing::Values(
        FolderFaultCase{"FileOfItsNameInTheDestination",
                        [](const fs::path&, const fs::path& destination, const fs::path&) {
                            WriteFile(destination / kDisc1, "a file the user keeps");
                        },
                        "an entry of that name in the destination is no directory", 0},
        FolderFaultCase{"LinkOfItsNameInTheDestination",
                        [](const fs::path&, const fs::path& destination, const fs::path& root) {
                            fs::create_directories(root / "elsewhere");
                            fs::create_directory_symlink(root / "elsewhere", destination / kDisc1);
                        },
                        "a symbolic link of that name is in the destination, which is not followed",
                        0},
        FolderFaultCase{"LinkToADirectoryInTheFolder",
                        [](const fs::path& source, const fs::path&, const fs::path&) {
                            fs::create_directory_symlink("..", source / kDisc1 / "extras" / "up");
                        },
                        "the folder holds what cannot be copied: \"extras/up\" (a link to a "
                        "directory)",
                        0},
        FolderFaultCase{"NamedPipeInTheFolder",
                        [](const fs::path& source, const fs::path&, const fs::path&) {
                            ASSERT_EQ(::mkfifo((source / kDisc1 / "pipe").c_str(), 0644), 0);
                        },
                        "the folder holds what cannot be copied: \"pipe\" (neither a file nor a "
                        "directory)",
                        0},
        FolderFaultCase{"FileCutShort",
                        [](const fs::path& source, const fs::path&, const fs::path&) {
                            WriteFile(source / kDisc1 / "extras" / "movie.bin",
                                      DistinctContents("movie", 3 << 20));
                        },
                        "its file \"extras/movie.bin\" could not be copied: copy failed: File too "
                        "large",
                        1 << 20},
        FolderFaultCase{"LinkInTheWayOfASubdirectory",
                        [](const fs::path&, const fs::path& destination, const fs::path& root) {
                            fs::create_directories(root / "elsewhere");
                            WriteFile(root / "elsewhere" / "kept.txt", "the user's own");
                            fs::create_directories(destination / kDisc1);
                            fs::create_directory_symlink(root / "elsewhere",
                                                         destination / kDisc1 / "extras");
                        },
                        "\"Panzer Dragoon Saga (USA) (Disc 1)/extras\" in the destination is a "
                        "symbolic link, which is not followed",
                        0},
        FolderFaultCase{"FileInTheWayOfASubdirectory",
                        [](const fs::path&, const fs::path& destination, const fs::path&) {
                            fs::create_directories(destination / kDisc1);
                            WriteFile(destination / kDisc1 / "extras", "a file the user keeps");
                        },
                        "\"Panzer Dragoon Saga (USA) (Disc 1)/extras\" in the destination is not a "
                        "directory",
                        0}),
    [](const auto& info) { return std::string(info.param.what); });

// In the link modes every file of the folder is a link to the source's
// file, in directories of the destination's own.
TEST_F(GameFolderTest, LinkModesLinkEveryFileOfTheFolder) {
    for (const varevor::TransferMode mode :
         {varevor::TransferMode::HardLink, varevor::TransferMode::SymbolicLink}) {
        SCOPED_TRACE(varevor::TransferModeName(mode));
        fs::remove_all(destination);
        fs::create_directory(destination);
        context.transfer.mode = mode;

        Run();

        EXPECT_TRUE(context.outcome.copy.failures.empty());
        EXPECT_EQ(context.outcome.copy.copied, 2);
        int files = 0;
        for (auto it = fs::recursive_directory_iterator(destination);
             it != fs::recursive_directory_iterator(); ++it) {
            const fs::path relative = fs::relative(it->path(), destination);
            const fs::file_status status = it->symlink_status();
            if (fs::is_directory(fs::symlink_status(source / relative))) {
                EXPECT_TRUE(fs::is_directory(status)) << relative;
                continue;
            }
            ++files;
            EXPECT_EQ(fs::is_symlink(status), mode == varevor::TransferMode::SymbolicLink)
                << relative;
            EXPECT_TRUE(fs::equivalent(it->path(), source / relative)) << relative;
        }
        EXPECT_EQ(files, 8);
        EXPECT_FALSE(HoldsTemporaryEntries(destination));
    }
}

// A directory that an unfinished copy left under a temporary name is no
// game, even where every folder counts as one.
TEST_F(GameFolderTest, LeftoverTemporaryDirectoryIsNeverACandidate) {
    const std::string leftover = varevor::TemporaryNames().Next();
    fs::create_directory(source / leftover);
    WriteDisc(source / leftover, kDisc1, 2);
    context.scan.foldersAreGames = true;

    Run();

    for (const varevor::Candidate& candidate : context.tables.candidates) {
        EXPECT_NE(candidate.name, leftover);
    }
    EXPECT_EQ(TakeSnapshot(destination), ChosenFolders());
}

// Presses cancel at the first event point once `after` ProcessEvents calls
// of the copy stage have gone by, as Ctrl-C in the middle of a winner.
class CancelInTheCopyUi : public varevor::RecordingUi {
public:
    int after = 0;
    bool ShowProgressFace(std::string_view caption) override {
        if (caption == varevor::COPY_STAGE_CAPTION) copyFrom_ = eventCalls;
        return RecordingUi::ShowProgressFace(caption);
    }
    void ProcessEvents() override {
        if (copyFrom_ >= 0 && cancelAtEventCall == 0 && eventCalls - copyFrom_ >= after) {
            cancelAtEventCall = eventCalls + 1;
        }
        RecordingUi::ProcessEvents();
    }

private:
    int copyFrom_ = -1;
};

// A file of `bytes` bytes without writing them: its blocks are reserved,
// so the copy moves every byte as data.
void WriteLargeFile(const fs::path& path, off_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    const bool reserved = ::posix_fallocate(fd, 0, bytes) == 0;
    ::close(fd);
    if (!reserved) WriteFile(path, std::string(static_cast<std::size_t>(bytes), 'x'));
}

// One winner that takes long: a cancel inside it stops it there, removes
// what it had built under a temporary name, and counts it as not copied.
struct LongWinnerCase {
    const char* what;
    void (*arrange)(const fs::path& source);
    int after;  // the copy stage's event calls that go by before the cancel
    // Whole files put in place before the cancel, which stay (a disc's
    // tracks before the one cancelled).
    std::set<std::string> leftBehind;
};

void PrintTo(const LongWinnerCase& c, std::ostream* os) { *os << c.what; }

class LongWinner : public ::testing::TestWithParam<LongWinnerCase> {};

// Just over one cancel block: the copy asks once, inside the file.
constexpr off_t kLargeFileBytes = varevor::COPY_CANCEL_BLOCK_BYTES + 4096;

TEST_P(LongWinner, CancelInsideItLeavesNothingAndCountsItAsNotCopied) {
    const LongWinnerCase& c = GetParam();
    TempFolder folder;
    const fs::path source = folder.Make("source");
    const fs::path destination = folder.Make("destination");
    c.arrange(source);
    CancelInTheCopyUi ui;
    ui.after = c.after;
    varevor::RunContext context{ui};
    context.source = source.string();
    context.destination = destination.string();
    context.settings = varevor::DefaultSelectionSettings();
    UseRedumpSettings(context.settings);
    context.dataDirectory = folder.Make("data");

    varevor::PerformCopy(context);

    ASSERT_EQ(context.tables.winners.size(), 1u);
    EXPECT_TRUE(context.outcome.cancelled);
    EXPECT_TRUE(context.outcome.chosenFiles.empty());
    EXPECT_EQ(context.outcome.copy.copied, 0);
    EXPECT_TRUE(context.outcome.copy.failures.empty());
    EXPECT_EQ(ui.messages,
              Messages({{"Copy Cancelled", "File copy cancelled - 0 of 1 files copied\n"}}));
    EXPECT_EQ(EntryNames(destination), c.leftBehind);
}

INSTANTIATE_TEST_SUITE_P(
    CopyStage, LongWinner,
    ::testing::Values(
        LongWinnerCase{"GameFolderOfManyFiles",
                       [](const fs::path& source) {
                           const fs::path game = source / kDisc1;
                           fs::create_directories(game / "scans");
                           WriteDisc(game, kDisc1, 2);
                           for (int k = 0; k < 300; ++k) {
                               WriteFile(game / "scans" / ("page " + std::to_string(k) + ".png"),
                                         "png");
                           }
                       },
                       // Between the files, well before the last.
                       20,
                       {}},
        LongWinnerCase{"LargeFileInAGameFolder",
                       [](const fs::path& source) {
                           const fs::path game = source / kDisc1;
                           fs::create_directories(game / "movie");
                           WriteDisc(game, kDisc1, 1);
                           WriteLargeFile(game / "movie" / "opening.bin", kLargeFileBytes);
                       },
                       // The sheet and its track, listed before the
                       // subdirectory, go by: the cancel comes inside the movie.
                       2,
                       {}},
        LongWinnerCase{"LargeFile",
                       [](const fs::path& source) {
                           WriteLargeFile(source / "Snatcher (USA).zip", kLargeFileBytes);
                       },
                       0,
                       {}},
        LongWinnerCase{"LargeTrackOfADisc",
                       [](const fs::path& source) {
                           WriteDisc(source, "Snatcher (USA)", 2);
                           WriteLargeFile(source / "Snatcher (USA) (Track 2).bin", kLargeFileBytes);
                       },
                       0,
                       {"Snatcher (USA) (Track 1).bin"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace varevor_test

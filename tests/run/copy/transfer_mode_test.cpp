// SPDX-License-Identifier: GPL-3.0-or-later
// The ways the chosen files reach the destination (copies, hard links,
// symbolic links, clones), leaving identical files alone, and what is left
// behind when a file fails or the run is cancelled.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/copy/copy_all.h"
#include "run/copy/file_copy.h"
#include "run/run_driver.h"
#include "tests/support/run_test_support.h"
#include "tests/support/sample_collection.h"

namespace varevor_test {
namespace {

using varevor::CopyResult;
using varevor::TransferMode;
using Messages = std::vector<std::pair<std::string, std::string>>;

// Whether the file system of `directory` can make a copy-on-write clone.
bool CanClone(const fs::path& directory) {
    const fs::path from = directory / "clone-probe-from";
    const fs::path to = directory / "clone-probe-to";
    WriteFile(from, "probe");
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool cloned = in >= 0 && out >= 0 && ::ioctl(out, FICLONE, in) == 0;
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    fs::remove(from);
    fs::remove(to);
    return cloned;
}

struct stat LinkStatus(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) info.st_ino = 0;
    return info;
}

class TransferTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        art = folder.Make("art");
        WriteSampleCollection(source, art);
        ApplySampleSettings(context.settings, art);
        sourceBefore = TakeSnapshot(source);
    }

    // The destination entry of `name` is what `mode` makes of the source file.
    void ExpectPlacedAs(TransferMode mode, const std::string& name) const {
        SCOPED_TRACE(name);
        const struct stat from = LinkStatus(source / name);
        const struct stat to = LinkStatus(destination / name);
        ASSERT_NE(to.st_ino, 0u) << "missing";
        switch (mode) {
            case TransferMode::Copy:
            case TransferMode::Reflink:
                EXPECT_TRUE(S_ISREG(to.st_mode));
                EXPECT_NE(to.st_ino, from.st_ino);
                EXPECT_EQ(ReadFile(destination / name), ReadFile(source / name));
                break;
            case TransferMode::HardLink:
                EXPECT_TRUE(S_ISREG(to.st_mode));
                EXPECT_EQ(to.st_dev, from.st_dev);
                EXPECT_EQ(to.st_ino, from.st_ino);
                break;
            case TransferMode::SymbolicLink:
                ASSERT_TRUE(S_ISLNK(to.st_mode));
                EXPECT_EQ(fs::read_symlink(destination / name), fs::canonical(source) / name);
                EXPECT_EQ(ReadFile(destination / name), ReadFile(source / name));
                break;
        }
    }

    // Everything in the source as it was; hard links add to the link count
    // only, which a snapshot of names and contents does not see.
    void ExpectSourceUnchanged() const { EXPECT_EQ(TakeSnapshot(source), sourceBefore); }

    std::set<std::string> Winners() const {
        return {SampleWinners().begin(), SampleWinners().end()};
    }

    fs::path art;
    Snapshot sourceBefore;
};

struct ModeCase {
    const char* what;
    TransferMode mode;
    const char* title;
    const char* textAfterCount;  // "%d files" + this + destination + ...
    const char* how;
    CopyResult placed;
};

const ModeCase kModes[] = {
    {"Copy", TransferMode::Copy, "Copy Complete", " files copied have been copied to ", "",
     CopyResult::Copied},
    {"HardLink", TransferMode::HardLink, "Link Complete", " files linked to ", " (hard links)",
     CopyResult::Linked},
    {"SymbolicLink", TransferMode::SymbolicLink, "Link Complete", " files linked to ",
     " (symbolic links)", CopyResult::Linked},
    {"Reflink", TransferMode::Reflink, "Clone Complete", " files cloned to ", "",
     CopyResult::Cloned},
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.what; }

class EveryMode : public TransferTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        context.transfer.mode = GetParam().mode;
    }

    // The title of a closing message once files were put in place: clones
    // on a file system that cannot make any are full copies, and say so.
    std::string PlacedTitle() const {
        const bool noClones = GetParam().mode == TransferMode::Reflink && !CanClone(destination);
        return noClones ? "Copy Complete" : GetParam().title;
    }
};

TEST_P(EveryMode, DestinationHoldsExactlyTheWinners) {
    const ModeCase& c = GetParam();
    varevor::PerformCopy(context);

    EXPECT_EQ(EntryNames(destination), Winners());
    for (const std::string& name : SampleWinners()) ExpectPlacedAs(c.mode, name);
    ExpectSourceUnchanged();

    // A clone where the file system cannot make one is a full copy, said
    // once in the closing message.
    ASSERT_EQ(context.outcome.chosenFiles.size(), 2u);
    int fullCopies = 0;
    for (const varevor::CopyStatus& status : context.outcome.chosenFiles) {
        const bool fellBack =
            c.mode == TransferMode::Reflink && status.result == CopyResult::Copied;
        fullCopies += fellBack ? 1 : 0;
        EXPECT_TRUE(status.result == c.placed || fellBack) << static_cast<int>(status.result);
    }
    if (fullCopies == 2) {
        // No clone could be made: the message says what was done instead.
        EXPECT_EQ(ui.messages,
                  Messages({{"Copy Complete", "2 files copied (the file system cannot clone) to " +
                                                  destination.string() + "\n"}}));
    } else {
        std::string text =
            std::to_string(2 - fullCopies) + c.textAfterCount + destination.string() + c.how + "\n";
        if (fullCopies != 0) text += "1 files copied (the file system cannot clone)\n";
        EXPECT_EQ(ui.messages, Messages({{c.title, text}}));
    }
}

TEST_P(EveryMode, SecondRunWithSkipLeavesIdenticalFilesAlone) {
    const ModeCase& c = GetParam();
    varevor::PerformCopy(context);
    ASSERT_EQ(context.outcome.copy.copied, 2);

    // One winner is left as the first run made it; the other is replaced by
    // something that only looks alike to this mode and must be redone.
    const std::string kept = "Other (J).zip";
    const std::string redone = "Game (U) [!].zip";
    const ino_t keptInode = LinkStatus(destination / kept).st_ino;
    fs::remove(destination / redone);
    switch (c.mode) {
        case TransferMode::Copy:
        case TransferMode::Reflink: {
            std::string sameSize = ReadFile(source / redone);
            sameSize.back() ^= 1;
            WriteFile(destination / redone, sameSize);
            // Changed a minute after the source: the file system's clock
            // may be too coarse to tell two writes of one test apart.
            struct stat from {};
            ASSERT_EQ(::stat((source / redone).c_str(), &from), 0);
            const struct timespec later[2] = {from.st_atim,
                                              {from.st_mtim.tv_sec + 60, from.st_mtim.tv_nsec}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (destination / redone).c_str(), later, 0), 0);
            break;
        }
        case TransferMode::HardLink:  // the same bytes, but a file of its own
            WriteFile(destination / redone, ReadFile(source / redone));
            break;
        case TransferMode::SymbolicLink: {  // a link to the same bytes elsewhere
            const fs::path elsewhere = folder.Make("elsewhere") / redone;
            WriteFile(elsewhere, ReadFile(source / redone));
            fs::create_symlink(elsewhere, destination / redone);
            break;
        }
    }

    varevor::RecordingUi second;
    varevor::RunContext secondContext{second, context};
    secondContext.source = source.string();
    secondContext.destination = destination.string();
    secondContext.dataDirectory = data;
    secondContext.transfer = {c.mode, /*skipIdentical=*/true};
    secondContext.settings = context.settings;
    varevor::PerformCopy(secondContext);

    EXPECT_EQ(secondContext.outcome.copy.skipped, 1);
    EXPECT_EQ(secondContext.outcome.copy.copied, 1);
    EXPECT_TRUE(secondContext.outcome.copy.failures.empty());
    EXPECT_EQ(LinkStatus(destination / kept).st_ino, keptInode);
    EXPECT_EQ(EntryNames(destination), Winners());
    for (const std::string& name : SampleWinners()) ExpectPlacedAs(c.mode, name);
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0].first, PlacedTitle());
    EXPECT_NE(second.messages[0].second.find(
                  "1 file was already identical in the destination and was skipped\n"),
              std::string::npos)
        << second.messages[0].second;
    ExpectSourceUnchanged();
}

TEST_P(EveryMode, FileInTheWayFailsAloneAndLeavesNothingPartial) {
    fs::create_directories(destination / "Other (J).zip" / "inside");

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_NE(ui.messages[0].second.find("Other (J).zip: a directory of that name"),
              std::string::npos)
        << ui.messages[0].second;
    EXPECT_EQ(context.outcome.copy.failures.size(), 1u);
    // The directory as it was, the other winner, and no temporary entry.
    EXPECT_EQ(EntryNames(destination), Winners());
    EXPECT_EQ(EntryNames(destination / "Other (J).zip"), std::set<std::string>{"inside"});
    ExpectPlacedAs(GetParam().mode, "Game (U) [!].zip");
    ExpectSourceUnchanged();
}

TEST_P(EveryMode, CopyAllTakesTheMode) {
    const ModeCase& c = GetParam();
    varevor::PerformNewCopy(context);

    std::set<std::string> all(SampleRomNames().begin(), SampleRomNames().end());
    all.insert("readme.txt");
    EXPECT_EQ(EntryNames(destination), all);
    for (const std::string& name : all) ExpectPlacedAs(c.mode, name);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, PlacedTitle());
    ExpectSourceUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Transfer, EveryMode, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.what); });

// A source entry that is a symbolic link to the destination entry of the
// same name leads to the very data that entry holds: in no mode, by neither
// command, with or without the skip, may the run replace it (in the
// symbolic-link mode that would leave a link to itself and lose the data).
class LinkIntoTheDestination : public RunTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LinkIntoTheDestination, IsAlreadyInPlaceAndKeepsTheData) {
    const std::vector<std::string> names = {"Alpha (U).zip", "Bravo (U).zip"};
    for (const std::string& name : names) {
        WriteFile(destination / name, DistinctContents(name));
        fs::create_symlink(destination / name, source / name);
    }
    const Snapshot destinationBefore = TakeSnapshot(destination);
    const Snapshot sourceBefore = TakeSnapshot(source);
    std::vector<ino_t> inodes;
    for (const std::string& name : names) inodes.push_back(LinkStatus(destination / name).st_ino);

    for (const bool skip : {false, true}) {
        for (const bool copyAll : {false, true}) {
            SCOPED_TRACE(std::string(skip ? "skip, " : "no skip, ") +
                         (copyAll ? "copy-all" : "sort"));
            varevor::RecordingUi runUi;
            varevor::RunContext run{runUi, context};
            run.dataDirectory = data;
            run.transfer = {GetParam().mode, skip};

            if (copyAll) {
                varevor::PerformNewCopy(run);
            } else {
                varevor::PerformCopy(run);
            }

            EXPECT_EQ(TakeSnapshot(destination), destinationBefore);
            for (std::size_t k = 0; k < names.size(); ++k) {
                EXPECT_EQ(LinkStatus(destination / names[k]).st_ino, inodes[k]) << names[k];
            }
            EXPECT_EQ(TakeSnapshot(source), sourceBefore);
            EXPECT_EQ(run.outcome.copy.alreadyInPlace, 2);
            EXPECT_EQ(run.outcome.copy.copied, 0);
            EXPECT_TRUE(run.outcome.copy.failures.empty());
            ASSERT_EQ(runUi.messages.size(), 1u);
            EXPECT_EQ(runUi.messages[0].first, GetParam().title);
            EXPECT_NE(runUi.messages[0].second.find(
                          "2 files were already in place and were left as they are\n"),
                      std::string::npos)
                << runUi.messages[0].second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Transfer, LinkIntoTheDestination, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.what); });

// Links made from A into B, then a run from B back into A: every entry of B
// leads to the file of the same name in A, which is its only copy. The
// second run must leave A's files as they are and say so.
class SwappedDirections : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SwappedDirections, SymbolicLinksBackIntoTheirSourceLeaveTheDataAlone) {
    context.transfer = {TransferMode::SymbolicLink, GetParam()};
    varevor::PerformCopy(context);
    ASSERT_EQ(context.outcome.copy.copied, 2);

    varevor::RecordingUi back;
    varevor::RunContext backContext{back, context};
    backContext.source = destination.string();
    backContext.destination = source.string();
    backContext.dataDirectory = data;
    backContext.transfer = {TransferMode::SymbolicLink, GetParam()};
    backContext.settings = context.settings;
    varevor::PerformCopy(backContext);

    ExpectSourceUnchanged();
    for (const std::string& name : SampleWinners())
        ExpectPlacedAs(TransferMode::SymbolicLink, name);
    EXPECT_EQ(backContext.outcome.copy.alreadyInPlace, 2);
    EXPECT_EQ(backContext.outcome.copy.copied, 0);
    EXPECT_EQ(back.messages,
              Messages({{"Link Complete", "0 files linked to " + source.string() +
                                              " (symbolic links)\n2 files were already in place "
                                              "and were left as they are\n"}}));
}

INSTANTIATE_TEST_SUITE_P(Transfer, SwappedDirections, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Skip" : "NoSkip"; });

// A ".." after a linked directory in the source path goes up from where the
// link leads, as the kernel resolves it; the scan reads that directory, and
// the links must point into it, not into the directory the text suggests.
TEST_F(TransferTest, SymbolicLinksPointIntoTheDirectoryTheKernelResolves) {
    const fs::path deep = folder.Make("real/deep");
    const fs::path scanned = folder.Make("real/src");
    const fs::path lexical = folder.Make("src");
    fs::create_directory_symlink(deep, folder.path() / "linkb");
    const std::vector<std::string> names = {"Alpha (U).zip", "Bravo (U).zip"};
    for (const std::string& name : names) {
        WriteFile(scanned / name, "scanned " + name);
        WriteFile(lexical / name, "lexical " + name);
    }
    context.source = (folder.path() / "linkb" / ".." / "src").string();
    context.transfer.mode = TransferMode::SymbolicLink;

    varevor::PerformCopy(context);

    ASSERT_EQ(context.outcome.copy.copied, 2) << (ui.messages.empty() ? "" : ui.messages[0].second);
    for (const std::string& name : names) {
        EXPECT_EQ(fs::read_symlink(destination / name), fs::canonical(scanned) / name);
        EXPECT_EQ(ReadFile(destination / name), "scanned " + name);
    }
}

// A report declined on the results panel puts nothing in place, and the
// message says so in the words of the mode.
TEST_F(TransferTest, DeclinedReportSpeaksTheModesWords) {
    const struct {
        TransferMode mode;
        Messages messages;
    } cases[] = {
        {TransferMode::Copy, {{"Copy Cancelled", "File copy cancelled - no files copied"}}},
        {TransferMode::HardLink, {{"Link Cancelled", "File linking cancelled - no files linked"}}},
        {TransferMode::SymbolicLink,
         {{"Link Cancelled", "File linking cancelled - no files linked"}}},
        {TransferMode::Reflink, {{"Clone Cancelled", "File cloning cancelled - no files cloned"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(varevor::TransferModeName(c.mode));
        varevor::RecordingUi declining;
        declining.confirmAnswer = true;  // show the report first
        declining.resultsAnswer = varevor::ResultsButton::Cancel;
        varevor::RunContext run{declining, context};
        run.dataDirectory = data;
        run.transfer = {c.mode, false};

        varevor::PerformCopy(run);

        EXPECT_EQ(declining.messages, c.messages);
        EXPECT_TRUE(run.outcome.cancelled);
        EXPECT_TRUE(EntryNames(destination).empty());
    }
    ExpectSourceUnchanged();
}

TEST_F(TransferTest, HardLinkToAnotherFileSystemFailsEveryFileWithTheReason) {
    ForeignFolder foreign(destination);
    if (foreign.empty()) GTEST_SKIP() << "no second writable file system next to " << destination;
    context.destination = foreign.path().string();
    context.transfer.mode = TransferMode::HardLink;

    varevor::PerformCopy(context);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    const std::string& text = ui.messages[0].second;
    EXPECT_EQ(
        text.rfind("0 of 2 files linked to " + foreign.path().string() + " (hard links)\n", 0), 0u)
        << text;
    for (const std::string& name : SampleWinners()) {
        EXPECT_NE(
            text.find(name + ": cannot hard-link across file systems: Invalid cross-device link"),
            std::string::npos)
            << text;
    }
    EXPECT_EQ(context.outcome.copy.failures.size(), 2u);
    EXPECT_TRUE(EntryNames(foreign.path()).empty());
    ExpectSourceUnchanged();
}

TEST_F(TransferTest, HardLinkOverItsOwnLinkLeavesNoTemporaryName) {
    // Renaming a link over another link of the same file changes nothing
    // and would leave the temporary name behind.
    context.transfer.mode = TransferMode::HardLink;
    varevor::PerformCopy(context);
    varevor::PerformCopy(context);

    EXPECT_EQ(EntryNames(destination), Winners());
    for (const std::string& name : SampleWinners()) ExpectPlacedAs(TransferMode::HardLink, name);
    EXPECT_EQ(context.outcome.copy.copied, 2);
    EXPECT_TRUE(context.outcome.copy.failures.empty());
    ExpectSourceUnchanged();
}

// A cancel after the sixth of seven files: six complete entries, no
// temporary one, and a message in the words of the mode.
struct CancelCase {
    const char* what;
    TransferMode mode;
    Messages messages;
};

class CancelledTransfer : public RunTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledTransfer, LeavesOnlyWholeEntries) {
    const std::vector<std::string> roms = {"Alpha (U).zip", "Bravo (U).zip", "Charlie (U).zip",
                                           "Delta (U).zip", "Echo (U).zip",  "Foxtrot (U).zip",
                                           "Golf (U).zip"};
    AddRoms(roms);
    const Snapshot before = TakeSnapshot(source);
    context.transfer.mode = GetParam().mode;
    // Four status lines, the art pass, three more status lines, then the
    // copy stage's calls after its first and sixth file.
    ui.cancelAtEventCall = 11;

    varevor::PerformCopy(context);

    EXPECT_TRUE(context.outcome.cancelled);
    EXPECT_EQ(EntryNames(destination), std::set<std::string>(roms.begin(), roms.begin() + 6));
    for (auto it = roms.begin(); it != roms.begin() + 6; ++it) {
        EXPECT_EQ(ReadFile(destination / *it), ReadFile(source / *it)) << *it;
    }
    EXPECT_EQ(context.outcome.chosenFiles.size(), 6u);
    // Clones that are full copies on this file system are cancelled as copies.
    const bool noClones = GetParam().mode == TransferMode::Reflink && !CanClone(destination);
    EXPECT_EQ(ui.messages,
              noClones
                  ? Messages({{"Copy Cancelled", "File copy cancelled - 6 of 7 files copied\n"}})
                  : GetParam().messages);
    EXPECT_EQ(TakeSnapshot(source), before);
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, CancelledTransfer,
    ::testing::Values(
        CancelCase{"HardLink",
                   TransferMode::HardLink,
                   {{"Link Cancelled", "File linking cancelled - 6 of 7 files linked\n"}}},
        CancelCase{"SymbolicLink",
                   TransferMode::SymbolicLink,
                   {{"Link Cancelled", "File linking cancelled - 6 of 7 files linked\n"}}},
        CancelCase{"Reflink",
                   TransferMode::Reflink,
                   {{"Clone Cancelled", "File cloning cancelled - 6 of 7 files cloned\n"}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TransferModeNames, RoundTripAndRefuseOthers) {
    for (TransferMode mode : {TransferMode::Copy, TransferMode::HardLink,
                              TransferMode::SymbolicLink, TransferMode::Reflink}) {
        TransferMode parsed =
            mode == TransferMode::Copy ? TransferMode::Reflink : TransferMode::Copy;
        EXPECT_TRUE(varevor::ParseTransferMode(varevor::TransferModeName(mode), parsed));
        EXPECT_EQ(parsed, mode);
    }
    TransferMode untouched = TransferMode::SymbolicLink;
    for (const char* other : {"", "Copy", "link", "hardlinks", "copy "}) {
        EXPECT_FALSE(varevor::ParseTransferMode(other, untouched)) << other;
        EXPECT_EQ(untouched, TransferMode::SymbolicLink);
    }
}

}  // namespace
}  // namespace varevor_test

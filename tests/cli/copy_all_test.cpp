// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli copy-all: every regular file of the source, unscored.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/run_lock.h"
#include "run/text_format.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/cli_fixture.h"

namespace varevor_test {
namespace {

// Runs the copy-all command of varevor-cli against a sample source directory and checks its exit
// code, its messages and the resulting directory trees. The tests take their paths from the
// CliTest fixture, start the program through Run, and where the terminal matters describe it with
// a Launch. The expected file counts and sizes are worked out from the sample source by
// CopyAllNames and SourceBytes, so the wording checks follow its contents. Comparing the source
// with sourceBefore shows that a run left it untouched, so a test that adds files to the source
// must take that snapshot again first.
TEST_F(CliTest, CopyAllCopiesRegularFiles) {
    fs::create_directories(source / "sub");
    WriteFile(source / "sub" / "inner.zip", "nested");
    // Taken again because the lines above changed the source; against the earlier snapshot the new
    // folder would count as a change made by the run.
    sourceBefore = TakeSnapshot(source);

    const CliResult result = Run(
        {"copy-all", "--yes", "--source", source.string(), "--destination", destination.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Only names at the root of the source are expected. As the whole destination is compared, a
    // copied sub/inner.zip would fail the test, and so would a missing readme.txt, which is no
    // ROM.
    std::vector<std::string> top = SampleRomNames();
    top.push_back("readme.txt");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(top));
    EXPECT_TRUE(Contains(result.err, "Copy Complete: 7 files copied have been copied to " +
                                         destination.string() + "\n"))
        << result.err;
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    // A copy-all run does not leave a settings file behind in the data directory.
    EXPECT_FALSE(fs::exists(data / "varevor.dat"));
}

TEST_F(CliTest, CopyAllSkipsWhatIsAlreadyLinked) {
    // Kept in one vector so that both runs get the same options; the second must recognise exactly
    // what the first made.
    const std::vector<std::string> args = {"copy-all",      "--yes",         "--source",
                                           source.string(), "--destination", destination.string(),
                                           "--mode",        "symlink",       "--skip-identical"};
    // Fatal on failure, since without the links of the first run the second has nothing to skip.
    ASSERT_EQ(Run(args).exitCode, 0);

    const CliResult second = Run(args);

    EXPECT_EQ(second.exitCode, 0) << second.err;
    // All 7 files fall under the skipped count, so the linked count is 0 and the run still
    // succeeds.
    EXPECT_TRUE(Contains(second.err, "Link Complete: 0 files linked to " + destination.string() +
                                         " (symbolic links)\n7 files were already identical in the "
                                         "destination and were skipped\n"))
        << second.err;
    // Reads the target stored in the link, which shows that the entry is still a link to the
    // source and not a copy with equal bytes.
    EXPECT_EQ(fs::read_symlink(destination / "readme.txt"), source / "readme.txt");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// A source that does not exist is a failure of the run, with exit code 1, not the 2 of a refused
// command line.
TEST_F(CliTest, CopyAllFromMissingSourceFails) {
    const CliResult result =
        Run({"copy-all", "--yes", "--source", (folder.path() / "none").string(), "--destination",
             destination.string()});

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "ERROR: Could not find valid file.")) << result.err;
    EXPECT_TRUE(EntryNames(destination).empty());
}

// The sizes of the files copy-all takes from the sample source.
std::uint64_t SourceBytes(const fs::path& source, const std::vector<std::string>& names) {
    std::uint64_t bytes = 0;
    // This form of file_size throws when a file is missing, so a wrong name fails the test rather
    // than lowering the sum.
    for (const std::string& name : names) bytes += fs::file_size(source / name);
    return bytes;
}

std::vector<std::string> CopyAllNames() {
    std::vector<std::string> names = SampleRomNames();
    names.push_back("readme.txt");
    return names;
}

// A dry run lists and sums up, asks nothing and copies nothing, also on a
// terminal where a question could be asked.
TEST_F(CliTest, CopyAllDryRunPrintsTheSummaryAndCopiesNothing) {
    Launch launch;
    launch.terminalAnswer = "y";  // a question asked all the same would copy

    // Given without --yes, so it is the dry run itself that has to keep the question away.
    const CliResult result = Run({"copy-all", "-n", source.string(), destination.string()}, launch);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::uint64_t bytes = SourceBytes(source, CopyAllNames());
    EXPECT_TRUE(Contains(result.err, "Summary:\n  Files:              7, " +
                                         varevor::ReadableBytes(bytes) + " (" +
                                         std::to_string(bytes) + " bytes)\n"))
        << result.err;
    EXPECT_TRUE(Contains(result.err, "  Destination:        " + destination.string() +
                                         " (as copies), dry run: nothing is copied\n"))
        << result.err;
    EXPECT_FALSE(Contains(result.terminal, "[y/N]")) << result.terminal;
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// Before it copies, copy-all asks on the terminal as the desktop program's
// Copy All does; --yes answers for a script, and without a terminal and
// without --yes nothing runs at all.
TEST_F(CliTest, CopyAllAsksBeforeCopying) {
    // The whole question, with the total size of the 7 files, so that a wrong count, path or size
    // fails the match.
    const std::string question = "Copy all 7 files of the source directory " + source.string() +
                                 " into the destination directory " + destination.string() + " (" +
                                 varevor::ReadableBytes(SourceBytes(source, CopyAllNames())) +
                                 ")? [y/N] ";
    // Exit codes tell the outcomes apart: 0 copied, 3 answered no, 130 interrupted (128 plus
    // SIGINT, which is 2), and 2 when there is no way to ask.
    const struct {
        const char* what;
        const char* answer;  // typed on the terminal; nullptr: no terminal
        bool yes;
        bool interrupt;  // Ctrl-C once the question shows
        int exitCode;
        bool copied;
        const char* said;  // on stderr
    } cases[] = {
        {"AnsweredYes", "y", false, false, 0, true, "Copy Complete: 7 files copied"},
        {"AnsweredNo", "n", false, false, 3, false,
         "Copy Cancelled: File copy cancelled - no files copied"},
        {"InterruptedAtTheQuestion", "", false, true, 130, false,
         "Copy Cancelled: File copy cancelled - no files copied"},
        {"YesWithoutTerminal", nullptr, true, false, 0, true, "Copy Complete: 7 files copied"},
        {"NoTerminalNoYes", nullptr, false, false, 2, false,
         "Error: copy-all asks on the terminal before copying, and there is no terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty destination; otherwise the copies of AnsweredYes would
        // still be there when AnsweredNo expects none.
        fs::remove_all(destination);
        fs::create_directories(destination);
        Launch launch;
        // A null answer means no terminal, while an empty one is a terminal on which nothing is
        // typed, as the interrupted case needs.
        if (c.answer != nullptr) {
            launch.terminalAnswer = c.answer;
            launch.onTerminal = true;
        }
        launch.interruptAtQuestion = c.interrupt;
        std::vector<std::string> args = {"copy-all", source.string(), destination.string()};
        if (c.yes) args.push_back("--yes");

        const CliResult result = Run(args, launch);

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // Compares two truth values: the question must show in the cases with a terminal and must
        // be absent in the others.
        EXPECT_EQ(Contains(result.terminal, question), c.answer != nullptr)
            << result.terminal << "\nwanted: " << question;
        EXPECT_TRUE(Contains(result.err, c.said)) << result.err;
        EXPECT_EQ(TakeSnapshot(destination),
                  c.copied ? ExpectedCopies(CopyAllNames()) : Snapshot{});
        EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    }
}

// With --skip-identical the summary and the question count what will be
// written and what is already there, in the words of each mode: one file
// is gone from the destination, the six others are what the mode makes.
TEST_F(CliTest, CopyAllCountsTheFilesAlreadyIdentical) {
    const struct {
        const char* mode;
        const char* verb;
    } cases[] = {{"copy", "Copy"}, {"hardlink", "Link"}, {"symlink", "Link"}};
    const std::uint64_t all = SourceBytes(source, CopyAllNames());
    const std::uint64_t missing = fs::file_size(source / "readme.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Emptied for each mode, so that entries made by the previous mode are not there to be
        // judged by the next.
        fs::remove_all(destination);
        fs::create_directories(destination);
        const std::vector<std::string> args = {"copy-all", source.string(), destination.string(),
                                               "--mode",   c.mode,          "--skip-identical"};
        std::vector<std::string> first = args;
        first.push_back("--yes");
        ASSERT_EQ(Run(first).exitCode, 0);
        // Removes only the destination's entry: in symlink mode the link goes and not the file it
        // leads to, and in hardlink mode the source keeps its own name for the data.
        fs::remove(destination / "readme.txt");
        Launch launch;
        // Answering no lets the question be read while nothing is written, hence exit code 3
        // below.
        launch.terminalAnswer = "n";

        const CliResult result = Run(args, launch);

        EXPECT_EQ(result.exitCode, 3) << result.err;
        // One of 7 files is gone, so 6 are identical and their size is the total less that of
        // readme.txt.
        EXPECT_TRUE(Contains(result.err, "  Already identical:  6 files, " +
                                             varevor::ReadableBytes(all - missing) +
                                             ": skipped, not written again\n  To write:           "
                                             "1 file, " +
                                             varevor::ReadableBytes(missing) + "\n"))
            << result.err;
        // The size in the question covers only the 1 file to be written, not all 7.
        EXPECT_TRUE(Contains(result.terminal,
                             std::string(c.verb) +
                                 " 1 of the 7 files of the source "
                                 "directory " +
                                 source.string() + " into the destination directory " +
                                 destination.string() + " (" + varevor::ReadableBytes(missing) +
                                 "; 6 already identical, skipped)? [y/N] "))
            << result.terminal;
        // Looks at the entry itself without following it, so even a link that leads nowhere would
        // count as written.
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "readme.txt")));
    }
}

}  // namespace
}  // namespace varevor_test

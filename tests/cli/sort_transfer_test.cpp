// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort: the transfer modes and the skip of identical files, from the
// command line and from the desktop program's stored choice.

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

// Equal bytes would look the same for a copy and a link, so this test checks the identity of the
// files as well as their names. It then follows the same two links into the message, the JSON
// totals and the CSV row.
TEST_F(CliTest, SortLinksTheWinnersAndWritesBothReports) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    const fs::path json = scratch / "run.json";
    const fs::path csv = scratch / "run.csv";
    args.insert(args.end(), {"--mode", "hardlink", "--json", json.string(), "--csv", csv.string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(
        result.err, "Link Complete: 2 files linked to " + destination.string() + " (hard links)\n"))
        << result.err;
    EXPECT_EQ(EntryNames(destination),
              std::set<std::string>(SampleWinners().begin(), SampleWinners().end()));
    for (const std::string& name : SampleWinners()) {
        // True only when both paths lead to the same file on the same device, so a copy with the
        // same contents fails here.
        EXPECT_TRUE(fs::equivalent(destination / name, source / name)) << name;
    }
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("schema"), 2);
    EXPECT_EQ(report.at("mode"), "hardlink");
    EXPECT_EQ(report.at("candidates").size(), SampleRomNames().size());
    EXPECT_EQ(report.at("totals").at("linked"), 2);
    const std::vector<std::string> csvLines = SplitLines(ReadFile(csv));
    // One header row plus one row per candidate. This is an ASSERT because the next check indexes
    // row 2, which a short report would not have.
    ASSERT_EQ(csvLines.size(), 1 + SampleRomNames().size());
    // The last fields are the file's folder below the source (the source
    // itself) and, empty, the archive and member of a file inside one.
    EXPECT_EQ(csvLines[2], "Game (U) [!].zip,1,10,10,0,0,20,will_copy,linked,,,,,,\r");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, HardLinkToAnotherFileSystemExitsOneWithTheReason) {
    ForeignFolder foreign(destination);
    // A hard link can only fail this way when the destination is on another file system, so the
    // test is skipped where the machine offers none.
    if (foreign.empty()) GTEST_SKIP() << "no second writable file system next to " << destination;
    StoreSampleSettings();
    const fs::path json = scratch / "run.json";

    const CliResult result =
        Run({"sort", "--source", source.string(), "--destination", foreign.path().string(),
             "--mode", "hardlink", "--json", json.string()});

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: 0 of 2 files linked to ")) << result.err;
    EXPECT_TRUE(Contains(result.err, "Other (J).zip: cannot hard-link across file systems"))
        << result.err;
    // Neither a fallback copy nor a leftover temporary file may appear: the refused mode leaves
    // the folder empty.
    EXPECT_TRUE(EntryNames(foreign.path()).empty());
    // The JSON report is written even though the run exits 1, and it counts both winners as
    // failed.
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("totals").at("failed"), 2);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, StoredChoiceOfTheDesktopProgramAppliesUnlessTheCommandLineSaysOtherwise) {
    StoreSampleSettings();
    // The runs below get the same directories, so only this file can make the first one create
    // symbolic links.
    WriteFile(data / "varevor.toml", "[transfer]\nmode = \"symlink\"\nskip_identical = false\n");

    const CliResult stored = Run(SortArgs());
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    for (const std::string& name : SampleWinners()) {
        // The link text itself is compared, without following it: it has to be the full path of
        // the source file.
        EXPECT_EQ(fs::read_symlink(destination / name), source / name) << name;
    }

    // The destination still holds the symbolic links of the first run. Writing through them would
    // land in the source files, so the source snapshot is compared after this run.
    std::vector<std::string> args = SortArgs({"--mode", "copy"});
    const CliResult overridden = Run(args);
    EXPECT_EQ(overridden.exitCode, 0) << overridden.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, StoredSkipOfIdenticalFilesCanBeTurnedOffForOneRun) {
    StoreSampleSettings();
    WriteFile(data / "varevor.toml", "[transfer]\nmode = \"copy\"\nskip_identical = true\n");
    // Fills the empty destination. Without this run the next one would have nothing identical to
    // skip, hence the ASSERT.
    ASSERT_EQ(Run(SortArgs()).exitCode, 0);

    const CliResult skipping = Run(SortArgs());
    EXPECT_EQ(skipping.exitCode, 0) << skipping.err;
    EXPECT_TRUE(
        Contains(skipping.err, "were already identical in the destination and were skipped"))
        << skipping.err;

    // varevor.toml still says skip_identical = true, so the missing "skipped" in the output can
    // only come from the option.
    std::vector<std::string> args = SortArgs({"--no-skip-identical"});
    const CliResult copying = Run(args);
    EXPECT_EQ(copying.exitCode, 0) << copying.err;
    EXPECT_FALSE(Contains(copying.err, "skipped")) << copying.err;
    EXPECT_TRUE(Contains(copying.err, "Copy Complete: ")) << copying.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
}

// --skip-identical alone trusts size and modification time, as rsync's
// quick check does; =content (on the command line or stored by the desktop
// program) reads the bytes. A destination file changed in place, with its
// size and time put back, shows which one ran.
TEST_F(CliTest, SkipTrustsSizeAndTimeUnlessContentIsAsked) {
    // Holds no skip option, so it serves three times: for the first fill, as the base that `with`
    // extends, and for the run that relies on varevor.toml alone.
    const std::vector<std::string> copyAll = {
        "copy-all", "--yes", "--source", source.string(), "--destination", destination.string()};
    ASSERT_EQ(Run(copyAll).exitCode, 0);
    const fs::path changed = destination / "readme.txt";
    const auto changeInPlace = [&] {
        std::string text = ReadFile(source / "readme.txt");
        // Flipping the lowest bit of the first byte changes the contents but not the length, so a
        // size check cannot notice it.
        text[0] ^= 1;
        WriteFile(changed, text);
        struct stat original {};
        EXPECT_EQ(::stat((source / "readme.txt").c_str(), &original), 0);
        // utimensat takes the access time first, then the modification time. Both come from the
        // source file with their nanoseconds, so a comparison finer than a second still finds the
        // times equal.
        const struct timespec times[2] = {original.st_atim, original.st_mtim};
        EXPECT_EQ(::utimensat(AT_FDCWD, changed.c_str(), times, 0), 0);
        return text;
    };
    const auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = copyAll;
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    };

    const std::string changedText = changeInPlace();
    // All 7 files count as identical, the changed one included, and its altered text stays in
    // place: only size and time were looked at.
    const CliResult quick = with({"--skip-identical"});
    EXPECT_EQ(quick.exitCode, 0) << quick.err;
    EXPECT_TRUE(Contains(quick.err, "7 files were already identical")) << quick.err;
    EXPECT_EQ(ReadFile(changed), changedText);

    const CliResult content = with({"--skip-identical=content"});
    EXPECT_EQ(content.exitCode, 0) << content.err;
    // The same 7 files now split into 1 rewritten and 6 skipped, because reading the bytes finds
    // the flipped bit.
    EXPECT_TRUE(Contains(content.err, "Copy Complete: 1 files copied have been copied to " +
                                          destination.string() +
                                          "\n6 files were already identical"))
        << content.err;
    EXPECT_EQ(ReadFile(changed), ReadFile(source / "readme.txt"));

    // The content run has just restored the file, so it must be altered again before the stored
    // setting can be tried.
    changeInPlace();
    WriteFile(data / "varevor.toml", "[transfer]\nskip_identical = true\ncompare = \"content\"\n");
    const CliResult stored = Run(copyAll);
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(ReadFile(changed), ReadFile(source / "readme.txt"));

    // An unknown value is refused as a usage error with exit code 2, and the message repeats the
    // value given.
    const CliResult wrong = with({"--skip-identical=bytes"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(Contains(wrong.err, "--skip-identical: takes =quick or =content, not bytes"))
        << wrong.err;
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// With --skip-identical the summary and the question before the copy count
// what will be written and what the destination already holds, in the
// words of the mode: of the two winners, one is gone from the destination.
TEST_F(CliTest, SortQuestionCountsTheFilesAlreadyIdentical) {
    StoreSampleSettings();
    const struct {
        const char* mode;
        const char* verb;
    } cases[] = {{"copy", "Copy"}, {"hardlink", "Link"}, {"symlink", "Link"}};
    const std::string gone = "Other (J).zip";
    // Sizes are taken from the source, which no mode alters, so one measurement serves all three
    // rounds.
    const std::uint64_t kept = fs::file_size(source / "Game (U) [!].zip");
    const std::uint64_t missing = fs::file_size(source / gone);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove_all(destination);
        fs::create_directories(destination);
        const std::vector<std::string> args = SortArgs({"--mode", c.mode, "--skip-identical"});
        // Puts both winners in place in the mode under test. Removing one afterwards leaves
        // exactly one identical file and one to write.
        ASSERT_EQ(Run(args).exitCode, 0);
        fs::remove(destination / gone);
        Launch launch;
        // Answering "n" ends the run at the question with exit code 3, so the counts are checked
        // before anything is written.
        launch.terminalAnswer = "n";
        launch.stdoutOnTerminal = true;
        // cat passes its input on and ends without waiting for a key, so a pager started through
        // this variable cannot hold up the run.
        launch.environment = {"PAGER=cat"};
        std::vector<std::string> asking = args;
        asking.push_back("--report");

        const CliResult result = Run(asking, launch);

        EXPECT_EQ(result.exitCode, 3) << result.err << result.terminal;
        std::string shown = result.terminal;  // the terminal turns "\n" into "\r\n"
        shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
        // The summary is looked for on stderr and the question on the terminal. Both must give the
        // same split: 1 file kept, 1 to write, each with its own size.
        EXPECT_TRUE(Contains(result.err, "  Already identical:  1 file, " +
                                             varevor::ReadableBytes(kept) +
                                             ": skipped, not written again\n  To write:           "
                                             "1 file, " +
                                             varevor::ReadableBytes(missing) + "\n"))
            << result.err;
        EXPECT_TRUE(Contains(shown, std::string(c.verb) + " 1 of the 2 files marked WILL COPY (" +
                                        varevor::ReadableBytes(missing) +
                                        "; 1 already identical, skipped) to " +
                                        destination.string() + "? [y/N] "))
            << shown;
        // symlink_status does not follow links, so even a dangling link left by the symlink round
        // would count as a file written despite the "n".
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination / gone)));
    }
}

}  // namespace
}  // namespace varevor_test

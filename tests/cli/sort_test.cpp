// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort: what it copies, the settings it reads, and what it says.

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
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/cli_fixture.h"

namespace varevor_test {
namespace {

TEST_F(CliTest, DryRunWritesLogAndReportAndCopiesNothing) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs({"--dry-run"});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(data / "varevor.log"), SampleDebugLog());
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_FALSE(Contains(result.err, "Copy Complete")) << result.err;
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    ExpectSettingsUntouched();
}

TEST_F(CliTest, SortCopiesTheWinners) {
    StoreSampleSettings();

    const CliResult result = Run(SortArgs());

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_TRUE(Contains(result.err, "Copy Complete: 2 files copied have been copied to " +
                                         destination.string() + "\n"))
        << result.err;
    EXPECT_EQ(ReadFile(data / "varevor.log"), SampleDebugLog());
    EXPECT_FALSE(fs::exists(data / "results.txt"));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    ExpectSettingsUntouched();
}

TEST_F(CliTest, SortUsesTheStoredDirectories) {
    StoreSampleSettings(source.string(), destination.string());

    const CliResult result = Run({"sort"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    ExpectSettingsUntouched();
}

TEST_F(CliTest, FailingCopyExitsOneAndNamesTheFile) {
    // One winner is too large for the file-size cap of the process: its copy
    // fails part way through, the other winner is copied.
    StoreSampleSettings();
    WriteFile(source / "Game (U) [!].zip", DistinctContents("Game (U) [!].zip", 3 << 20));
    sourceBefore = TakeSnapshot(source);

    const CliResult result = Run(SortArgs(), 1 << 20);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: ")) << result.err;
    EXPECT_TRUE(Contains(result.err, "Game (U) [!].zip")) << result.err;
    EXPECT_FALSE(Contains(result.err, "Copy Complete")) << result.err;
    // No partial or temporary file.
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Other (J).zip"}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, CopyOntoADirectoryExitsOne) {
    StoreSampleSettings();
    fs::create_directories(destination / "Other (J).zip");

    const CliResult result = Run(SortArgs());

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Other (J).zip")) << result.err;
    Snapshot expected = ExpectedCopies({"Game (U) [!].zip"});
    expected["Other (J).zip"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// A disc whose sheet names a track file that is not there is not copied,
// is named with the missing file, and makes the run exit 1 like any copy
// that failed; the other winners are copied.
TEST_F(CliTest, DiscWithAMissingTrackFileExitsOneAndNamesIt) {
    varevor::StoredSettings settings = varevor::DefaultStoredSettings();
    ApplySampleSettings(settings.selection, art);
    varevor::OptionSettings& options = settings.selection.optionStruct;
    options.extEnabled[1] = 1;
    varevor::SetFieldText(options.extension[1], "cue");
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, settings));
    WriteFile(source / "Snatcher (USA).cue",
              "FILE \"Snatcher (USA) (Track 1).bin\" BINARY\n  TRACK 01 MODE1/2352\n"
              "    INDEX 01 00:00:00\nFILE \"Snatcher (USA) (Track 2).bin\" BINARY\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
    WriteFile(source / "Snatcher (USA) (Track 1).bin", DistinctContents("Snatcher track 1"));
    sourceBefore = TakeSnapshot(source);

    const CliResult result = Run(SortArgs());

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err,
                         "Snatcher (USA).cue: the sheet names files that are missing: "
                         "\"Snatcher (USA) (Track 2).bin\""))
        << result.err;
    EXPECT_FALSE(Contains(result.err, "Copy Complete")) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, WithoutSettingsFileDefaultsApplyAndNoneIsWritten) {
    // Defaults: only ".zip" is scanned, no art, no cutoff, nothing excluded.
    // Set 1: "[!]" (20) beats "(E)" (9), "[x]" (-10) and "[b]" (-90); set 2:
    // "(J)" (13) beats "(U) [h]" (0).
    const CliResult result = Run(SortArgs());

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_FALSE(fs::exists(data / "varevor.dat"));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, SettingsFileThatIsANamedPipeIsReportedAndTheDefaultsApply) {
    const fs::path settings = data / "varevor.dat";
    ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);

    // Run from a second thread, so that a program waiting for a writer to the
    // pipe fails the test instead of hanging it.
    auto run = std::async(std::launch::async, [this] { return Run(SortArgs()); });
    if (run.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "varevor-cli waited on the named pipe";
        const int writer = ::open(settings.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    const CliResult result = run.get();

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: Could not read the settings file " +
                                         settings.string() +
                                         " (it is a named pipe) - loading defaults"))
        << result.err;
    EXPECT_FALSE(Contains(result.err, "Could not find varevor.dat")) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_TRUE(fs::is_fifo(settings));
}

TEST_F(CliTest, UserTextInMessagesIsEscaped) {
    const struct {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{"sort", "--source", source.string(), "--preset", "\x1b]0;title\x07no\x1b[2J"},
         "\\x1B]0;title\\x07no\\x1B[2J"},
        {{"settings", "show", "--preset", "a\rb\x1b[31m"}, "a\\rb\\x1B[31m"},
        {{"sort", "--source", source.string(), "--dry-run", "--json",
          (source / "r\x1b[2J\n.json").string()},
         "r\\x1B[2J\\n.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_TRUE(Contains(result.err, c.shown)) << result.err;
        for (const char byte : result.err) {
            const auto code = static_cast<unsigned char>(byte);
            EXPECT_TRUE(byte == '\n' || (code >= 0x20 && code != 0x7F)) << "raw byte " << int{code};
        }
    }
}

// A first start (no varevor.dat) is normal: a note that says how to choose
// tables, and only where the stored tables are used. A sort says it once per
// data directory; -q says nothing and leaves it for a later run; showing the
// settings says it without using it up. With a preset, in copy-all, or once
// a preset has been imported, nothing is said.
TEST_F(CliTest, FirstStartIsANoteOnceWhereTheStoredTablesCount) {
    const std::string note =
        "Note: Could not find varevor.dat (this is normal when running for the first time) - "
        "loading "
        "defaults";
    const std::string hint =
        "Note: choose the tables for one run with --preset NAME or --preset FILE (presets: "
        "classic, goodtools, no-intro), or store a preset as the settings with \"varevor-cli "
        "settings import PRESET\"";
    const std::vector<std::string> dryRun = {"sort", "--source", source.string(), "--dry-run"};
    const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct Step {
        std::vector<std::string> args;
        bool noted;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;  // in one data directory, in this order
    } cases[] = {
        {"SortSaysItOnce", {{dryRun, true}, {dryRun, false}}},
        {"QuietLeavesItForLater", {{with({"-q"}, dryRun), false}, {dryRun, true}}},
        {"ShowDoesNotUseItUp",
         {{{"settings", "show"}, true}, {{"settings", "show"}, true}, {dryRun, true}}},
        {"NotWithAPreset",
         {{with(dryRun, {"--preset", "classic"}), false},
          {{"settings", "show", "--preset", "no-intro"}, false}}},
        {"NotInCopyAll",
         {{{"copy-all", "--yes", "-n", source.string(), destination.string()}, false}}},
        {"NotAfterAnImport", {{{"settings", "import", "goodtools"}, false}, {dryRun, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::create_directories(data);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.args[0] + " " + step.args.back());
            const CliResult result = Run(step.args);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            const std::vector<std::string> lines = SplitLines(result.err);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), note), step.noted ? 1 : 0)
                << result.err;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), hint), step.noted ? 1 : 0)
                << result.err;
            EXPECT_FALSE(Contains(result.err, "Error")) << result.err;
        }
    }
}

// The value on the summary line that starts with `label`, "" when there
// is none.
std::string SummaryValue(const std::string& err, const std::string& label) {
    for (const std::string& line : SplitLines(err)) {
        if (line.rfind("  " + label + ":", 0) != 0) continue;
        const std::size_t value = line.find_first_not_of(' ', label.size() + 3);
        return value == std::string::npos ? std::string() : line.substr(value);
    }
    return "";
}

// A dry run and a copy both print the summary before their last word: the
// sample's figures, what the chosen files weigh, where they go and which
// files the run wrote.
TEST_F(CliTest, SummaryComesBeforeTheCopyAndEndsADryRun) {
    StoreSampleSettings();
    const std::size_t bytes =
        ReadFile(source / "Game (U) [!].zip").size() + ReadFile(source / "Other (J).zip").size();
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "copy");
        std::vector<std::string> args = SortArgs();
        if (dryRun) args.push_back("--dry-run");

        const CliResult result = Run(args);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(SummaryValue(result.err, "Games"), "2") << result.err;
        EXPECT_EQ(SummaryValue(result.err, "Files scored"), "6");
        EXPECT_TRUE(Contains(SummaryValue(result.err, "Files chosen"),
                             "2, 5.86 KiB (" + std::to_string(bytes) + " bytes)"))
            << result.err;
        EXPECT_EQ(SummaryValue(result.err, "Excluded"), "1");
        EXPECT_EQ(SummaryValue(result.err, "Below the cutoff"), "2");
        EXPECT_EQ(SummaryValue(result.err, "Outranked"), "1");
        EXPECT_EQ(
            SummaryValue(result.err, "Destination"),
            destination.string() + " (as copies)" + (dryRun ? ", dry run: nothing is copied" : ""));
        EXPECT_EQ(SummaryValue(result.err, "Report"),
                  dryRun ? (data / "results.txt").string() : "");
        EXPECT_EQ(SummaryValue(result.err, "Log"), (data / "varevor.log").string());
        EXPECT_EQ(SummaryValue(result.err, "Settings"), (data / "varevor.dat").string());
        const std::size_t summary = result.err.find("Summary:\n");
        const std::size_t last = result.err.find(dryRun ? "Dry Run: " : "Copy Complete: ");
        ASSERT_NE(summary, std::string::npos) << result.err;
        EXPECT_LT(summary, last) << result.err;
    }
}

// --quiet says nothing when all goes well; --verbose names every file the
// copy stage puts in place.
TEST_F(CliTest, QuietAndVerboseSayLessAndMore) {
    StoreSampleSettings();
    const CliResult quiet = Run({"-q", "sort", source.string(), destination.string()});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));

    fs::remove_all(destination);
    fs::create_directories(destination);
    const CliResult verbose = Run({"sort", "--verbose", source.string(), destination.string()});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    const std::vector<std::string> lines = SplitLines(verbose.err);
    for (const std::string& name : SampleWinners()) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name << "\n"
                                                                            << verbose.err;
    }
    EXPECT_TRUE(Contains(verbose.err, "Copy Complete: 2 files copied")) << verbose.err;
}

}  // namespace
}  // namespace varevor_test

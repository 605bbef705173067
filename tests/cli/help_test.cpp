// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli help and usage: the help texts, and the usage errors that exit 2
// before anything is written.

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

struct UsageCase {
    const char* what;
    std::vector<std::string> args;
};

class CliUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsage, BadUsageExitsTwoAndChangesNothing) {
    const CliResult result = Run(GetParam().args);
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_FALSE(result.err.empty());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_TRUE(EntryNames(data).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliUsage,
    ::testing::Values(
        UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"shuffle"}},
        UsageCase{"UnknownOption", {"sort", "--sideways"}},
        UsageCase{"SettingsWithoutShow", {"settings"}},
        UsageCase{"UnknownMode", {"sort", "--source", "/tmp", "--mode", "move"}},
        UsageCase{"SortWithoutSource", {"sort", "--destination", "/tmp"}},
        UsageCase{"CopyAllWithoutDestination", {"copy-all", "--source", "/tmp"}},
        UsageCase{"UnknownPreset", {"sort", "--preset", "nope", "--source", "/tmp", "--dry-run"}},
        UsageCase{"PresetNameWithAPath", {"settings", "show", "--preset", "../classic"}},
        UsageCase{"QuietAndVerbose", {"-q", "-v", "sort", "--source", "/tmp", "-n"}},
        UsageCase{"SourceGivenTwice", {"sort", "--source", "/tmp", "-n", "/tmp"}},
        UsageCase{"MistypedCommand", {"srot", "--source", "/tmp"}},
        UsageCase{"HelpOnNoCommand", {"help", "shuffle"}},
        UsageCase{"ThreeDirectories", {"sort", "-n", "/tmp", "/tmp", "/tmp"}}),
    [](const auto& info) { return std::string(info.param.what); });

// A switch and its opposite together contradict each other: refused with
// both names, whichever comes last, before anything is written.
struct TogetherCase {
    const char* what;
    std::vector<std::string> options;
    const char* first;  // the error line names both
    const char* second;
    bool copyAll;
};

void PrintTo(const TogetherCase& c, std::ostream* os) { *os << c.what; }

class CliOptionsTogether : public CliTest, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(CliOptionsTogether, OppositesAreRefused) {
    const TogetherCase& c = GetParam();
    std::vector<std::string> args = {c.copyAll ? "copy-all" : "sort", source.string(),
                                     destination.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 2) << result.err;
    const std::vector<std::string> lines = SplitLines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Contains(lines[0], c.first) && Contains(lines[0], c.second) &&
                Contains(lines[0], " excludes "))
        << result.err;
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_TRUE(EntryNames(data).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliOptionsTogether,
                         ::testing::Values(TogetherCase{"RecursiveThenNoRecursive",
                                                        {"-n", "--recursive", "--no-recursive"},
                                                        "--recursive",
                                                        "--no-recursive",
                                                        false},
                                           TogetherCase{"NoRecursiveThenRecursive",
                                                        {"-n", "--no-recursive", "--recursive"},
                                                        "--recursive",
                                                        "--no-recursive",
                                                        false},
                                           TogetherCase{"SkipThenNoSkip",
                                                        {"--skip-identical", "--no-skip-identical"},
                                                        "--skip-identical",
                                                        "--no-skip-identical",
                                                        false},
                                           TogetherCase{
                                               "NoSkipThenContentSkip",
                                               {"--no-skip-identical", "--skip-identical=content"},
                                               "--skip-identical",
                                               "--no-skip-identical",
                                               false},
                                           TogetherCase{"CopyAllSkipThenNoSkip",
                                                        {"--skip-identical", "--no-skip-identical"},
                                                        "--skip-identical",
                                                        "--no-skip-identical",
                                                        true}),
                         [](const auto& info) { return std::string(info.param.what); });

// "help help" is the help of the help command, as in git and cargo.
TEST_F(CliTest, HelpOnHelpPrintsTheHelpCommandsUsage) {
    const CliResult result = Run({"help", "help"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "Usage: varevor-cli help")) << result.out;
    EXPECT_TRUE(Contains(result.out, "The command, e.g. sort or settings show")) << result.out;
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(CliTest, HelpDocumentsTheExitCodes) {
    const CliResult result = Run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* part :
         {"sort", "copy-all", "settings", "--data-dir", "130", "Exit status", "answered no",
          "Presets:", "goodtools", "no-intro", "Examples:", "-q,--quiet", "-v,--verbose"}) {
        EXPECT_TRUE(Contains(result.out, part)) << part;
    }
}

// A relative path needs the working directory; when that has been removed
// the command line says so and exits as on bad usage, instead of aborting.
TEST_F(CliTest, RelativePathsWithoutAWorkingDirectoryAreBadUsage) {
    const struct {
        std::vector<std::string> args;
        std::string errLine;
    } cases[] = {
        {{"--data-dir", "rel", "sort", "--source", source.string(), "--destination",
          destination.string()},
         "Error: Cannot use rel as the data directory: the working directory it is relative to "
         "cannot be "
         "found (No such file or directory) - give an absolute path"},
        {{"--data-dir", data.string(), "sort", "--source", source.string(), "--dry-run", "--json",
          "run.json"},
         "Error: --json run.json is refused: the working directory it is relative to no longer "
         "exists - "
         "give an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errLine);
        Launch launch;
        launch.removedWorkingDirectory = folder.Make("gone");
        const CliResult result = RunCli(scratch, c.args, launch);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(ErrorLines(result.err), std::vector<std::string>{c.errLine});
        EXPECT_TRUE(EntryNames(destination).empty());
        EXPECT_TRUE(EntryNames(data).empty());
    }
}

// The help says which files a run writes, and a plain run writes what it
// says: the log, and results.txt only with --report or --dry-run.
TEST_F(CliTest, HelpTellsWhichFilesARunWrites) {
    const CliResult help = Run({"sort", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The help is wrapped to the terminal: compare it as one line.
    const auto flat = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    const std::string text = flat(help.out);
    EXPECT_TRUE(
        Contains(text,
                 "Writes varevor.log to the data directory, and results.txt with --report or "
                 "--dry-run."))
        << text;
    const std::string top = flat(Run({"--help"}).out);
    EXPECT_FALSE(Contains(top, "\"varevor.log\" and \"results.txt\" are written")) << top;
    EXPECT_TRUE(Contains(top, "\"results.txt\" is written only with --report or --dry-run")) << top;

    StoreSampleSettings();
    ASSERT_EQ(Run(SortArgs()).exitCode, 0);
    EXPECT_EQ(EntryNames(data), (std::set<std::string>{"varevor.dat", "varevor.log"}));
}

// A mistyped command gets the nearest one, as git does; an unlike word
// gets none.
TEST_F(CliTest, MistypedCommandsAreAnsweredWithTheNearestOne) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"srot"}, "did you mean \"sort\"?"},
        {{"--data-dir", data.string(), "copyall"}, "did you mean \"copy-all\"?"},
        {{"setings", "show"}, "did you mean \"settings\"?"},
        {{"settings", "shwo"}, "did you mean \"show\"?"},
        {{"help", "srot"}, "did you mean \"sort\"?"},
        {{"xyzzy"}, "\"xyzzy\" is no command of varevor-cli\n"},
    };
    for (const auto& [args, wanted] : cases) {
        const CliResult result = RunCli(scratch, args, Launch{});
        EXPECT_EQ(result.exitCode, 2) << args[0];
        EXPECT_TRUE(Contains(result.err, wanted)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// help COMMAND prints that command's help: value names say what they take,
// and every line fits the width it is printed for.
TEST_F(CliTest, HelpOfACommandFitsTheTerminalWidth) {
    for (const int columns : {60, 80, 100}) {
        Launch launch;
        launch.environment = {"COLUMNS=" + std::to_string(columns)};
        for (const std::vector<std::string>& args : {std::vector<std::string>{"help", "sort"},
                                                     {"help", "settings", "show"},
                                                     {"--help-all"}}) {
            const CliResult result = RunCli(scratch, args, launch);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            for (const std::string& line : SplitLines(result.out)) {
                // A command to type is never broken.
                if (Contains(line, "$ varevor-cli")) continue;
                EXPECT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
            }
        }
    }
    const CliResult sort = RunCli(scratch, {"help", "sort"}, Launch{});
    for (const char* part : {"Usage: varevor-cli sort [OPTIONS] [SOURCE] [DESTINATION]",
                             "--source DIR", "--preset PRESET", "--json FILE", "--mode MODE",
                             "-n,--dry-run", "-y,--yes", "goodtools"}) {
        EXPECT_TRUE(Contains(sort.out, part)) << part << "\n" << sort.out;
    }
    EXPECT_FALSE(Contains(sort.out, "TEXT")) << sort.out;
    const CliResult all = RunCli(scratch, {"--help-all"}, Launch{});
    EXPECT_TRUE(Contains(all.out, "--preset PRESET         Print the settings of this preset"))
        << all.out;
}

}  // namespace
}  // namespace varevor_test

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
    EXPECT_TRUE(Contains(all.out, "--preset PRESET         Print a preset's settings")) << all.out;
}

// Every help starts with its usage, keeps each option on one line of 80
// columns when not on a terminal (no constraint glued to an option's name),
// and ends with the examples; a command's help is the same asked either way
// and names the program's options it takes too.
TEST_F(CliTest, HelpIsUsageFirstOneLinePerOptionExamplesLast) {
    Launch launch;
    // Wider than 80 columns is for a terminal only.
    launch.environment = {"COLUMNS=120"};
    const std::vector<std::vector<std::string>> helps = {
        {"--help"}, {"sort", "--help"}, {"copy-all", "--help"}, {"settings", "show", "--help"}};
    for (const std::vector<std::string>& args : helps) {
        const CliResult result = RunCli(scratch, args, launch);
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = SplitLines(result.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("Usage: varevor-cli", 0), 0u) << lines[0];
        bool inOptions = false;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 80u) << line;
            EXPECT_FALSE(Contains(line, "Excludes:") || Contains(line, "Needs:")) << line;
            if (line.empty() || line.back() == ':') {
                inOptions = line.rfind("Options", 0) == 0 || line == "Positionals:";
                continue;
            }
            // An option's line holds its name and its description: a
            // description on a line of its own would start further in.
            if (inOptions) {
                EXPECT_NE(line.rfind("    ", 0), 0u) << line;
            }
        }
        if (args[0] != "--help") {
            std::vector<std::string> asked = {"help"};
            asked.insert(asked.end(), args.begin(), args.end() - 1);
            EXPECT_EQ(RunCli(scratch, asked, launch).out, result.out);
            EXPECT_TRUE(Contains(result.out, "--data-dir DIR")) << result.out;
        }
    }
    for (const std::vector<std::string>& args : {helps[0], helps[1]}) {
        const std::string out = RunCli(scratch, args, launch).out;
        const std::size_t examples = out.find("\nExamples:\n");
        ASSERT_NE(examples, std::string::npos) << out;
        for (const std::string& line : SplitLines(out.substr(examples + 11))) {
            EXPECT_TRUE(line.rfind("  $ varevor-cli ", 0) == 0 || line.rfind("      ", 0) == 0)
                << line;
        }
    }
    const std::vector<std::string> top = SplitLines(Run({"--help"}).out);
    const std::size_t usage =
        std::find_if(top.begin(), top.end(), [](const std::string& l) { return !l.empty(); }) -
        top.begin();
    EXPECT_LT(top.size(), 50u) << "the prose belongs in the manual page";
    EXPECT_EQ(usage, 0u);
}

// A bare "varevor-cli" lists the commands on stderr and fails, as a usage
// error does (stdout may be a script's); "help" lists them on stdout and
// succeeds, since the list is what was asked for. "settings" alone lists
// its own.
TEST_F(CliTest, BareProgramAndHelpListTheCommands) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        bool onStdout;
        std::vector<std::string> commands;
    } cases[] = {
        {{}, 2, false, {"sort", "copy-all", "settings", "catalog", "help"}},
        {{"-q"}, 2, false, {"sort", "copy-all", "settings", "catalog", "help"}},
        {{"help"}, 0, true, {"sort", "copy-all", "settings", "catalog", "help"}},
        {{"settings"}, 2, false, {"show", "import", "export"}},
        {{"catalog"}, 2, false, {"show", "clear"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        const std::string& list = c.onStdout ? result.out : result.err;
        EXPECT_EQ(c.onStdout ? result.err : result.out, "");
        const std::vector<std::string> lines = SplitLines(list);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("Usage: varevor-cli", 0), 0u) << list;
        EXPECT_LE(lines.size(), c.commands.size() + 6) << list;
        for (const std::string& command : c.commands) {
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.rfind("  " + command + " ", 0) == 0;
            });
            ASSERT_NE(line, lines.end()) << command << "\n" << list;
            // One line, its description beside the name.
            EXPECT_GT(line->find_first_not_of(' ', command.size() + 2), command.size() + 2);
            EXPECT_NE(line + 1, lines.end());
            EXPECT_NE((line + 1)->rfind("            ", 0), 0u) << *(line + 1);
        }
    }
}

}  // namespace
}  // namespace varevor_test

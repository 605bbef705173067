// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli's colour: WILL COPY, Error and Warning coloured on a terminal,
// --color=auto|always|never and NO_COLOR as git and ripgrep take them.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/cli_fixture.h"

namespace varevor_test {
namespace {

// A colour (SGR) sequence anywhere in the text; the progress line's
// erase-to-the-end ("\033[K") is none.
bool HasColour(const std::string& text) {
    static const std::regex sgr("\033\\[[0-9;]*m");
    return std::regex_search(text, sgr);
}

struct ColourCase {
    const char* what;
    std::vector<std::string> options;  // before the command
    std::vector<std::string> environment;
    bool onTerminal;  // stdout and stderr on a pseudo-terminal
    bool coloured;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.what; }

class CliColour : public CliTest, public ::testing::WithParamInterface<ColourCase> {};

// A report, and an error: coloured or not, all of it.
TEST_P(CliColour, ReportSummaryAndErrors) {
    const ColourCase& c = GetParam();
    StoreSampleSettings();
    Launch launch;
    launch.environment = c.environment;
    launch.environment.push_back("PAGER=cat");
    if (c.onTerminal) {
        launch.onTerminal = true;
        launch.stdoutOnTerminal = true;
        launch.stderrOnTerminal = true;
    }
    std::vector<std::string> report = c.options;
    for (const std::string& arg : SortArgs({"--report", "-n"})) report.push_back(arg);
    std::vector<std::string> refused = c.options;
    for (const std::string& arg :
         {std::string("sort"), source.string(), (scratch / "no such directory").string()}) {
        refused.push_back(arg);
    }

    const CliResult run = Run(report, launch);
    const CliResult error = Run(refused, launch);

    EXPECT_EQ(run.exitCode, 0) << run.err << run.terminal;
    EXPECT_NE(error.exitCode, 0);
    const std::string shown = run.terminal + run.out + run.err;
    const std::string failed = error.terminal + error.out + error.err;
    if (c.coloured) {
        EXPECT_TRUE(Contains(shown, "\033[1;32mWILL COPY\033[0m |")) << shown;
        EXPECT_TRUE(Contains(failed, "\033[1;31mError\033[0m: ")) << failed;
    } else {
        EXPECT_FALSE(HasColour(shown)) << shown;
        EXPECT_FALSE(HasColour(failed)) << failed;
        EXPECT_TRUE(Contains(shown, "WILL COPY |")) << shown;
        EXPECT_TRUE(Contains(failed, "Error: ")) << failed;
    }
    // Without a terminal nothing drives one: not a single escape.
    if (!c.onTerminal && !c.coloured) {
        EXPECT_EQ(shown.find('\033'), std::string::npos) << shown;
        EXPECT_EQ(failed.find('\033'), std::string::npos) << failed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliColour,
    ::testing::Values(
        ColourCase{"AutoOnATerminal", {}, {}, true, true},
        ColourCase{"AutoIntoPipes", {}, {}, false, false},
        ColourCase{"NoColorOnATerminal", {}, {"NO_COLOR=1"}, true, false},
        ColourCase{"EmptyNoColorCountsForNothing", {}, {"NO_COLOR="}, true, true},
        ColourCase{"NeverOnATerminal", {"--color=never"}, {}, true, false},
        ColourCase{"AlwaysIntoPipes", {"--color=always"}, {}, false, true},
        ColourCase{"AlwaysWinsOverNoColor", {"--color", "always"}, {"NO_COLOR=1"}, false, true},
        ColourCase{"NeverIntoPipes", {"--color=never"}, {}, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CliTest, ColourTakesOnlyItsThreeWords) {
    const CliResult result = Run({"--color=sometimes", "sort", "-n", source.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.err, "--color")) << result.err;
    EXPECT_TRUE(EntryNames(data).empty());
}

}  // namespace
}  // namespace varevor_test

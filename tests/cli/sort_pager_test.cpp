// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort --report on a terminal: the pager, the question, their
// failures and signals, and the progress line.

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

// The report on a terminal goes through $PAGER (a script here, which must
// find the terminal on its stdout), or straight to the terminal when there
// is none or it cannot be started; then the summary and the question, on
// the terminal, never in a redirected stderr.
struct PagerCase {
    const char* what;
    const char* pager;  // "script" for the recording script
    bool paged;         // the report went through the script
};

void PrintTo(const PagerCase& c, std::ostream* os) { *os << c.what; }

class CliPager : public CliTest, public ::testing::WithParamInterface<PagerCase> {};

TEST_P(CliPager, ReportThenQuestionOnTheTerminal) {
    const PagerCase& c = GetParam();
    StoreSampleSettings();
    const fs::path script = scratch / "pager.sh";
    WriteFile(script, "#!/bin/sh\n[ -t 1 ] && echo terminal > '" +
                          (scratch / "pager-out").string() + "'\ncat > '" +
                          (scratch / "paged").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    Launch launch;
    launch.terminalAnswer = "y";
    launch.stdoutOnTerminal = true;
    // The report as the run wrote it: its colour on a terminal is a test of its own.
    launch.environment = {
        std::string("PAGER=") + (std::string(c.pager) == "script" ? script.string() : c.pager),
        "NO_COLOR=1"};
    std::vector<std::string> args = SortArgs({"--report"});

    const CliResult result = Run(args, launch);

    EXPECT_EQ(result.exitCode, 0) << result.err << result.terminal;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    std::string shown = result.terminal;  // the terminal turns "\n" into "\r\n"
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    if (c.paged) {
        EXPECT_EQ(ReadFile(scratch / "paged"), SampleResults());
        EXPECT_EQ(ReadFile(scratch / "pager-out"), "terminal\n");
        EXPECT_FALSE(Contains(shown, "Result    | Points")) << shown;
    } else {
        EXPECT_FALSE(fs::exists(scratch / "paged"));
        EXPECT_TRUE(Contains(shown, SampleResults())) << shown;
    }
    const std::string question =
        "Copy the 2 files marked WILL COPY (5.86 KiB) to " + destination.string() + "? [y/N] ";
    ASSERT_TRUE(Contains(shown, question)) << shown;
    if (!c.paged) {
        EXPECT_LT(shown.find("Result    | Points"), shown.find(question));
    }
    EXPECT_FALSE(Contains(result.err, "[y/N]")) << result.err;
    EXPECT_LT(result.err.find("Summary:"), result.err.find("Copy Complete: ")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cli, CliPager,
                         ::testing::Values(PagerCase{"ThroughThePager", "script", true},
                                           PagerCase{"CatMeansNoPager", "cat", false},
                                           PagerCase{"PagerThatCannotStart", "/nonexistent/pager",
                                                     false},
                                           // Blank is empty: no pager, not a command of blanks.
                                           PagerCase{"BlankMeansNoPager", " \t ", false}),
                         [](const auto& info) { return std::string(info.param.what); });

bool HasLine(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = SplitLines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The question before the copy: "y" or "yes" in any case copies; "n", any
// other word, an empty line and end of input (Ctrl-D) do not, and say so
// apart from a cancel (exit 3).
struct AnswerCase {
    const char* what;
    const char* keys;  // typed on the terminal
    int exitCode;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }

class CliAnswer : public CliTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CliAnswer, OnlyYesCopies) {
    const AnswerCase& c = GetParam();
    StoreSampleSettings();
    Launch launch;
    launch.terminalKeys = c.keys;
    launch.stdoutOnTerminal = true;
    launch.environment = {"PAGER=cat"};
    launch.timeout = std::chrono::seconds(30);
    std::vector<std::string> args = SortArgs({"--report"});

    const CliResult result = Run(args, launch);

    ASSERT_FALSE(result.timedOut) << result.terminal;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err << result.terminal;
    EXPECT_TRUE(Contains(result.terminal, "? [y/N] ")) << result.terminal;
    if (c.exitCode == 0) {
        EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
        EXPECT_TRUE(Contains(result.err, "Copy Complete: 2 files copied")) << result.err;
    } else {
        EXPECT_TRUE(EntryNames(destination).empty());
        EXPECT_TRUE(HasLine(result.err, "Copy Cancelled: File copy cancelled - no files copied"))
            << result.err;
    }
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliAnswer,
    ::testing::Values(AnswerCase{"Yes", "yes\n", 0}, AnswerCase{"CapitalY", "Y\n", 0},
                      AnswerCase{"YesInCapitalsWithBlanks", " YES \n", 0},
                      AnswerCase{"No", "n\n", 3}, AnswerCase{"OtherWord", "yep\n", 3},
                      AnswerCase{"EmptyLine", "\n", 3}, AnswerCase{"EndOfInput", "\x04", 3}),
    [](const auto& info) { return std::string(info.param.what); });

// A pager that fails, or ends without reading, showed nobody the report:
// an error names the pager and how it ended, nothing is asked and nothing
// is copied, also with --yes (exit 1, as for a report stdout could not
// take).
struct FailingPagerCase {
    const char* what;
    const char* pager;
    const char* ended;  // how the error says it ended
    bool yes;
};

void PrintTo(const FailingPagerCase& c, std::ostream* os) { *os << c.what; }

class CliFailingPager : public CliTest, public ::testing::WithParamInterface<FailingPagerCase> {};

TEST_P(CliFailingPager, IsAnErrorAndNothingIsAskedOrCopied) {
    const FailingPagerCase& c = GetParam();
    StoreSampleSettings();
    Launch launch;
    launch.terminalAnswer = "y";  // a question asked all the same would copy
    launch.stdoutOnTerminal = true;
    launch.environment = {std::string("PAGER=") + c.pager};
    launch.timeout = std::chrono::seconds(30);
    std::vector<std::string> args = SortArgs({"--report"});
    if (c.yes) args.push_back("--yes");

    const CliResult result = Run(args, launch);

    ASSERT_FALSE(result.timedOut) << result.terminal;
    EXPECT_EQ(result.exitCode, 1) << result.err << result.terminal;
    const std::string error = std::string("Error: the pager \"") + c.pager + "\" " + c.ended +
                              " - the report was not shown, no files copied";
    EXPECT_TRUE(HasLine(result.err, error)) << "no line \"" << error << "\" in:\n" << result.err;
    EXPECT_FALSE(Contains(result.terminal, "[y/N]")) << result.terminal;
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliFailingPager,
    ::testing::Values(
        FailingPagerCase{"ExitsAtOnceWithStatusOne", "false", "exited with status 1", false},
        FailingPagerCase{"ReadsAllAndExitsNonZero", "cat >/dev/null; exit 3",
                         "exited with status 3", false},
        FailingPagerCase{"EndsWithoutReading", "true", "ended without reading its input", false},
        FailingPagerCase{"KilledBySignal", "kill -9 $$", "was ended by signal 9 (Killed)", false},
        FailingPagerCase{"FailsWithYes", "false", "exited with status 1", true}),
    [](const auto& info) { return std::string(info.param.what); });

// A pager that neither reads nor ends and ignores INT, TERM and HUP: the
// run still ends at once on each of them with the signal's code, whether it
// is still writing a report larger than a pipe holds or has written all of
// it; the pager is ended and reaped, nothing is asked, nothing copied.
struct HungPagerCase {
    const char* what;
    int signal;
    bool largeReport;
};

void PrintTo(const HungPagerCase& c, std::ostream* os) { *os << c.what; }

class CliHungPager : public CliTest, public ::testing::WithParamInterface<HungPagerCase> {};

TEST_P(CliHungPager, CancelSignalEndsTheRunAndThePager) {
    const HungPagerCase& c = GetParam();
    if (c.largeReport) {
        for (int game = 0; game < 1500; ++game) {
            WriteFile(source / ("Filler " + std::to_string(1000 + game) + " (U).zip"), "rom");
        }
        sourceBefore = TakeSnapshot(source);
    }
    StoreSampleSettings();
    const fs::path pidFile = scratch / "pager.pid";
    const fs::path script = scratch / "pager.sh";
    // It starts, waits a little (so that a large report fills the pipe),
    // says it is there, and becomes a sleep that inherits the ignored signals.
    WriteFile(script, "#!/bin/sh\necho $$ > '" + pidFile.string() +
                          "'\ntrap '' INT TERM HUP\nsleep 0.2\n: > '" +
                          (scratch / "pager-started").string() + "'\nexec sleep 1000\n");
    fs::permissions(script, fs::perms::owner_all);
    Launch launch;
    launch.terminalAnswer = "y";  // a question asked all the same would copy
    launch.stdoutOnTerminal = true;
    launch.environment = {"PAGER=" + script.string()};
    launch.signal = c.signal;
    launch.watched = scratch;
    launch.watchedPrefix = "pager-started";
    launch.timeout = std::chrono::seconds(15);
    bool pagerLeft = false;
    launch.whenEnded = [&] {
        const pid_t pager = std::atoi(ReadFile(pidFile).c_str());
        if (pager > 0 && ::kill(pager, 0) == 0) {
            pagerLeft = true;
            ::kill(pager, SIGKILL);  // it holds the terminal
        }
    };
    std::vector<std::string> args = SortArgs({"--report"});

    const CliResult result = Run(args, launch);

    ASSERT_FALSE(result.timedOut) << "the run did not end at the signal\n" << result.err;
    EXPECT_EQ(result.exitCode, 128 + c.signal) << result.err;
    EXPECT_FALSE(pagerLeft) << "the pager was left running";
    EXPECT_FALSE(Contains(result.terminal, "[y/N]")) << result.terminal;
    EXPECT_TRUE(HasLine(result.err, "Copy Cancelled: File copy cancelled - no files copied"))
        << result.err;
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    // The large report is more than a pipe takes before its reader reads.
    if (c.largeReport) {
        EXPECT_GT(fs::file_size(data / "results.txt"), 1u << 16);
    }
}

// The same without a terminal: a report larger than a pipe holds, into a
// pipe whose reader never reads ("--report --yes | stuck"), does not hold
// off the signal either.
TEST_F(CliTest, SignalWhileTheReportIsStuckInAPipeEndsTheRun) {
    for (int game = 0; game < 1500; ++game) {
        WriteFile(source / ("Filler " + std::to_string(1000 + game) + " (U).zip"), "rom");
    }
    sourceBefore = TakeSnapshot(source);
    StoreSampleSettings();
    Launch launch;
    launch.stdoutStuckPipe = true;
    launch.timeout = std::chrono::seconds(15);
    // Once results.txt is in place the report is being written to the pipe,
    // which fills at once.
    launch.whileRunning = [this](pid_t child) {
        for (int wait = 0; wait < 1000 && !fs::exists(data / "results.txt") && !HasEnded(child);
             ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        StopAndSignal(child, SIGTERM);
    };
    std::vector<std::string> args = SortArgs({"--report", "--yes"});

    const CliResult result = Run(args, launch);

    ASSERT_FALSE(result.timedOut) << "the run did not end at the signal\n" << result.err;
    EXPECT_EQ(result.exitCode, 143) << result.err;
    EXPECT_TRUE(HasLine(result.err, "Copy Cancelled: File copy cancelled - no files copied"))
        << result.err;
    EXPECT_GT(fs::file_size(data / "results.txt"), 1u << 16);
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliHungPager,
                         ::testing::Values(HungPagerCase{"InterruptWhileWriting", SIGINT, true},
                                           HungPagerCase{"TerminateWhileWriting", SIGTERM, true},
                                           HungPagerCase{"HangUpWhileWriting", SIGHUP, true},
                                           HungPagerCase{"TerminateWhenAllIsWritten", SIGTERM,
                                                         false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The progress line on a terminal: redrawn about ten times a second, not
// once per step of a pass; "n of N" beside the percent; no escape sequence
// at all when TERM=dumb.
class CliProgress : public CliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliProgress, LineIsRedrawnSparinglyWithItsCount) {
    const std::string term = GetParam();
    constexpr int kFiles = 3000;
    fs::remove_all(source);
    fs::create_directories(source);
    for (int game = 0; game < kFiles; ++game)
        WriteFile(source / ("Game " + std::to_string(game) + " (U).zip"), "rom");
    Launch launch;
    launch.onTerminal = true;
    launch.stderrOnTerminal = true;
    launch.environment = {"TERM=" + term};

    const auto start = std::chrono::steady_clock::now();
    const CliResult result = Run(SortArgs(), launch);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.exitCode, 0) << result.terminal;
    EXPECT_EQ(EntryNames(destination).size(), static_cast<std::size_t>(kFiles));
    // Every redraw and every clearing starts with a carriage return of its
    // own (the terminal's "\r\n" for a line feed is not one).
    int returns = 0;
    for (std::size_t k = 0; k < result.terminal.size(); ++k) {
        if (result.terminal[k] == '\r' &&
            (k + 1 == result.terminal.size() || result.terminal[k + 1] != '\n')) {
            ++returns;
        }
    }
    // A line per stage and per message, and ten a second besides; the two
    // passes over 3000 files have 2000 percent steps between them.
    EXPECT_LE(returns, 40 + static_cast<int>(took.count() * 20)) << "in " << took.count() << " s";
    EXPECT_TRUE(Contains(result.terminal, " of 3000")) << result.terminal;
    EXPECT_EQ(Contains(result.terminal, "\x1b"), term != "dumb");
    EXPECT_TRUE(Contains(result.terminal, "Copy Complete: 3000 files copied")) << result.terminal;
}

INSTANTIATE_TEST_SUITE_P(Cli, CliProgress, ::testing::Values("xterm", "dumb"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace varevor_test

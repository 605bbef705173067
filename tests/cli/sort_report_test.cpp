// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort --report, --json and --csv: where the reports may go,
// what they hold, and the question after them.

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

// Without a terminal there is no one to ask: the run stops before it
// starts and says how to answer on the command line. A "y" on stdin is no
// answer: the question is the terminal's.
TEST_F(CliTest, ReportWithoutATerminalFailsAtOnceAndNamesYes) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs({"--report"});
    for (const char* typed : {"", "y\n"}) {
        SCOPED_TRACE(std::string("stdin: ") + typed);
        Launch launch;
        launch.stdinText = typed;

        const CliResult result = Run(args, launch);

        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(Contains(result.err, "no terminal")) << result.err;
        EXPECT_TRUE(Contains(result.err, "--yes")) << result.err;
        EXPECT_FALSE(fs::exists(data / "results.txt"));
        EXPECT_FALSE(fs::exists(data / "varevor.log"));
        EXPECT_TRUE(EntryNames(destination).empty());
        EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    }
}

// With a terminal, but the report sent into a file or a pipe (where a pager
// would fight the question for the keyboard): the report is written, the
// question is not asked, and the error says how to answer on the command
// line.
TEST_F(CliTest, ReportIntoAFileAsksNothingAndNamesYes) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs({"--report"});
    Launch launch;
    launch.terminalAnswer = "y";

    const CliResult result = Run(args, launch);

    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.out, SampleResults());
    EXPECT_TRUE(Contains(result.err, "--yes copies without asking")) << result.err;
    EXPECT_FALSE(Contains(result.terminal, "[y/N]")) << result.terminal;
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, ReportWithYesCopies) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs({"--report", "--yes"});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, SampleResults())) << result.out;
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, ReportThatCannotBeWrittenExitsOneAfterTheCopy) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs({"--csv", (scratch / "missing" / "run.csv").string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: could not write the CSV report ")) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
}

// Where a report may not go. A report is put in place by a rename, which
// would replace whatever stands at its path: a source file, a file the run
// writes, the other report, a link, a device. Every such path is refused
// before the run does anything, with the reason, and nothing is changed.
struct RefusedReport {
    const char* what;
    // Prepares the reports folder; returns the arguments after SortArgs().
    std::function<std::vector<std::string>(CliTest& t, const fs::path& reports)> arrange;
    // The refused option and path, and why, as the error line shows them.
    std::function<std::string(const CliTest& t, const fs::path& reports)> refusal;
};

void PrintTo(const RefusedReport& c, std::ostream* os) { *os << c.what; }

class CliRefusedReport : public CliTest, public ::testing::WithParamInterface<RefusedReport> {};

std::string Canonical(const fs::path& path) { return fs::canonical(path).string(); }

TEST_P(CliRefusedReport, IsRefusedBeforeTheRunAndChangesNothing) {
    const RefusedReport& c = GetParam();
    const fs::path reports = folder.Make("reports");
    std::vector<std::string> args = SortArgs();
    const std::vector<std::string> extra = c.arrange(*this, reports);
    args.insert(args.end(), extra.begin(), extra.end());
    const Snapshot reportsBefore = TakeSnapshot(reports);

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(ErrorLines(result.err),
              std::vector<std::string>{"Error: " + c.refusal(*this, reports)});
    EXPECT_EQ(result.out, "");
    // Refused before anything was written: no log, no copy, no report.
    EXPECT_TRUE(EntryNames(data).empty());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(reports), reportsBefore);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliRefusedReport,
    ::testing::Values(
        RefusedReport{"SourceFile",
                      [](CliTest& t, const fs::path&) {
                          return With({"--json", (t.source / "Game (E).ZIP").string()});
                      },
                      [](const CliTest& t, const fs::path&) {
                          return "--json " + (t.source / "Game (E).ZIP").string() +
                                 " is refused: it is inside the source directory " +
                                 Canonical(t.source);
                      }},
        RefusedReport{"SourceFileInADryRun",
                      [](CliTest& t, const fs::path&) {
                          return With({"--dry-run", "--csv", (t.source / "Game (E).ZIP").string()});
                      },
                      [](const CliTest& t, const fs::path&) {
                          return "--csv " + (t.source / "Game (E).ZIP").string() +
                                 " is refused: it is inside the source directory " +
                                 Canonical(t.source);
                      }},
        RefusedReport{
            "SourceFileThroughDotDot",
            [](CliTest& t, const fs::path&) {
                return With(
                    {"--json", (t.destination / ".." / "source" / "Game (E).ZIP").string()});
            },
            [](const CliTest& t, const fs::path&) {
                return "--json " + (t.destination / ".." / "source" / "Game (E).ZIP").string() +
                       " is refused: it is inside the source directory " + Canonical(t.source);
            }},
        RefusedReport{"NewFileInTheSourceThroughALinkedDirectory",
                      [](CliTest& t, const fs::path& reports) {
                          fs::create_directory_symlink(t.source, reports / "roms");
                          return With({"--json", (reports / "roms" / "run.json").string()});
                      },
                      [](const CliTest& t, const fs::path& reports) {
                          return "--json " + (reports / "roms" / "run.json").string() +
                                 " is refused: it is inside the source directory " +
                                 Canonical(t.source);
                      }},
        // The kernel resolves ".." after a link from where the link leads,
        // not from where its name stands.
        RefusedReport{
            "LogThroughDotDotAfterALink",
            [](CliTest& t, const fs::path& reports) {
                fs::create_directory_symlink(t.destination, reports / "into");
                return With({"--csv", (reports / "into" / ".." / "data" / "varevor.log").string()});
            },
            [](const CliTest&, const fs::path& reports) {
                return "--csv " + (reports / "into" / ".." / "data" / "varevor.log").string() +
                       " is refused: it is varevor.log, the log this run writes";
            }},
        RefusedReport{"DestinationEntry",
                      [](CliTest& t, const fs::path&) {
                          return With({"--csv", (t.destination / "Other (J).zip").string()});
                      },
                      [](const CliTest& t, const fs::path&) {
                          return "--csv " + (t.destination / "Other (J).zip").string() +
                                 " is refused: it is inside the destination directory " +
                                 Canonical(t.destination);
                      }},
        RefusedReport{
            "ResultsFile",
            [](CliTest& t, const fs::path&) {
                return With({"--dry-run", "--json", (t.data / "results.txt").string()});
            },
            [](const CliTest& t, const fs::path&) {
                return "--json " + (t.data / "results.txt").string() +
                       " is refused: it is results.txt, the results report this run writes";
            }},
        RefusedReport{"SettingsFile",
                      [](CliTest& t, const fs::path&) {
                          return With({"--json", (t.data / "varevor.dat").string()});
                      },
                      [](const CliTest& t, const fs::path&) {
                          return "--json " + (t.data / "varevor.dat").string() +
                                 " is refused: it is varevor.dat, the stored settings";
                      }},
        RefusedReport{"TheOtherReport",
                      [](CliTest&, const fs::path& reports) {
                          return With({"--json", (reports / "same.out").string(), "--csv",
                                       (reports / "same.out").string()});
                      },
                      [](const CliTest&, const fs::path& reports) {
                          return "--csv " + (reports / "same.out").string() +
                                 " is refused: it is where the JSON report goes";
                      }},
        RefusedReport{"TheOtherReportByAnotherSpelling",
                      [](CliTest&, const fs::path& reports) {
                          WriteFile(reports / "same.out", "an earlier report");
                          return With({"--json", (reports / "same.out").string(), "--csv",
                                       (reports / ".." / "reports" / "." / "same.out").string()});
                      },
                      [](const CliTest&, const fs::path& reports) {
                          return "--csv " +
                                 (reports / ".." / "reports" / "." / "same.out").string() +
                                 " is refused: it is where the JSON report goes";
                      }},
        RefusedReport{
            "SymbolicLink",
            [](CliTest&, const fs::path& reports) {
                WriteFile(reports / "kept.json", "the link's target");
                fs::create_symlink("kept.json", reports / "link.json");
                return With({"--json", (reports / "link.json").string()});
            },
            [](const CliTest&, const fs::path& reports) {
                return "--json " + (reports / "link.json").string() +
                       " is refused: it is a symbolic link - a report only ever replaces a "
                       "regular file";
            }},
        RefusedReport{
            "Directory",
            [](CliTest&, const fs::path& reports) {
                fs::create_directories(reports / "run.json");
                return With({"--json", (reports / "run.json").string()});
            },
            [](const CliTest&, const fs::path& reports) {
                return "--json " + (reports / "run.json").string() +
                       " is refused: it is a directory - a report only ever replaces a regular "
                       "file";
            }},
        RefusedReport{
            "NamedPipe",
            [](CliTest&, const fs::path& reports) {
                EXPECT_EQ(::mkfifo((reports / "pipe").c_str(), 0644), 0);
                return With({"--csv", (reports / "pipe").string()});
            },
            [](const CliTest&, const fs::path& reports) {
                return "--csv " + (reports / "pipe").string() +
                       " is refused: it is a named pipe - a report only ever replaces a regular "
                       "file";
            }},
        // A device node of its own where one can be made (as root, where a
        // rename over /dev/null would turn it into a regular file).
        RefusedReport{
            "Device",
            [](CliTest&, const fs::path& reports) {
                const bool made =
                    ::mknod((reports / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                return With({"--csv", made ? (reports / "null").string() : "/dev/null"});
            },
            [](const CliTest&, const fs::path& reports) {
                const fs::path device = fs::exists(fs::symlink_status(reports / "null"))
                                            ? reports / "null"
                                            : "/dev/null";
                return "--csv " + device.string() +
                       " is refused: it is a device - a report only ever replaces a regular file";
            }},
        RefusedReport{"DirectoryName",
                      [](CliTest&, const fs::path& reports) {
                          return With({"--json", (reports / "new").string() + "/"});
                      },
                      [](const CliTest&, const fs::path& reports) {
                          return "--json " + (reports / "new").string() +
                                 "/ is refused: it names a directory";
                      }},
        RefusedReport{"EmptyPath",
                      [](CliTest&, const fs::path&) {
                          return With({"--json", ""});
                      },
                      [](const CliTest&, const fs::path&) {
                          return std::string("--json  is refused: no file is named");
                      }},
        RefusedReport{
            "StandardOutputTakenByTheResults",
            [](CliTest&, const fs::path&) {
                return With({"--report", "--yes", "--json", "-"});
            },
            [](const CliTest&, const fs::path&) {
                return std::string(
                    "--json - is refused: --report prints the results on standard output");
            }},
        RefusedReport{"StandardOutputForBoth",
                      [](CliTest&, const fs::path&) {
                          return With({"--json", "-", "--csv", "-"});
                      },
                      [](const CliTest&, const fs::path&) {
                          return std::string(
                              "--csv - is refused: the JSON report already goes to standard "
                              "output");
                      }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CliTest, ReportsGoToStandardOutputWithADash) {
    const std::vector<std::string> dryRun = {"sort", "--source", source.string(), "--dry-run"};
    std::vector<std::string> args = dryRun;
    args.insert(args.end(), {"--json", "-"});
    const CliResult json = Run(args);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out).at("candidates").size(), SampleRomNames().size());
    EXPECT_FALSE(fs::exists(fs::current_path() / "-"));  // the child's working directory

    args = dryRun;
    args.insert(args.end(), {"--csv", "-"});
    const CliResult csv = Run(args);
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(SplitLines(csv.out).size(), 1 + SampleRomNames().size());

    // Standard output on a full device: the report is not written, and that
    // is an error.
    args = dryRun;
    args.insert(args.end(), {"--json", "-"});
    Launch full;
    full.stdoutFull = true;
    const CliResult failed = Run(args, full);
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_TRUE(Contains(failed.err,
                         "Error: could not write the JSON report to standard output: No "
                         "space left on device\n"))
        << failed.err;
}

// A signal that arrives while the reports are written, after the last point
// where the run could stop, still ends the program as that signal would.
// Each report is then whole or absent, and no temporary file is left.
TEST_F(CliTest, SignalWhileAReportIsWrittenEndsWithTheSignalsExitCode) {
    // Enough names that writing the reports takes a while.
    constexpr int kNames = 20000;
    fs::remove_all(source);
    fs::create_directories(source);
    for (int n = 0; n < kNames; ++n)
        WriteFile(source / ("Game " + std::to_string(n) + " (U).zip"), "");
    const fs::path reports = folder.Make("reports");
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signal, exitCode] : signals) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(reports);
        fs::create_directories(reports);
        Launch launch;
        launch.signal = signal;
        launch.watched = reports;
        launch.watchedPrefix = ".varevor-copy-";  // a report's temporary file
        const CliResult result =
            Run({"sort", "--source", source.string(), "--dry-run", "--json",
                 (reports / "run.json").string(), "--csv", (reports / "run.csv").string()},
                launch);

        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        EXPECT_TRUE(Contains(
            result.err,
            std::string("Interrupted: ") + strsignal(signal) +
                " arrived when the run could no longer stop: it ran to its end as reported above"))
            << result.err;
        for (const std::string& name : EntryNames(reports)) {
            EXPECT_TRUE(name == "run.json" || name == "run.csv") << name;
        }
        if (fs::exists(reports / "run.json")) {
            EXPECT_EQ(nlohmann::json::parse(ReadFile(reports / "run.json")).at("candidates").size(),
                      static_cast<std::size_t>(kNames));
        }
        if (fs::exists(reports / "run.csv")) {
            EXPECT_EQ(SplitLines(ReadFile(reports / "run.csv")).size(),
                      static_cast<std::size_t>(kNames) + 1);
        }
    }
}

}  // namespace
}  // namespace varevor_test

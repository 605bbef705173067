// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli's contract, one invocation per row: the exit code, what stdout
// holds, a line of stderr, and what the destination holds afterwards.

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

// The command line's contract: one invocation per row, with the exit code,
// what stdout holds and the text of a line stderr must hold. Every row starts from the
// fixture: the sample collection in the source, an empty destination and
// data directory, no settings file (the defaults).
struct Invocation {
    // Serves as the last part of the gtest name and as the printed parameter, so it must be unique
    // in the table and hold letters, digits or underscores, e.g.
    // Cli/CliContract.ExitCodeOutputAndFiles/SortCopiesTheWinners.
    const char* what;
    // Prepares the directories; returns the arguments after --data-dir and
    // fills in how the program is started.
    std::function<std::vector<std::string>(CliTest& t, Launch& launch)> arrange;
    // Compared exactly. A row ended by a signal expects 128 plus the signal's number, so that a
    // cancel can be told from a "no" (3), a refused option (2) and a failure (1).
    int exitCode;
    // A null function leaves stdout unchecked, for rows where it goes to a terminal or cannot be
    // read back; Nothing, in contrast, demands that it is empty. It is called after the run, so it
    // may read files the run wrote.
    std::function<std::string(const CliTest& t)> out;      // stdout, exactly
    // Called without a null check, so each row must supply one; an empty std::function would throw
    // std::bad_function_call. It too runs after the program has ended and may look at what was
    // left behind.
    std::function<std::string(const CliTest& t)> errLine;  // one whole line of stderr
    // What the destination must hold afterwards, by name.
    std::function<Snapshot(const CliTest& t, const CliResult& result)> destination;
    // Runs last, after the comparisons of output and files. Rows that take permissions away use it
    // to give them back as well as to check more.
    std::function<void(const CliTest& t)> alsoCheck = nullptr;
    // Root passes permission checks whatever the bits say, so a row with this set is skipped for
    // an effective user id of 0. Rows are filled in by position: to set this one, a row has to
    // give alsoCheck too.
    bool needsAccessDenied = false;  // the case needs permission bits that deny access
};

// Both the number of large files made and the total that the cancel line must name ("of 24 files
// copied"), so the two cannot drift apart.
constexpr int kBigGames = 24;

// Adding 100 keeps the number at three digits, so names sort in the order of the games: game 0 is
// "Big 100 (U).zip" and game 23 is "Big 123 (U).zip". The titles differ, so that each file is a
// winner of its own and the total stays 24.
std::string BigGame(int game) { return "Big " + std::to_string(100 + game) + " (U).zip"; }

// Large winners, so that a signal can arrive while they are copied.
std::vector<std::string> SortLargeFiles(CliTest& t, Launch& launch, int signal) {
    // The sample collection has to go first: any winner left from it would raise the total above
    // the 24 that CancelLineFor expects.
    fs::remove_all(t.source);
    fs::create_directories(t.source);
    for (int game = 0; game < kBigGames; ++game) {
        // 2 << 20 is 2,097,152, which makes 48 MiB over the 24 files. Making them much smaller
        // could let the copy finish before the signal arrives, and the run would then exit 0
        // instead of being cancelled.
        WriteFile(t.source / BigGame(game), DistinctContents(BigGame(game), 2 << 20));
    }
    // Nothing is started here. The signal and the directory to watch are left in the launch for
    // the run that the test body starts later; the destination is watched because entries
    // appearing there show that copying has begun.
    launch.signal = signal;
    launch.watched = t.destination;
    return t.SortArgs();
}

// The moment at which the signal lands is not fixed, so the count comes from the destination after
// the run instead of from a constant. With 3 entries there the line must read "Copy Cancelled:
// File copy cancelled - 3 of 24 files copied". A leftover partial file would be counted as well
// and make the line disagree with the program's.
std::string CancelLineFor(const CliTest& t) {
    return "Copy Cancelled: File copy cancelled - " +
           std::to_string(EntryNames(t.destination).size()) + " of " + std::to_string(kBigGames) +
           " files copied";
}

// Whatever a cancel left: whole copies of source files and nothing else.
Snapshot WholeFilesOnly(const CliTest& t, const CliResult&) {
    // Built from the names the run left, since how many files got through depends on timing. What
    // is checked is therefore the contents: a copy cut short differs from its source and fails the
    // comparison. An empty destination passes here, which leaves the exit code and the cancel line
    // to carry the check.
    Snapshot expected;
    for (const std::string& name : EntryNames(t.destination)) {
        // A name with no counterpart in the source, such as a temporary file left behind, is given
        // a text that its contents will not match, so the comparison fails and the message shows
        // why.
        expected[name] =
            fs::exists(t.source / name) ? ReadFile(t.source / name) : "<not a source file>";
    }
    return expected;
}

// Demands an empty stdout. Pass nullptr instead where stdout should not be compared at all.
std::string Nothing(const CliTest&) { return ""; }
// Describes the fixture's own destination. Rows that name another directory on the command line
// use it too, and then it shows that the run did not fall back on the fixture's.
Snapshot NothingCopied(const CliTest&, const CliResult&) { return {}; }
// The winners of the untouched sample collection. CopyComplete and kDryRunLine both say 2 files,
// so a change to the sample's winners has to be carried over to those texts.
Snapshot Winners(const CliTest& t, const CliResult&) { return t.ExpectedCopies(SampleWinners()); }

using LineOf = std::function<std::string(const CliTest& t)>;

// A line of stderr that does not depend on the fixture.
LineOf Line(std::string text) {
    // The closure owns its text: rows are built before the tests run, and this is called much
    // later, when a reference to the argument would long be dangling. The unused parameter is
    // there to fit the signature of errLine.
    return [text = std::move(text)](const CliTest&) { return text; };
}

// The repeated "copied" is part of the expected message, not a slip to tidy up here. The path
// differs from test to test, which is why this is a function and not a constant like the lines
// below.
std::string CopyComplete(const CliTest& t) {
    return "Copy Complete: 2 files copied have been copied to " + t.destination.string();
}

// Counts the same two sample winners as CopyComplete, under the wording of a run that writes
// nothing.
const std::string kDryRunLine = "Dry Run: Dry run - 2 files would be copied; nothing was copied";
// Expected both after the answer "n" and after an interrupt at the question. The text is the same
// in both cases, so the exit code, 3 or 130, is what tells them apart. A cancel during the copy
// has the other form, with a count, from CancelLineFor.
const std::string kCancelledLine = "Copy Cancelled: File copy cancelled - no files copied";
// The common beginning of the message. The closed-pipe rows append ": Broken pipe" to it; the
// full-disk rows look for this part alone, which still matches when a reason follows.
const std::string kStdoutFailed = "Error: could not write to standard output";

// Sort with --report, the report shown on the terminal without a pager and
// the question asked there.
std::vector<std::string> ReportOnTheTerminal(const CliTest& t, Launch& launch) {
    // Leaves the answer alone: the calling row sets terminalAnswer or interruptAtQuestion itself.
    // With cat as the pager the report runs straight through and no key has to be pressed to get
    // to the question. The assignment replaces the whole environment list, so a row that needs
    // more entries must add them after this call.
    launch.stdoutOnTerminal = true;
    launch.environment = {"PAGER=cat"};
    return t.SortArgs({"--report"});
}

// `command` with the source and, as the destination, `name` in the test's
// folder, both given as words.
std::vector<std::string> ToFolderEntry(const CliTest& t, std::vector<std::string> command,
                                       const char* name) {
    // Source first, then destination, the order in which the program takes its two words. With
    // {"sort", "-n"} and "missing" the result is sort, -n, the source, and the path of "missing"
    // in the folder. The entry itself is not created; a row that needs it to exist makes it
    // beforehand.
    command.push_back(t.source.string());
    command.push_back((t.folder.path() / name).string());
    return command;
}

// The refusal of the destination `name` in the test's folder, before the
// run does anything.
LineOf UnusableDestination(const char* name, const char* reason, const char* consequence) {
    // The capture copies the three pointers, not the characters behind them. That works for string
    // literals, which live as long as the program; the c_str() of a temporary string would dangle
    // by the time the row is checked.
    return [=](const CliTest& t) {
        return "Error: Could not use the destination directory " +
               (t.folder.path() / name).string() + ": " + reason + " - " + consequence;
    };
}

// Shows that a refusal came early enough: a log or a report written before the destination was
// looked at would turn up here.
void NothingInTheDataDirectory(const CliTest& t) { EXPECT_TRUE(EntryNames(t.data).empty()); }

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Invocation.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Invocation& c, std::ostream* os) { *os << c.what; }

// Each row gets a fresh fixture object, and the functions of the row receive that object as a
// CliTest. Directories and files changed by one row are therefore not seen by the next through it.
class CliContract : public CliTest, public ::testing::WithParamInterface<Invocation> {};

// The order matters: arrange the directories, record the source, run the program, then compare.
// The comparisons are EXPECTs, so a failed one does not keep the later ones, or the clean-up in
// alsoCheck, from running.
TEST_P(CliContract, ExitCodeOutputAndFiles) {
    const Invocation& c = GetParam();
    // Decided before arrange, so a skipped row has not taken any permissions away and needs no
    // clean-up.
    if (c.needsAccessDenied && ::geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not keep root from writing the program's directory";
    }
    Launch launch;
    // Has to come before the snapshot of the source, because several rows remove or replace the
    // source here. The launch is filled in through the reference at the same time.
    const std::vector<std::string> args = c.arrange(*this, launch);
    // The source may have been made a plain file.
    const auto sourceSnapshot = [this] {
        // A source that its row removed is no directory either, so it takes the second branch;
        // before and after are then compared through whatever ReadFile gives for a missing path.
        return fs::is_directory(source) ? TakeSnapshot(source)
                                        : Snapshot{{"<file>", ReadFile(source)}};
    };
    // The state that the program finds, after the row's own changes. It is compared again at the
    // end, since sorting and copying must leave the source as it was, also when cancelled or
    // failing.
    const Snapshot sourceNow = sourceSnapshot();

    // A row that names its own program is started through RunCli with its arguments as they are.
    // The fallback row depends on this: with a data directory given on the command line there
    // would be no fallback to see.
    const CliResult result =
        launch.program == VAREVOR_CLI_PATH ? Run(args, launch) : RunCli(scratch, args, launch);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // An empty std::function converts to false, which is how a row given nullptr opts out.
    if (c.out) {
        EXPECT_EQ(result.out, c.out(*this));
    }
    const std::vector<std::string> lines = SplitLines(result.err);
    // Worked out now and not before the run, because CancelLineFor counts the files that the run
    // has left in the destination.
    const std::string wanted = c.errLine(*this);
    // One line holds the wanted text: after a y/N prompt the answer's line
    // feed was typed on the terminal, not written to stderr, and a reason
    // may follow an error.
    const auto holdsWanted = [&wanted](const std::string& line) { return Contains(line, wanted); };
    // Lines are tested one at a time, so a message broken in two by a stray line feed is not
    // found. The row with control characters in a file name relies on that.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), holdsWanted), lines.end())
        << "no line \"" << wanted << "\" in:\n"
        << result.err;
    // Compares the whole directory: an extra entry fails the row just as a missing or altered one
    // does.
    EXPECT_EQ(TakeSnapshot(destination), c.destination(*this, result));
    EXPECT_EQ(sourceSnapshot(), sourceNow);
    if (c.alsoCheck) c.alsoCheck(*this);
}

// Rows are aggregates filled in by position: name, arrange, exit code, stdout, stderr line,
// destination, and then optionally alsoCheck and needsAccessDenied. The functions stored in them
// run inside the test, where the fixture's directories exist.
INSTANTIATE_TEST_SUITE_P(Cli, CliContract,
                         ::testing::Values(Invocation{"SortCopiesTheWinners",
                                                      [](CliTest& t, Launch&) {
                                                          return t.SortArgs();
                                                      },
                                                      0, Nothing, CopyComplete, Winners},
                                           Invocation{"MissingSourceIsAnError",
                                                      [](CliTest& t, Launch&) {
                                                          fs::remove_all(t.source);
                                                          return t.SortArgs();
                                                      },
                                                      1, Nothing,
                                                      [](const CliTest& t) {
                                                          return "Error: Could not read the source "
                                                                 "directory " +
                                                                 t.source.string() +
                                                                 ": No such file or directory - no "
                                                                 "files copied";
                                                      },
                                                      NothingCopied},
                                           Invocation{
                                               "SourceThatIsAFileIsAnError",
                                               [](CliTest& t, Launch&) {
                                                   // The directory has to be removed first, as a file
                                                   // cannot be written at a path that a directory
                                                   // occupies.
                                                   fs::remove_all(t.source);
                                                   WriteFile(t.source, "a file");
                                                   return t.SortArgs();
                                               },
                                               1, nullptr,
                                               [](const CliTest& t) {
                                                   return "Error: Could not read the source "
                                                          "directory " +
                                                          t.source.string() +
                                                          ": Not a directory - no files copied";
                                               },
                                               NothingCopied},
                                           // A directory where results.txt must go: the report
                                           // cannot be put in place, so nothing is copied.
                                           Invocation{"UnwritableReportCopiesNothing",
                                                      [](CliTest& t, Launch&) {
                                                          // Option --yes is given, so no question could stop
                                                          // the copy: if the destination stays empty, it is
                                                          // the failed report that stopped it.
                                                          fs::create_directories(t.data /
                                                                                 "results.txt");
                                                          return t.SortArgs({"--report", "--yes"});
                                                      },
                                                      1, Nothing,
                                                      [](const CliTest& t) {
                                                          return "Error: Could not write the "
                                                                 "results report " +
                                                                 (t.data / "results.txt").string() +
                                                                 " - no files copied";
                                                      },
                                                      NothingCopied},
                                           Invocation{"DryRunWithoutDestination",
                                                      [](CliTest& t, Launch&) {
                                                          // Spelled out instead of taken from SortArgs, which
                                                          // would name the destination that this row wants
                                                          // left out.
                                                          return std::vector<std::string>{
                                                              "sort", "--source", t.source.string(),
                                                              "--dry-run"};
                                                      },
                                                      0, Nothing, Line(kDryRunLine), NothingCopied},
                                           Invocation{"ReportAnsweredYes",
                                                      [](CliTest& t, Launch& launch) {
                                                          // The answer must be set before the run, which then
                                                          // reads it from the terminal. Stdout is the terminal
                                                          // in this row, hence the nullptr for its contents.
                                                          launch.terminalAnswer = "y";
                                                          return ReportOnTheTerminal(t, launch);
                                                      },
                                                      0, nullptr, CopyComplete, Winners},
                                           Invocation{"ReportAnsweredNo",
                                                      [](CliTest& t, Launch& launch) {
                                                          // A refusal has an exit code of its own, 3, so that
                                                          // a script can tell it from an error (1).
                                                          launch.terminalAnswer = "n";
                                                          return ReportOnTheTerminal(t, launch);
                                                      },
                                                      3, nullptr, Line(kCancelledLine),
                                                      NothingCopied},
                                           Invocation{"InterruptWhileCopyingLargeFiles",
                                                      [](CliTest& t, Launch& launch) {
                                                          // SIGINT is 2, and 128 + 2 gives the expected 130.
                                                          return SortLargeFiles(t, launch, SIGINT);
                                                      },
                                                      130, Nothing, CancelLineFor, WholeFilesOnly},
                                           Invocation{"TerminateWhileCopyingLargeFiles",
                                                      [](CliTest& t, Launch& launch) {
                                                          // SIGTERM is 15, and 128 + 15 gives 143. The message
                                                          // and the state of the files must be the same as for
                                                          // an interrupt.
                                                          return SortLargeFiles(t, launch, SIGTERM);
                                                      },
                                                      143, Nothing, CancelLineFor, WholeFilesOnly},
                                           Invocation{"HangUpWhileCopyingLargeFiles",
                                                      [](CliTest& t, Launch& launch) {
                                                          // SIGHUP is 1, and 128 + 1 gives 129. Left to its
                                                          // default action it would end the process on the
                                                          // spot, without the cancel line expected here.
                                                          return SortLargeFiles(t, launch, SIGHUP);
                                                      },
                                                      129, Nothing, CancelLineFor, WholeFilesOnly},
                                           Invocation{"InterruptDuringCopyAll",
                                                      [](CliTest& t, Launch& launch) {
                                                          // Called for the large files and the signal it sets
                                                          // up; the sort command it returns is dropped in
                                                          // favour of copy-all. Both commands must report the
                                                          // cancel in the same words, out of the same 24
                                                          // files.
                                                          SortLargeFiles(t, launch, SIGINT);
                                                          return std::vector<std::string>{
                                                              "copy-all", "--yes", "--source",
                                                              t.source.string(), "--destination",
                                                              t.destination.string()};
                                                      },
                                                      130, Nothing, CancelLineFor, WholeFilesOnly},
                                           Invocation{"UnwritableLogExitsOneAfterTheCopy",
                                                      [](CliTest& t, Launch&) {
                                                          // A directory under the log's name makes opening the
                                                          // log fail, even for root. Unlike the failed report
                                                          // above, this does not hold the copy back: both
                                                          // winners must arrive, and the failure shows in the
                                                          // exit code alone and on stderr.
                                                          fs::create_directories(t.data /
                                                                                 "varevor.log");
                                                          return t.SortArgs();
                                                      },
                                                      1, Nothing,
                                                      [](const CliTest& t) {
                                                          return "Error: Could not write the log " +
                                                                 (t.data / "varevor.log").string() +
                                                                 ": Is a directory - the run goes "
                                                                 "on without it";
                                                      },
                                                      Winners},
                                           Invocation{"EmptyPresetIsRefused",
                                                      [](CliTest& t, Launch&) {
                                                          // An option given with an empty value must not pass
                                                          // for an option left out, which would sort with the
                                                          // defaults. It is refused like other bad usage, with
                                                          // 2.
                                                          return t.SortArgs({"--preset", ""});
                                                      },
                                                      2, Nothing,
                                                      Line("Error: --preset \"\" names no preset: "
                                                           "give one of classic, goodtools, "
                                                           "no-intro"),
                                                      NothingCopied},
                                           // --yes answers the question after the report;
                                           // without --report there is nothing to ask, and a
                                           // script that always passes it still copies.
                                           Invocation{"YesWithoutTheReportCopies",
                                                      [](CliTest& t, Launch&) {
                                                          return std::vector<std::string>{
                                                              "sort", "-y", t.source.string(),
                                                              t.destination.string()};
                                                      },
                                                      0, Nothing, CopyComplete, Winners},
                                           Invocation{
                                               "SecondRunOnTheDataDirectoryIsRefused",
                                               [](CliTest& t, Launch& launch) {
                                                   // The lock is kept in the launch, which lives until
                                                   // the end of the test body and so outlasts the run.
                                                   // Held in a local variable here, it would be
                                                   // released when this function returns. The error
                                                   // text is not looked at: if the lock could not be
                                                   // taken, the run would go ahead and the row would
                                                   // fail.
                                                   std::string error;
                                                   launch.heldLock =
                                                       varevor::DataDirectoryLock::TryAcquire(
                                                           t.data, error);
                                                   return t.SortArgs();
                                               },
                                               1, Nothing,
                                               [](const CliTest& t) {
                                                   return "Error: Another run is using the data "
                                                          "directory " +
                                                          t.data.string() +
                                                          " - try again when it has finished";
                                               },
                                               NothingCopied},
                                           Invocation{"SettingsShowIntoAFullDisk",
                                                      [](CliTest&, Launch& launch) {
                                                          // Output that cannot be written must not end in exit
                                                          // 0, even for a command that merely prints. What
                                                          // reached stdout is not compared, as nothing can be
                                                          // stored there.
                                                          launch.stdoutFull = true;
                                                          return std::vector<std::string>{
                                                              "settings", "show"};
                                                      },
                                                      1, nullptr,
                                                      Line(kStdoutFailed), NothingCopied},
                                           Invocation{"ReportIntoAFullDisk",
                                                      [](CliTest& t, Launch& launch) {
                                                          // A dry run alone would end with 0; the report that
                                                          // could not be delivered has to turn that into 1.
                                                          launch.stdoutFull = true;
                                                          return t.SortArgs(
                                                              {"--dry-run", "--report"});
                                                      },
                                                      1, nullptr,
                                                      Line(kStdoutFailed), NothingCopied},
                                           // Ctrl-C at the question is a cancel (130), not a "no"
                                           // (3).
                                           Invocation{"InterruptAtTheQuestion",
                                                      [](CliTest& t, Launch& launch) {
                                                          launch.interruptAtQuestion = true;
                                                          return ReportOnTheTerminal(t, launch);
                                                      },
                                                      130, nullptr, Line(kCancelledLine),
                                                      NothingCopied},
                                           // A reader that went away ("| head", a pager quit) is a
                                           // failed write: said on stderr, exit 1, and with --yes
                                           // nothing is copied after a report nobody saw.
                                           Invocation{"ReportWithYesIntoAClosedPipe",
                                                      [](CliTest& t, Launch& launch) {
                                                          // For the message and the exit code 1 to appear, the
                                                          // process has to outlive the failed write. Killed by
                                                          // SIGPIPE, its default action, it would print no
                                                          // line and be reported as a signal death.
                                                          launch.stdoutClosedPipe = true;
                                                          return t.SortArgs({"--report", "--yes"});
                                                      },
                                                      1, nullptr,
                                                      Line(kStdoutFailed + ": Broken pipe"),
                                                      NothingCopied},
                                           Invocation{"SettingsShowIntoAClosedPipe",
                                                      [](CliTest&, Launch& launch) {
                                                          launch.stdoutClosedPipe = true;
                                                          return std::vector<std::string>{
                                                              "settings", "show"};
                                                      },
                                                      1, nullptr,
                                                      Line(kStdoutFailed + ": Broken pipe"),
                                                      NothingCopied},
                                           // The destination is looked at before anything is
                                           // scored: one line, no log, no report, also on a dry
                                           // run.
                                           Invocation{"MissingDestinationIsFoundBeforeScoring",
                                                      [](CliTest& t, Launch&) {
                                                          // The name is never created, so looking it up fails
                                                          // with "No such file or directory". The extra check
                                                          // on the data directory is what shows that the
                                                          // refusal came before the log and the report.
                                                          return ToFolderEntry(t, {"sort"},
                                                                               "missing");
                                                      },
                                                      1, Nothing,
                                                      UnusableDestination(
                                                          "missing", "No such file or directory",
                                                          "nothing was scored or copied"),
                                                      NothingCopied, NothingInTheDataDirectory},
                                           Invocation{"MissingDestinationOnADryRun",
                                                      [](CliTest& t, Launch&) {
                                                          // A dry run may leave the destination out, as
                                                          // DryRunWithoutDestination shows, but one that is
                                                          // named has to be usable even though nothing would
                                                          // be written to it.
                                                          return ToFolderEntry(t, {"sort", "-n"},
                                                                               "missing");
                                                      },
                                                      1, Nothing,
                                                      UnusableDestination(
                                                          "missing", "No such file or directory",
                                                          "nothing was scored or copied"),
                                                      NothingCopied, NothingInTheDataDirectory},
                                           Invocation{"DestinationThatIsAFile",
                                                      [](CliTest& t, Launch&) {
                                                          WriteFile(t.folder.path() / "file",
                                                                    "a file");
                                                          return ToFolderEntry(t, {"sort"}, "file");
                                                      },
                                                      1, Nothing,
                                                      UnusableDestination(
                                                          "file", "Not a directory",
                                                          "nothing was scored or copied"),
                                                      NothingCopied},
                                           Invocation{
                                               "ReadOnlyDestination",
                                               [](CliTest& t, Launch&) {
                                                   // Made while still writable, then locked. Read and
                                                   // execute without write means that the directory can
                                                   // be opened and listed but takes no new entries, so
                                                   // a mere check that it exists would not catch it.
                                                   const fs::path locked = t.folder.Make("locked");
                                                   fs::permissions(locked,
                                                                   fs::perms::owner_read |
                                                                       fs::perms::owner_exec);
                                                   return ToFolderEntry(t, {"sort"}, "locked");
                                               },
                                               1, Nothing,
                                               UnusableDestination("locked", "Permission denied",
                                                                   "nothing was scored or copied"),
                                               NothingCopied,
                                               [](const CliTest& t) {
                                                   // Listing works without restoring anything, because
                                                   // the read and execute bits were left on.
                                                   EXPECT_TRUE(
                                                       EntryNames(t.folder.path() / "locked")
                                                           .empty());
                                                   // Full access is put back so that whatever clears
                                                   // the test's folder afterwards does not meet a
                                                   // locked directory.
                                                   fs::permissions(t.folder.path() / "locked",
                                                                   fs::perms::owner_all);
                                               },
                                               true},
                                           Invocation{
                                               "CopyAllToAMissingDestination",
                                               [](CliTest& t, Launch&) {
                                                   // The same refusal as for sort, with another ending:
                                                   // copy-all does no scoring, so its line speaks of
                                                   // copying alone.
                                                   return ToFolderEntry(t, {"copy-all", "--yes"}, "missing");
                                               },
                                               1, Nothing,
                                               UnusableDestination("missing",
                                                                   "No such file or directory",
                                                                   "no files copied"),
                                               NothingCopied},
                                           // Short options and the directories as words, as cp and
                                           // rsync take them.
                                           Invocation{"ShortDryRunWithDirectoriesAsWords",
                                                      [](CliTest& t, Launch&) {
                                                          return std::vector<std::string>{
                                                              "sort", "-n", t.source.string(),
                                                              t.destination.string()};
                                                      },
                                                      0, Nothing, Line(kDryRunLine), NothingCopied},
                                           Invocation{"ShortYesWithTheReport",
                                                      [](CliTest& t, Launch&) {
                                                          return std::vector<std::string>{
                                                              "sort", "--report", "-y",
                                                              t.source.string(),
                                                              t.destination.string()};
                                                      },
                                                      0,
                                                      [](const CliTest& t) {
                                                          // Read after the run, which has written the file by
                                                          // then. It requires that the report on stdout and
                                                          // the one saved in the data directory agree byte for
                                                          // byte.
                                                          return ReadFile(t.data / "results.txt");
                                                      },
                                                      CopyComplete, Winners},
                                           // A control character in a name is shown escaped on the
                                           // terminal: the failure line stays one line and no
                                           // escape sequence gets out.
                                           Invocation{
                                               "ControlCharactersAreEscaped",
                                               [](CliTest& t, Launch&) {
                                                   // The name holds an escape, a carriage return and a
                                                   // line feed. In the literal, \x1b ends at the
                                                   // bracket because that is no hexadecimal digit; a
                                                   // digit or a letter from a to f in its place would
                                                   // be drawn into the escape.
                                                   WriteFile(
                                                       t.source / "Zed\x1b[2J\rline\nbreak (U).zip",
                                                       "rom");
                                                   // A directory with the very name of the file makes
                                                   // this one copy fail, which is how the name gets
                                                   // into an error line.
                                                   fs::create_directories(
                                                       t.destination /
                                                       "Zed\x1b[2J\rline\nbreak (U).zip");
                                                   return t.SortArgs();
                                               },
                                               1, Nothing,
                                               Line("  Zed\\x1B[2J\\rline\\nbreak (U).zip: a "
                                                    "directory of that name is in the "
                                                    "destination: Is a directory"),
                                               [](const CliTest& t, const CliResult&) {
                                                   // One failed copy must not stop the others: the two
                                                   // sample winners are expected as usual, next to the
                                                   // blocking directory.
                                                   Snapshot expected =
                                                       t.ExpectedCopies(SampleWinners());
                                                   // The directory must still be there as a directory,
                                                   // neither replaced by the file nor removed.
                                                   expected["Zed\x1b[2J\rline\nbreak (U).zip"] =
                                                       "<dir>";
                                                   return expected;
                                               }},
                                           // With the program's own directory read-only, the data
                                           // go to $XDG_CONFIG_HOME/varevor.
                                           Invocation{
                                               "DataDirectoryFallsBackToTheConfigHome",
                                               [](CliTest& t, Launch& launch) {
                                                   // A copy of the program in a directory of its own
                                                   // lets the row lock that directory without touching
                                                   // the place the real one was built in.
                                                   const fs::path bin = t.folder.Make("bin");
                                                   fs::copy_file(VAREVOR_CLI_PATH,
                                                                 bin / "varevor-cli");
                                                   // Comes after the copy, which needs write access.
                                                   // Execute must stay, or the program in the directory
                                                   // could not be started.
                                                   fs::permissions(bin, fs::perms::owner_read |
                                                                            fs::perms::owner_exec);
                                                   // Also switches the test body from Run to RunCli,
                                                   // since the path no longer equals VAREVOR_CLI_PATH.
                                                   launch.program = (bin / "varevor-cli").string();
                                                   // The "config" directory is not made here, so the
                                                   // program has to create it along with "varevor"
                                                   // inside.
                                                   launch.environment = {
                                                       "XDG_CONFIG_HOME=" +
                                                       (t.folder.path() / "config").string()};
                                                   return t.SortArgs();
                                               },
                                               0, Nothing, CopyComplete, Winners,
                                               [](const CliTest& t) {
                                                   // The log stands for the data as a whole: finding it
                                                   // here shows which directory the run settled on.
                                                   EXPECT_TRUE(fs::exists(t.folder.path() /
                                                                          "config" / "varevor" /
                                                                          "varevor.log"));
                                                   // An exact set, so that a file the program managed
                                                   // to leave beside itself fails the row.
                                                   EXPECT_EQ(EntryNames(t.folder.path() / "bin"),
                                                             std::set<std::string>{"varevor-cli"});
                                                   // The program's copy cannot be deleted from a
                                                   // directory without write permission, so access is
                                                   // restored before the folder is cleared.
                                                   fs::permissions(t.folder.path() / "bin",
                                                                   fs::perms::owner_all);
                                               },
                                               true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace varevor_test

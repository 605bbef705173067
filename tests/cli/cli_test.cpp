// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli run as a process on fixture directories: its files, its
// output and its exit code. Every run names its own --data-dir.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/run_lock.h"
#include "settings/settings_file.h"
#include "tests/run/fixture_files.h"
#include "tests/run/sample_collection.h"

#ifndef VAREVOR_CLI_PATH
#error "VAREVOR_CLI_PATH must name the varevor-cli executable"
#endif

namespace varevor_test {
namespace {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// How a run is started besides its arguments.
struct Launch {
    rlim_t fileSizeCap = 0;          // nonzero: writes beyond this size fail, as on a full disk
    bool stdoutFull = false;         // stdout on /dev/full: every write to it fails
    std::string terminalAnswer;      // nonempty: stdin is a pseudo-terminal that has this typed
    int signal = 0;                  // sent once the first file is complete in `watched`
    fs::path watched;
    std::string program = VAREVOR_CLI_PATH;
    std::vector<std::string> environment;  // "NAME=value" set in the child
    std::optional<varevor::DataDirectoryLock> heldLock;  // another run's lock, held meanwhile
};

// Stops the child the moment a complete (not temporary) file shows in
// `directory`, sends it `signal`, and lets it go on: the signal then arrives
// while the run is copying.
void SignalWhenCopying(pid_t child, const fs::path& directory, int signal) {
    for (int wait = 0; wait < 200000; ++wait) {
        for (const std::string& name : EntryNames(directory)) {
            if (name.rfind(".varevor-copy-", 0) == 0) continue;
            ::kill(child, SIGSTOP);
            ::kill(child, signal);
            ::kill(child, SIGCONT);
            return;
        }
        siginfo_t info{};
        if (::waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) {
            return;  // ended already
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Runs the command line with stdin on /dev/null (never a terminal, unless
// the launch types an answer on a pseudo-terminal) and stdout and stderr
// captured into files of the test's folder.
CliResult RunCli(const fs::path& scratch, const std::vector<std::string>& args, const Launch& launch) {
    const fs::path outPath = scratch / "cli.stdout";
    const fs::path errPath = scratch / "cli.stderr";
    std::vector<char*> argv;
    std::string program = launch.program;
    argv.push_back(program.data());
    std::vector<std::string> owned = args;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int terminal = -1;
    std::string terminalName;
    if (!launch.terminalAnswer.empty()) {
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) return {};
        terminalName = ::ptsname(terminal);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = terminal >= 0 ? ::open(terminalName.c_str(), O_RDWR | O_NOCTTY)
                                     : ::open("/dev/null", O_RDONLY);
        const int out = launch.stdoutFull ? ::open("/dev/full", O_WRONLY)
                                          : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        if (launch.fileSizeCap != 0) {
            const rlimit cap{launch.fileSizeCap, launch.fileSizeCap};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(126);
        }
        for (const std::string& variable : launch.environment) ::putenv(const_cast<char*>(variable.c_str()));
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CliResult result;
    if (terminal >= 0) {
        // Typed ahead: the terminal keeps the line until the program reads it.
        const std::string typed = launch.terminalAnswer + "\n";
        if (::write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return result;
    }
    if (child > 0 && launch.signal != 0) SignalWhenCopying(child, launch.watched, launch.signal);
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    if (terminal >= 0) ::close(terminal);
    if (!waited) return result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliTest : public ::testing::Test {
public:
    void SetUp() override {
        source = folder.Make("source");
        destination = folder.Make("destination");
        data = folder.Make("data");
        art = folder.Make("art");
        scratch = folder.Make("scratch");
        WriteSampleCollection(source, art);
        sourceBefore = TakeSnapshot(source);
    }

    // Stores the sample settings, and the given directories, in the data
    // directory's varevor.dat the way the desktop program saves them.
    void StoreSampleSettings(const std::string& storedSource = "",
                             const std::string& storedDestination = "") {
        varevor::ClearAllSettings();
        varevor::InitOptions();
        ApplySampleSettings(art);
        varevor::SetFieldText(varevor::g_source, storedSource);
        varevor::SetFieldText(varevor::g_destination, storedDestination);
        ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}));
        storedSettings = ReadFile(data / "varevor.dat");
    }

    CliResult Run(std::vector<std::string> args, rlim_t fileSizeCap = 0) {
        Launch launch;
        launch.fileSizeCap = fileSizeCap;
        return Run(std::move(args), launch);
    }

    CliResult Run(std::vector<std::string> args, const Launch& launch) {
        args.insert(args.begin(), {"--data-dir", data.string()});
        return RunCli(scratch, args, launch);
    }

    std::vector<std::string> SortArgs() const {
        return {"sort", "--source", source.string(), "--destination", destination.string()};
    }

    Snapshot ExpectedCopies(const std::vector<std::string>& names) const {
        Snapshot expected;
        for (const std::string& name : names) expected[name] = ReadFile(source / name);
        return expected;
    }

    void ExpectSettingsUntouched() const {
        EXPECT_EQ(ReadFile(data / "varevor.dat"), storedSettings);
    }

    TempFolder folder;
    fs::path source;
    fs::path destination;
    fs::path data;
    fs::path art;
    fs::path scratch;
    Snapshot sourceBefore;
    std::string storedSettings;
};

TEST_F(CliTest, DryRunWritesLogAndReportAndCopiesNothing) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.push_back("--dry-run");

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

TEST_F(CliTest, ReportWithoutConsentEndsLikeTheCancelButton) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_TRUE(Contains(result.out, SampleResults())) << result.out;
    EXPECT_TRUE(Contains(result.err, "Copy Cancelled: File copy cancelled - no files copied"))
        << result.err;
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, ReportWithYesCopies) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");
    args.push_back("--yes");

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, SampleResults())) << result.out;
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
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
    EXPECT_TRUE(Contains(result.err, "Error: Could not read the settings file " + settings.string() +
                                          " (it is a named pipe) - loading defaults"))
        << result.err;
    EXPECT_FALSE(Contains(result.err, "Could not find varevor.dat")) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_TRUE(fs::is_fifo(settings));
}

TEST_F(CliTest, CopyAllCopiesRegularFiles) {
    fs::create_directories(source / "sub");
    WriteFile(source / "sub" / "inner.zip", "nested");
    sourceBefore = TakeSnapshot(source);

    const CliResult result =
        Run({"copy-all", "--source", source.string(), "--destination", destination.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> top = SampleRomNames();
    top.push_back("readme.txt");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(top));
    EXPECT_TRUE(Contains(result.err, "Copy Complete: 7 files copied have been copied to " +
                                         destination.string() + "\n"))
        << result.err;
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    EXPECT_FALSE(fs::exists(data / "varevor.dat"));
}

TEST_F(CliTest, SortLinksTheWinnersAndWritesBothReports) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    const fs::path json = scratch / "run.json";
    const fs::path csv = scratch / "run.csv";
    args.insert(args.end(), {"--mode", "hardlink", "--json", json.string(), "--csv", csv.string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, "Link Complete: 2 files linked to " + destination.string() +
                                         " (hard links)\n"))
        << result.err;
    EXPECT_EQ(EntryNames(destination),
              std::set<std::string>(SampleWinners().begin(), SampleWinners().end()));
    for (const std::string& name : SampleWinners()) {
        EXPECT_TRUE(fs::equivalent(destination / name, source / name)) << name;
    }
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("schema"), 1);
    EXPECT_EQ(report.at("mode"), "hardlink");
    EXPECT_EQ(report.at("candidates").size(), SampleRomNames().size());
    EXPECT_EQ(report.at("totals").at("linked"), 2);
    const std::vector<std::string> csvLines = SplitLines(ReadFile(csv));
    ASSERT_EQ(csvLines.size(), 1 + SampleRomNames().size());
    EXPECT_EQ(csvLines[2], "Game (U) [!].zip,1,10,10,0,0,20,will_copy,linked,,,\r");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, HardLinkToAnotherFileSystemExitsOneWithTheReason) {
    ForeignFolder foreign(destination);
    if (foreign.empty()) GTEST_SKIP() << "no second writable file system next to " << destination;
    StoreSampleSettings();
    const fs::path json = scratch / "run.json";

    const CliResult result = Run({"sort", "--source", source.string(), "--destination",
                                  foreign.path().string(), "--mode", "hardlink", "--json",
                                  json.string()});

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: 0 of 2 files linked to ")) << result.err;
    EXPECT_TRUE(Contains(result.err, "Other (J).zip: cannot hard-link across file systems"))
        << result.err;
    EXPECT_TRUE(EntryNames(foreign.path()).empty());
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("totals").at("failed"), 2);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, ReportThatCannotBeWrittenExitsOneAfterTheCopy) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.insert(args.end(), {"--csv", (scratch / "missing" / "run.csv").string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: could not write the CSV report ")) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
}

TEST_F(CliTest, CopyAllSkipsWhatIsAlreadyLinked) {
    const std::vector<std::string> args = {"copy-all",          "--source", source.string(),
                                           "--destination",     destination.string(),
                                           "--mode",            "symlink",
                                           "--skip-identical"};
    ASSERT_EQ(Run(args).exitCode, 0);

    const CliResult second = Run(args);

    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(Contains(second.err, "Link Complete: 0 files linked to " + destination.string() +
                                         " (symbolic links)\n7 files were already identical in the "
                                         "destination and were skipped\n"))
        << second.err;
    EXPECT_EQ(fs::read_symlink(destination / "readme.txt"), source / "readme.txt");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, StoredChoiceOfTheDesktopProgramAppliesUnlessTheCommandLineSaysOtherwise) {
    StoreSampleSettings();
    WriteFile(data / "varevor.toml", "[transfer]\nmode = \"symlink\"\nskip_identical = false\n");

    const CliResult stored = Run(SortArgs());
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    for (const std::string& name : SampleWinners()) {
        EXPECT_EQ(fs::read_symlink(destination / name), source / name) << name;
    }

    std::vector<std::string> args = SortArgs();
    args.insert(args.end(), {"--mode", "copy"});
    const CliResult overridden = Run(args);
    EXPECT_EQ(overridden.exitCode, 0) << overridden.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, StoredSkipOfIdenticalFilesCanBeTurnedOffForOneRun) {
    StoreSampleSettings();
    WriteFile(data / "varevor.toml", "[transfer]\nmode = \"copy\"\nskip_identical = true\n");
    ASSERT_EQ(Run(SortArgs()).exitCode, 0);

    const CliResult skipping = Run(SortArgs());
    EXPECT_EQ(skipping.exitCode, 0) << skipping.err;
    EXPECT_TRUE(Contains(skipping.err, "were already identical in the destination and were skipped"))
        << skipping.err;

    std::vector<std::string> args = SortArgs();
    args.push_back("--no-skip-identical");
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
    const std::vector<std::string> copyAll = {"copy-all", "--source", source.string(),
                                              "--destination", destination.string()};
    ASSERT_EQ(Run(copyAll).exitCode, 0);
    const fs::path changed = destination / "readme.txt";
    const auto changeInPlace = [&] {
        std::string text = ReadFile(source / "readme.txt");
        text[0] ^= 1;
        WriteFile(changed, text);
        struct stat original {};
        EXPECT_EQ(::stat((source / "readme.txt").c_str(), &original), 0);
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
    const CliResult quick = with({"--skip-identical"});
    EXPECT_EQ(quick.exitCode, 0) << quick.err;
    EXPECT_TRUE(Contains(quick.err, "7 files were already identical")) << quick.err;
    EXPECT_EQ(ReadFile(changed), changedText);

    const CliResult content = with({"--skip-identical=content"});
    EXPECT_EQ(content.exitCode, 0) << content.err;
    EXPECT_TRUE(Contains(content.err, "Copy Complete: 1 files copied have been copied to " +
                                          destination.string() +
                                          "\n6 files were already identical"))
        << content.err;
    EXPECT_EQ(ReadFile(changed), ReadFile(source / "readme.txt"));

    changeInPlace();
    WriteFile(data / "varevor.toml", "[transfer]\nskip_identical = true\ncompare = \"content\"\n");
    const CliResult stored = Run(copyAll);
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(ReadFile(changed), ReadFile(source / "readme.txt"));

    const CliResult wrong = with({"--skip-identical=bytes"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(Contains(wrong.err, "--skip-identical: takes =quick or =content, not bytes"))
        << wrong.err;
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, CopyAllFromMissingSourceFails) {
    const CliResult result = Run({"copy-all", "--source", (folder.path() / "none").string(),
                                  "--destination", destination.string()});

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "ERROR: Could not find valid file.")) << result.err;
    EXPECT_TRUE(EntryNames(destination).empty());
}

TEST_F(CliTest, SettingsShowPrintsTheStoredSettings) {
    varevor::ClearAllSettings();
    varevor::InitOptions();
    varevor::optionStruct.extEnabled[3] = 1;
    varevor::SetFieldText(varevor::optionStruct.extension[3], "7z");
    varevor::SetFieldText(varevor::g_source, "/stored/source dir");
    varevor::SetFieldText(varevor::g_destination, "/stored/destination dir");
    varevor::g_pointCutoff = 37;
    varevor::artOptionStruct.artDirEnabled[2] = 1;
    varevor::artOptionStruct.artDirPoints[2] = 12;
    varevor::SetFieldText(varevor::artOptionStruct.artDirectory[2], "/stored/art dir");
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}));
    storedSettings = ReadFile(data / "varevor.dat");

    const CliResult result = Run({"settings", "show"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Each stored value stands on the line of its setting.
    const auto lineWith = [&result](const std::string& needle) {
        for (const std::string& line : SplitLines(result.out)) {
            if (Contains(line, needle)) return line;
        }
        return std::string("<no line with ") + needle + ">";
    };
    EXPECT_TRUE(Contains(result.out, "/stored/source dir")) << result.out;
    EXPECT_TRUE(Contains(result.out, "/stored/destination dir")) << result.out;
    EXPECT_TRUE(Contains(lineWith("\"7z\""), "on")) << result.out;
    EXPECT_TRUE(Contains(lineWith("cutoff"), "37")) << result.out;
    const std::string artLine = lineWith("/stored/art dir");
    EXPECT_TRUE(Contains(artLine, "on") && Contains(artLine, "12")) << result.out;
    ExpectSettingsUntouched();
}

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
    ::testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"shuffle"}},
                      UsageCase{"UnknownOption", {"sort", "--sideways"}},
                      UsageCase{"SettingsWithoutShow", {"settings"}},
                      UsageCase{"UnknownMode", {"sort", "--source", "/tmp", "--mode", "move"}},
                      UsageCase{"SortWithoutSource", {"sort", "--destination", "/tmp"}},
                      UsageCase{"CopyAllWithoutDestination", {"copy-all", "--source", "/tmp"}},
                      UsageCase{"UnknownPreset",
                                {"sort", "--preset", "nope", "--source", "/tmp", "--dry-run"}},
                      UsageCase{"PresetNameWithAPath",
                                {"settings", "show", "--preset", "../classic"}}),
    [](const auto& info) { return std::string(info.param.what); });

// Names whose outcome depends on what the classic settings leave alone:
// equal points decided by sort order, untagged names with a dot, a revision,
// a variant with an extra tag and a game-boy-color tag.
const std::vector<std::string> kClassicFixture = {
    "Dr. Mario.zip",          "Dr. Robotnik.zip",           "BIOS V1.30.zip",
    "BIOS V1.40.zip",         "Sonic (USA) (Rev 1).zip",    "Sonic (USA).zip",
    "Sonic (Japan) (Beta).zip", "Sonic (USA) (Sega Channel).zip", "Tetris DX (U) [C][!].zip",
    "Tetris DX (U) [!].zip",  "Tetris DX (J) [b1].zip",     "Pac-Man (U) [a1].zip",
};

TEST_F(CliTest, ClassicPresetReproducesTodaysLogAndReport) {
    fs::remove_all(source);
    fs::create_directories(source);
    for (const std::string& name : kClassicFixture) WriteFile(source / name, name);
    std::vector<std::string> args = {"sort", "--source", source.string(), "--dry-run"};

    // Today's behaviour: the built-in defaults with every release rule off.
    WriteFile(data / "varevor.toml", "[releases]\nwhole_disc_releases = false\n");
    ASSERT_EQ(Run(args).exitCode, 0);
    const std::string todaysLog = ReadFile(data / "varevor.log");
    const std::string todaysReport = ReadFile(data / "results.txt");
    ASSERT_FALSE(todaysReport.empty());

    args.insert(args.end(), {"--preset", "classic"});
    const CliResult classic = Run(args);
    EXPECT_EQ(classic.exitCode, 0) << classic.err;
    EXPECT_EQ(ReadFile(data / "varevor.log"), todaysLog);
    EXPECT_EQ(ReadFile(data / "results.txt"), todaysReport);

    // The fixture does tell the rules apart.
    args.back() = "goodtools";
    ASSERT_EQ(Run(args).exitCode, 0);
    EXPECT_NE(ReadFile(data / "results.txt"), todaysReport);
    EXPECT_EQ(EntryNames(data), (std::set<std::string>{"results.txt", "varevor.log", "varevor.toml"}))
        << "a preset run writes no settings";
}

TEST_F(CliTest, NoIntroPresetCopiesWholeReleasesAndPlainLatestReleases) {
    fs::remove_all(source);
    fs::create_directories(source);
    const std::vector<std::string> names = {
        "Final Fantasy VII (USA) (Disc 1).chd", "Final Fantasy VII (USA) (Disc 2).chd",
        "Final Fantasy VII (Europe) (Disc 1).chd", "Final Fantasy VII (Europe) (Disc 2).chd",
        "Sonic (USA) (Sega Channel).zip", "Sonic (USA).zip", "Sonic (USA) (Rev 1).zip",
        "Sonic (Japan).zip", "Sonic (USA) (Beta).zip", "Dr. Mario.7z", "Dr. Robotnik.7z"};
    for (const std::string& name : names) WriteFile(source / name, name);

    const CliResult result =
        Run({"sort", "--source", source.string(), "--destination", destination.string(),
             "--preset", "no-intro"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(EntryNames(destination),
              (std::set<std::string>{"Final Fantasy VII (USA) (Disc 1).chd",
                                     "Final Fantasy VII (USA) (Disc 2).chd",
                                     "Sonic (USA) (Rev 1).zip", "Dr. Mario.7z", "Dr. Robotnik.7z"}));
    EXPECT_FALSE(fs::exists(data / "varevor.dat"));
    EXPECT_FALSE(fs::exists(data / "varevor.toml"));
}

TEST_F(CliTest, SettingsShowPrintsAPreset) {
    const CliResult result = Run({"settings", "show", "--preset", "goodtools"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char* part : {"Preset: goodtools", "\"*U*\"", "\"b*\"", "Region wildcards:      on",
                             "Keep different games apart:    on", "\"SGX\""}) {
        EXPECT_TRUE(Contains(result.out, part)) << part << "\n" << result.out;
    }
    EXPECT_TRUE(EntryNames(data).empty());
}

TEST_F(CliTest, HelpDocumentsTheExitCodes) {
    const CliResult result = Run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* part : {"sort", "copy-all", "settings", "--data-dir", "130"}) {
        EXPECT_TRUE(Contains(result.out, part)) << part;
    }
}

// The command line's contract: one invocation per row, with the exit code,
// what stdout holds and the text of a line stderr must hold. Every row starts from the
// fixture: the sample collection in the source, an empty destination and
// data directory, no settings file (the defaults).
struct Invocation {
    const char* what;
    // Prepares the directories; returns the arguments after --data-dir and
    // fills in how the program is started.
    std::function<std::vector<std::string>(CliTest& t, Launch& launch)> arrange;
    int exitCode;
    std::function<std::string(const CliTest& t)> out;      // stdout, exactly
    std::function<std::string(const CliTest& t)> errLine;  // one whole line of stderr
    // What the destination must hold afterwards, by name.
    std::function<Snapshot(const CliTest& t, const CliResult& result)> destination;
    std::function<void(const CliTest& t)> alsoCheck = nullptr;
    bool needsAccessDenied = false;  // the case needs permission bits that deny access
};

constexpr int kBigGames = 24;

std::string BigGame(int game) { return "Big " + std::to_string(100 + game) + " (U).zip"; }

// Large winners, so that a signal can arrive while they are copied.
std::vector<std::string> SortLargeFiles(CliTest& t, Launch& launch, int signal) {
    fs::remove_all(t.source);
    fs::create_directories(t.source);
    for (int game = 0; game < kBigGames; ++game) {
        WriteFile(t.source / BigGame(game), DistinctContents(BigGame(game), 2 << 20));
    }
    launch.signal = signal;
    launch.watched = t.destination;
    return t.SortArgs();
}

std::string CancelLineFor(const CliTest& t) {
    return "Copy Cancelled: File copy cancelled - " + std::to_string(EntryNames(t.destination).size()) + " of " +
           std::to_string(kBigGames) + " files copied";
}

// Whatever a cancel left: whole copies of source files and nothing else.
Snapshot WholeFilesOnly(const CliTest& t, const CliResult&) {
    Snapshot expected;
    for (const std::string& name : EntryNames(t.destination)) {
        expected[name] = fs::exists(t.source / name) ? ReadFile(t.source / name) : "<not a source file>";
    }
    return expected;
}

std::string Nothing(const CliTest&) { return ""; }
Snapshot NothingCopied(const CliTest&, const CliResult&) { return {}; }
Snapshot Winners(const CliTest& t, const CliResult&) { return t.ExpectedCopies(SampleWinners()); }

void PrintTo(const Invocation& c, std::ostream* os) { *os << c.what; }

class CliContract : public CliTest, public ::testing::WithParamInterface<Invocation> {};

TEST_P(CliContract, ExitCodeOutputAndFiles) {
    const Invocation& c = GetParam();
    if (c.needsAccessDenied && ::geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not keep root from writing the program's directory";
    }
    Launch launch;
    const std::vector<std::string> args = c.arrange(*this, launch);
    // The source may have been made a plain file.
    const auto sourceSnapshot = [this] {
        return fs::is_directory(source) ? TakeSnapshot(source) : Snapshot{{"<file>", ReadFile(source)}};
    };
    const Snapshot sourceNow = sourceSnapshot();

    const CliResult result = launch.program == VAREVOR_CLI_PATH ? Run(args, launch)
                                                                : RunCli(scratch, args, launch);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.out) {
        EXPECT_EQ(result.out, c.out(*this));
    }
    const std::vector<std::string> lines = SplitLines(result.err);
    const std::string wanted = c.errLine(*this);
    // One line holds the wanted text: after a y/N prompt the answer's line
    // feed was typed on the terminal, not written to stderr, and a reason
    // may follow an error.
    const auto holdsWanted = [&wanted](const std::string& line) { return Contains(line, wanted); };
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), holdsWanted), lines.end())
        << "no line \"" << wanted << "\" in:\n" << result.err;
    EXPECT_EQ(TakeSnapshot(destination), c.destination(*this, result));
    EXPECT_EQ(sourceSnapshot(), sourceNow);
    if (c.alsoCheck) c.alsoCheck(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliContract,
    ::testing::Values(
        Invocation{"SortCopiesTheWinners", [](CliTest& t, Launch&) { return t.SortArgs(); }, 0, Nothing,
                   [](const CliTest& t) {
                       return "Copy Complete: 2 files copied have been copied to " + t.destination.string();
                   },
                   Winners},
        Invocation{"MissingSourceIsAnError",
                   [](CliTest& t, Launch&) {
                       fs::remove_all(t.source);
                       return t.SortArgs();
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not read the source directory " + t.source.string() +
                              ": No such file or directory - no files copied";
                   },
                   NothingCopied},
        Invocation{"SourceThatIsAFileIsAnError",
                   [](CliTest& t, Launch&) {
                       fs::remove_all(t.source);
                       WriteFile(t.source, "a file");
                       return t.SortArgs();
                   },
                   1, nullptr,
                   [](const CliTest& t) {
                       return "Error: Could not read the source directory " + t.source.string() +
                              ": Not a directory - no files copied";
                   },
                   NothingCopied},
        // A directory where results.txt must go: the report cannot be put in
        // place, so nothing is copied.
        Invocation{"UnwritableReportCopiesNothing",
                   [](CliTest& t, Launch&) {
                       fs::create_directories(t.data / "results.txt");
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--report");
                       args.push_back("--yes");
                       return args;
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not write the results report " + (t.data / "results.txt").string() +
                              " - no files copied";
                   },
                   NothingCopied},
        Invocation{"DryRunWithoutDestination",
                   [](CliTest& t, Launch&) {
                       return std::vector<std::string>{"sort", "--source", t.source.string(), "--dry-run"};
                   },
                   0, Nothing,
                   [](const CliTest&) {
                       return std::string("Dry Run: Dry run - 2 files would be copied; nothing was copied");
                   },
                   NothingCopied},
        Invocation{"ReportAnsweredYes",
                   [](CliTest& t, Launch& launch) {
                       launch.terminalAnswer = "y";
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--report");
                       return args;
                   },
                   0, [](const CliTest& t) { return ReadFile(t.data / "results.txt"); },
                   [](const CliTest& t) {
                       return "Copy Complete: 2 files copied have been copied to " + t.destination.string();
                   },
                   Winners},
        Invocation{"ReportAnsweredNo",
                   [](CliTest& t, Launch& launch) {
                       launch.terminalAnswer = "n";
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--report");
                       return args;
                   },
                   130, [](const CliTest& t) { return ReadFile(t.data / "results.txt"); },
                   [](const CliTest&) {
                       return std::string("Copy Cancelled: File copy cancelled - no files copied");
                   },
                   NothingCopied},
        Invocation{"InterruptWhileCopyingLargeFiles",
                   [](CliTest& t, Launch& launch) { return SortLargeFiles(t, launch, SIGINT); }, 130, Nothing,
                   CancelLineFor, WholeFilesOnly},
        Invocation{"TerminateWhileCopyingLargeFiles",
                   [](CliTest& t, Launch& launch) { return SortLargeFiles(t, launch, SIGTERM); }, 143, Nothing,
                   CancelLineFor, WholeFilesOnly},
        Invocation{"HangUpWhileCopyingLargeFiles",
                   [](CliTest& t, Launch& launch) { return SortLargeFiles(t, launch, SIGHUP); }, 129, Nothing,
                   CancelLineFor, WholeFilesOnly},
        Invocation{"InterruptDuringCopyAll",
                   [](CliTest& t, Launch& launch) {
                       SortLargeFiles(t, launch, SIGINT);
                       return std::vector<std::string>{"copy-all", "--source", t.source.string(),
                                                       "--destination", t.destination.string()};
                   },
                   130, Nothing, CancelLineFor, WholeFilesOnly},
        Invocation{"SecondRunOnTheDataDirectoryIsRefused",
                   [](CliTest& t, Launch& launch) {
                       std::string error;
                       launch.heldLock = varevor::DataDirectoryLock::TryAcquire(t.data, error);
                       return t.SortArgs();
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Another run is using the data directory " + t.data.string() +
                              " - try again when it has finished";
                   },
                   NothingCopied},
        Invocation{"SettingsShowIntoAFullDisk",
                   [](CliTest&, Launch& launch) {
                       launch.stdoutFull = true;
                       return std::vector<std::string>{"settings", "show"};
                   },
                   1, nullptr,
                   [](const CliTest&) {
                       return std::string("Error: could not write to standard output");
                   },
                   NothingCopied},
        Invocation{"ReportIntoAFullDisk",
                   [](CliTest& t, Launch& launch) {
                       launch.stdoutFull = true;
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--dry-run");
                       args.push_back("--report");
                       return args;
                   },
                   1, nullptr,
                   [](const CliTest&) {
                       return std::string("Error: could not write to standard output");
                   },
                   NothingCopied},
        // A control character in a name is shown escaped on the terminal:
        // the failure line stays one line and no escape sequence gets out.
        Invocation{"ControlCharactersAreEscaped",
                   [](CliTest& t, Launch&) {
                       WriteFile(t.source / "Zed\x1b[2J\rline\nbreak (U).zip", "rom");
                       fs::create_directories(t.destination / "Zed\x1b[2J\rline\nbreak (U).zip");
                       return t.SortArgs();
                   },
                   1, Nothing,
                   [](const CliTest&) {
                       return std::string("  Zed\\x1B[2J\\rline\\nbreak (U).zip: a directory of that name is "
                                          "in the destination: Is a directory");
                   },
                   [](const CliTest& t, const CliResult&) {
                       Snapshot expected = t.ExpectedCopies(SampleWinners());
                       expected["Zed\x1b[2J\rline\nbreak (U).zip"] = "<dir>";
                       return expected;
                   }},
        // With the program's own directory read-only, the data go to
        // $XDG_CONFIG_HOME/varevor.
        Invocation{"DataDirectoryFallsBackToTheConfigHome",
                   [](CliTest& t, Launch& launch) {
                       const fs::path bin = t.folder.Make("bin");
                       fs::copy_file(VAREVOR_CLI_PATH, bin / "varevor-cli");
                       fs::permissions(bin, fs::perms::owner_read | fs::perms::owner_exec);
                       launch.program = (bin / "varevor-cli").string();
                       launch.environment = {"XDG_CONFIG_HOME=" + (t.folder.path() / "config").string()};
                       return t.SortArgs();
                   },
                   0, Nothing,
                   [](const CliTest& t) {
                       return "Copy Complete: 2 files copied have been copied to " + t.destination.string();
                   },
                   Winners,
                   [](const CliTest& t) {
                       EXPECT_TRUE(fs::exists(t.folder.path() / "config" / "varevor" / "varevor.log"));
                       EXPECT_EQ(EntryNames(t.folder.path() / "bin"), std::set<std::string>{"varevor-cli"});
                       fs::permissions(t.folder.path() / "bin", fs::perms::owner_all);
                   },
                   true}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli run as a process on fixture directories: its files, its
// output and its exit code. Every run names its own --data-dir.

#include <fcntl.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "tests/run/archive_fixtures.h"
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
    std::string terminal;  // what the run wrote to its pseudo-terminal, echo included
    bool timedOut = false;  // the run did not end in the launch's time and was killed
};

// How a run is started besides its arguments.
struct Launch {
    rlim_t fileSizeCap = 0;          // nonzero: writes beyond this size fail, as on a full disk
    bool stdoutFull = false;         // stdout on /dev/full: every write to it fails
    std::string terminalAnswer;      // nonempty: stdin is a pseudo-terminal that has this typed
    bool onTerminal = false;         // stdin is a pseudo-terminal, nothing typed ahead
    // Nonempty: stdin is a pseudo-terminal with these keys typed ahead as
    // they are ("\n" an empty line, "\x04" Ctrl-D at the start of a line).
    std::string terminalKeys;
    bool stdoutOnTerminal = false;   // stdout is that terminal too
    bool stderrOnTerminal = false;   // stderr is that terminal too
    bool interruptAtQuestion = false;  // SIGINT once "[y/N]" shows on the terminal
    bool stdoutClosedPipe = false;   // stdout is a pipe nobody reads any more ("| head")
    bool stdoutStuckPipe = false;    // stdout is a pipe whose reader never reads
    std::string stdinText;           // else, nonempty: stdin is a pipe that holds this
    int signal = 0;                  // sent once the first file is complete in `watched`
    fs::path watched;
    // Nonempty: the signal waits instead for an entry whose name starts with
    // this (a report's temporary file, while the report is being written).
    std::string watchedPrefix;
    // Nonempty: the child starts in this directory and removes it first, so
    // that it runs with a working directory that no longer exists.
    fs::path removedWorkingDirectory;
    std::string program = VAREVOR_CLI_PATH;
    std::vector<std::string> environment;  // "NAME=value" set in the child
    std::optional<varevor::DataDirectoryLock> heldLock;  // another run's lock, held meanwhile
    // Nonzero: a run that has not ended by then is killed, so that a run
    // that hangs fails its test instead of hanging the suite.
    std::chrono::seconds timeout{0};
    // Called once the run has ended, before its terminal is read to the end
    // (to end what the run may have left holding the terminal).
    std::function<void()> whenEnded;
    // Called once the run has started, while it runs.
    std::function<void(pid_t)> whileRunning;
};

void StopAndSignal(pid_t child, int signal) {
    ::kill(child, SIGSTOP);
    ::kill(child, signal);
    ::kill(child, SIGCONT);
}

bool HasEnded(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

// Stops the child the moment a complete (not temporary) file shows in
// `directory`, sends it `signal`, and lets it go on: the signal then arrives
// while the run is copying.
void SignalWhenCopying(pid_t child, const fs::path& directory, int signal) {
    for (int wait = 0; wait < 200000; ++wait) {
        for (const std::string& name : EntryNames(directory)) {
            if (name.rfind(".varevor-copy-", 0) == 0) continue;
            StopAndSignal(child, signal);
            return;
        }
        if (HasEnded(child)) return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Sends the child `signal` the moment an entry whose name starts with
// `prefix` is created in `directory` (armed before the child starts, so the
// creation cannot be missed however briefly the entry lives).
class SignalOnCreation {
public:
    SignalOnCreation(const fs::path& directory, std::string prefix) : prefix_(std::move(prefix)) {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0) ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE);
    }
    ~SignalOnCreation() {
        if (fd_ >= 0) ::close(fd_);
    }
    SignalOnCreation(const SignalOnCreation&) = delete;
    SignalOnCreation& operator=(const SignalOnCreation&) = delete;

    // True once the signal was sent; false when the child ended first.
    bool Wait(pid_t child, int signal) {
        alignas(inotify_event) char buffer[4096];
        while (fd_ >= 0 && !HasEnded(child)) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name).rfind(prefix_, 0) == 0) {
                    StopAndSignal(child, signal);
                    return true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd_ = -1;
    std::string prefix_;
};

// Runs the command line with stdin on /dev/null (never a terminal, unless
// the launch types an answer on a pseudo-terminal) and stdout and stderr
// captured into files of the test's folder.
// Collects what a run writes to its pseudo-terminal until the last of its
// processes has closed it, and presses Ctrl-C at the question when asked
// to.
class TerminalReader {
public:
    TerminalReader(int master, pid_t child, bool interruptAtQuestion)
        : thread_([=] { Read(master, child, interruptAtQuestion); }) {}
    std::string Finish() {
        thread_.join();
        return text_;
    }

private:
    void Read(int master, pid_t child, bool interruptAtQuestion) {
        bool interrupted = false;
        // A run that never asks must not hang the suite.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char buffer[4096];
        for (;;) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 100) == 0) {
                if (interruptAtQuestion && !interrupted && std::chrono::steady_clock::now() > giveUp) {
                    ::kill(child, SIGKILL);
                    interrupted = true;
                }
                continue;
            }
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // EIO: every end of the terminal is closed
            text_.append(buffer, static_cast<std::size_t>(n));
            if (interruptAtQuestion && !interrupted && Contains(text_, "[y/N] ")) {
                ::kill(child, SIGINT);
                interrupted = true;
            }
        }
    }
    static bool Contains(const std::string& text, const char* part) {
        return text.find(part) != std::string::npos;
    }

    std::string text_;
    std::thread thread_;
};

// Runs the command line with stdin on /dev/null (never a terminal, unless
// the launch asks for a pseudo-terminal) and stdout and stderr captured
// into files of the test's folder (or on that terminal). The run gets a
// session of its own, so the terminal it has, if any, is the launch's.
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
    if (!launch.terminalAnswer.empty() || !launch.terminalKeys.empty() || launch.onTerminal ||
        launch.stdoutOnTerminal || launch.stderrOnTerminal || launch.interruptAtQuestion) {
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) return {};
        terminalName = ::ptsname(terminal);
    }
    std::optional<SignalOnCreation> watcher;
    if (launch.signal != 0 && !launch.watchedPrefix.empty())
        watcher.emplace(launch.watched, launch.watchedPrefix);
    int closedPipe[2] = {-1, -1};
    if ((launch.stdoutClosedPipe || launch.stdoutStuckPipe) && ::pipe(closedPipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        // Without a pseudo-terminal the run has no terminal at all,
        // whatever the test runs in; with one, opening it makes it the
        // run's controlling terminal (/dev/tty).
        ::setsid();
        const int tty = terminal >= 0 ? ::open(terminalName.c_str(), O_RDWR) : -1;
        int in = tty >= 0 ? tty : ::open("/dev/null", O_RDONLY);
        if (terminal < 0 && !launch.stdinText.empty()) {
            int ends[2];
            if (::pipe(ends) != 0) ::_exit(126);
            if (::write(ends[1], launch.stdinText.data(), launch.stdinText.size()) < 0) ::_exit(126);
            ::close(ends[1]);
            in = ends[0];
        }
        int out = -1;
        if (launch.stdoutClosedPipe || launch.stdoutStuckPipe) {
            ::close(closedPipe[0]);
            out = closedPipe[1];
        } else if (launch.stdoutOnTerminal) {
            out = tty;
        } else {
            out = launch.stdoutFull ? ::open("/dev/full", O_WRONLY)
                                    : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int err = launch.stderrOnTerminal
                            ? tty
                            : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        if (!launch.removedWorkingDirectory.empty() &&
            (::chdir(launch.removedWorkingDirectory.c_str()) != 0 ||
             ::rmdir(launch.removedWorkingDirectory.c_str()) != 0)) {
            ::_exit(126);
        }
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
    // Nobody reads the pipe: the run's first write to it fails, or, when
    // it is stuck, blocks once the pipe is full.
    if (closedPipe[0] >= 0 && !launch.stdoutStuckPipe) ::close(closedPipe[0]);
    if (closedPipe[1] >= 0) ::close(closedPipe[1]);
    CliResult result;
    std::optional<TerminalReader> reader;
    if (terminal >= 0 && child > 0) {
        reader.emplace(terminal, child, launch.interruptAtQuestion);
        if (!launch.terminalAnswer.empty() || !launch.terminalKeys.empty()) {
            // Typed ahead: the terminal keeps the line until the program reads it.
            const std::string typed =
                launch.terminalKeys.empty() ? launch.terminalAnswer + "\n" : launch.terminalKeys;
            if (::write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
                ADD_FAILURE() << "could not type on the terminal";
            }
        }
    }
    if (child > 0 && launch.whileRunning) launch.whileRunning(child);
    if (child > 0 && watcher) {
        EXPECT_TRUE(watcher->Wait(child, launch.signal))
            << "no " << launch.watchedPrefix << "* was made";
    } else if (child > 0 && launch.signal != 0) {
        SignalWhenCopying(child, launch.watched, launch.signal);
    }
    if (child > 0 && launch.timeout.count() > 0) {
        const auto deadline = std::chrono::steady_clock::now() + launch.timeout;
        while (!HasEnded(child) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!HasEnded(child)) {
            ::kill(child, SIGKILL);
            result.timedOut = true;
        }
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    if (launch.whenEnded) launch.whenEnded();
    if (launch.stdoutStuckPipe && closedPipe[0] >= 0) ::close(closedPipe[0]);
    if (reader) result.terminal = reader->Finish();
    if (terminal >= 0) ::close(terminal);
    if (!waited) return result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!launch.stdoutOnTerminal && !launch.stdoutClosedPipe && !launch.stdoutStuckPipe) {
        result.out = ReadFile(outPath);
    }
    if (!launch.stderrOnTerminal) result.err = ReadFile(errPath);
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
        varevor::StoredSettings settings = varevor::DefaultStoredSettings();
        ApplySampleSettings(settings.selection, art);
        varevor::SetFieldText(settings.source, storedSource);
        varevor::SetFieldText(settings.destination, storedDestination);
        ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, settings));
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
    EXPECT_TRUE(Contains(result.err, "Snatcher (USA).cue: the sheet names files that are missing: "
                                     "\"Snatcher (USA) (Track 2).bin\""))
        << result.err;
    EXPECT_FALSE(Contains(result.err, "Copy Complete")) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// Without a terminal there is no one to ask: the run stops before it
// starts and says how to answer on the command line. A "y" on stdin is no
// answer: the question is the terminal's.
TEST_F(CliTest, ReportWithoutATerminalFailsAtOnceAndNamesYes) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");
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
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");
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
    EXPECT_EQ(report.at("schema"), 2);
    EXPECT_EQ(report.at("mode"), "hardlink");
    EXPECT_EQ(report.at("candidates").size(), SampleRomNames().size());
    EXPECT_EQ(report.at("totals").at("linked"), 2);
    const std::vector<std::string> csvLines = SplitLines(ReadFile(csv));
    ASSERT_EQ(csvLines.size(), 1 + SampleRomNames().size());
    // The last fields are the file's folder below the source (the source
    // itself) and, empty, the archive and member of a file inside one.
    EXPECT_EQ(csvLines[2], "Game (U) [!].zip,1,10,10,0,0,20,will_copy,linked,,,,,,\r");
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
    varevor::StoredSettings settings = varevor::DefaultStoredSettings();
    varevor::SelectionSettings& selection = settings.selection;
    selection.optionStruct.extEnabled[3] = 1;
    varevor::SetFieldText(selection.optionStruct.extension[3], "7z");
    varevor::SetFieldText(settings.source, "/stored/source dir");
    varevor::SetFieldText(settings.destination, "/stored/destination dir");
    selection.pointCutoff = 37;
    selection.artOptionStruct.artDirEnabled[2] = 1;
    selection.artOptionStruct.artDirPoints[2] = 12;
    varevor::SetFieldText(selection.artOptionStruct.artDirectory[2], "/stored/art dir");
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, settings));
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
                                {"settings", "show", "--preset", "../classic"}},
                      UsageCase{"YesWithoutReport", {"sort", "--source", "/tmp", "--yes"}},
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

INSTANTIATE_TEST_SUITE_P(
    Cli, CliOptionsTogether,
    ::testing::Values(
        TogetherCase{"RecursiveThenNoRecursive", {"-n", "--recursive", "--no-recursive"}, "--recursive",
                     "--no-recursive", false},
        TogetherCase{"NoRecursiveThenRecursive", {"-n", "--no-recursive", "--recursive"}, "--recursive",
                     "--no-recursive", false},
        TogetherCase{"SkipThenNoSkip", {"--skip-identical", "--no-skip-identical"}, "--skip-identical",
                     "--no-skip-identical", false},
        TogetherCase{"NoSkipThenContentSkip", {"--no-skip-identical", "--skip-identical=content"},
                     "--skip-identical", "--no-skip-identical", false},
        TogetherCase{"CopyAllSkipThenNoSkip", {"--skip-identical", "--no-skip-identical"},
                     "--skip-identical", "--no-skip-identical", true}),
    [](const auto& info) { return std::string(info.param.what); });

// "help help" is the help of the help command, as in git and cargo.
TEST_F(CliTest, HelpOnHelpPrintsTheHelpCommandsUsage) {
    const CliResult result = Run({"help", "help"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "Usage: varevor-cli help")) << result.out;
    EXPECT_TRUE(Contains(result.out, "The command, e.g. sort or settings show")) << result.out;
    EXPECT_TRUE(result.err.empty()) << result.err;
}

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

// One title spelled with a composed "é", a decomposed one and in upper case
// is one game under the naming presets and three under classic; Latin-1
// names (no UTF-8) keep the byte rules under every preset.
TEST_F(CliTest, PresetsCompareNamesAsTextAndClassicAsBytes) {
    fs::remove_all(source);
    fs::create_directories(source);
    const std::string composed = "Pok\xC3\xA9mon Pinball (USA).zip";
    const std::string decomposed = "Poke\xCC\x81mon Pinball (Japan).zip";
    const std::string upper = "POK\xC3\x89MON PINBALL (Europe).zip";
    const std::string latinLower = "Caf\xE9 Quest (USA).zip";
    const std::string latinUpper = "CAF\xC9 QUEST (Europe).zip";
    for (const std::string& name : {composed, decomposed, upper, latinLower, latinUpper}) {
        WriteFile(source / name, name);
    }
    const Snapshot before = TakeSnapshot(source);
    const std::set<std::string> asBytes = {composed, decomposed, upper, latinLower, latinUpper};
    const struct {
        const char* preset;
        std::set<std::string> copied;
    } cases[] = {
        {"goodtools", {composed, latinLower, latinUpper}},
        {"no-intro", {composed, latinLower, latinUpper}},
        {"classic", asBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        const fs::path target = folder.Make(std::string("destination-") + c.preset);
        const CliResult result = Run({"sort", "--source", source.string(), "--destination",
                                      target.string(), "--preset", c.preset});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(EntryNames(target), c.copied);

        const CliResult shown = Run({"settings", "show", "--preset", c.preset});
        const bool asText = c.copied != asBytes;
        EXPECT_TRUE(Contains(
            shown.out, std::string("Compare names as text:         ") + (asText ? "on" : "off")))
            << shown.out;
    }
    EXPECT_EQ(TakeSnapshot(source), before);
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
    for (const char* part : {"sort", "copy-all", "settings", "--data-dir", "130", "Exit status",
                             "answered no", "Presets:", "goodtools", "no-intro", "Examples:",
                             "-q,--quiet", "-v,--verbose"}) {
        EXPECT_TRUE(Contains(result.out, part)) << part;
    }
}

std::vector<std::string> With(std::vector<std::string> args) { return args; }

// The lines of stderr other than the first start's note.
std::vector<std::string> ErrorLines(const std::string& err) {
    std::vector<std::string> lines = SplitLines(err);
    lines.erase(
        std::remove_if(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.rfind("Note: ", 0) == 0; }),
        lines.end());
    return lines;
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

TEST_F(CliTest, SettingsShowPrintsTheStoredTransferChoice) {
    const struct {
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        const char* mode;
        const char* skip;
    } cases[] = {
        {nullptr, {"settings", "show"}, "copy", "off"},
        {"[transfer]\nmode = \"hardlink\"\nskip_identical = true\n",
         {"settings", "show"},
         "hardlink",
         "on"},
        {"[transfer]\nmode = \"reflink\"\n", {"settings", "show"}, "reflink", "off"},
        // Runs with a preset use the stored choice as well.
        {"[transfer]\nmode = \"symlink\"\nskip_identical = true\n",
         {"settings", "show", "--preset", "classic"},
         "symlink",
         "on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sidecar != nullptr ? c.sidecar : "no sidecar");
        fs::remove(data / "varevor.toml");
        if (c.sidecar != nullptr) WriteFile(data / "varevor.toml", c.sidecar);
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = SplitLines(result.out);
        const auto has = [&lines](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(has(std::string("Transfer mode:         ") + c.mode)) << result.out;
        EXPECT_TRUE(has(std::string("Skip identical files:  ") + c.skip)) << result.out;
    }
}

// How archives are taken and their members written, as varevor.toml or a
// preset says.
TEST_F(CliTest, SettingsShowPrintsHowArchivesAreTaken) {
    const std::string whole = "Archives:              whole (every archive is one file)";
    const std::string merged =
        "Archives:              merged (an archive of several ROMs gives one candidate per ROM)";
    const std::string files = "Archive members:       none (each extracted as its own file)";
    const std::string zips = "Archive members:       zip (each a one-file zip named after it)";
    const struct {
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        std::string archives;
        std::string containers;
        std::string members;
    } cases[] = {
        {nullptr,
         {"settings", "show"},
         whole,
         "Container order:       none (a dump found in several containers is taken from each)",
         files},
        {"[scan]\narchives = \"merged\"\ncontainers = [\"7z\", \"\"]\n[transfer]\nrepack = "
         "\"zip\"\n",
         {"settings", "show"},
         merged,
         "Container order:       7z, loose files",
         zips},
        // A preset's choice of archives stands for the stored one.
        {"[scan]\narchives = \"whole\"\n",
         {"settings", "show", "--preset", "goodtools"},
         merged,
         "Container order:       zip, 7z, loose files",
         files},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sidecar != nullptr ? c.sidecar : "no sidecar");
        fs::remove(data / "varevor.toml");
        if (c.sidecar != nullptr) WriteFile(data / "varevor.toml", c.sidecar);
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = SplitLines(result.out);
        for (const std::string& line : {c.archives, c.containers, c.members}) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
                << line << "\n" << result.out;
        }
    }
}

// Merged archives of two games, made of their GoodTools names: the preset
// or varevor.toml says how archives are taken and how members are written,
// --archives and --repack say it for one run; a member that cannot be
// extracted is named with its archive and the run exits 1 with the rest
// copied; a link mode extracts the members and says so.
TEST_F(CliTest, MergedArchivesAreTakenApartAndTheirWinnersExtracted) {
    const fs::path merged = folder.Make("merged");
    const std::vector<MemberSpec> aero = FilesNamed(kAeroBlastersDumps);
    WriteArchive(merged / "Aero Blasters.zip", ArchiveMaker::LibarchiveZipStored, aero);
    WriteArchive(merged / "1941 - Counter Attack.7z", ArchiveMaker::Libarchive7z,
                 FilesNamed(k1941Dumps));
    const std::string aeroU = "Aero Blasters (U).pce";
    const std::string plain1941 = "1941 - Counter Attack (J) (SGX).pce";
    std::map<std::string, std::string> packed;
    for (const MemberSpec& member : aero) packed[member.name] = member.contents;
    for (const MemberSpec& member : FilesNamed(k1941Dumps)) packed[member.name] = member.contents;
    // The goodtools tables as the stored settings, for the runs without
    // --preset.
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    varevor::Preset goodtools;
    std::string error;
    ASSERT_TRUE(varevor::LoadPreset("goodtools", goodtools, error)) << error;
    varevor::ApplyPreset(goodtools, stored.selection);
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, stored));

    const std::set<std::string> files = {aeroU, plain1941};
    const std::set<std::string> zips = {"Aero Blasters (U).zip",
                                        "1941 - Counter Attack (J) (SGX).zip"};
    const std::set<std::string> whole = {"Aero Blasters.zip", "1941 - Counter Attack.7z"};
    const struct {
        const char* label;
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        std::set<std::string> entries;
        std::string said;  // a line of stderr
    } cases[] = {
        {"preset",
         nullptr,
         {"--preset", "goodtools"},
         files,
         "Among them: 2 archive members extracted from their archives"},
        {"preset, whole for this run",
         nullptr,
         {"--preset", "goodtools", "--archives", "whole"},
         whole,
         "Copy Complete: 2 files copied have been copied to " + destination.string()},
        {"stored whole", nullptr, {}, whole, ""},
        {"stored merged", "[scan]\narchives = \"merged\"\n", {}, files, ""},
        {"stored merged, whole for this run",
         "[scan]\narchives = \"merged\"\n",
         {"--archives", "whole"},
         whole,
         ""},
        {"stored whole, merged for this run", nullptr, {"--archives", "merged"}, files, ""},
        {"repacked", nullptr, {"--preset", "goodtools", "--repack", "zip"}, zips, ""},
        {"stored repack",
         "[scan]\narchives = \"merged\"\n[transfer]\nrepack = \"zip\"\n",
         {},
         zips,
         ""},
        {"stored repack, none for this run",
         "[scan]\narchives = \"merged\"\n[transfer]\nrepack = \"zip\"\n",
         {"--repack", "none"},
         files,
         ""},
        {"hard links",
         nullptr,
         {"--preset", "goodtools", "--mode", "hardlink"},
         files,
         "2 archive members were extracted, not linked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(data / "varevor.toml");
        if (c.sidecar != nullptr) WriteFile(data / "varevor.toml", c.sidecar);
        fs::remove_all(destination);
        fs::create_directories(destination);
        std::vector<std::string> args = {"sort", merged.string(), destination.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());

        const CliResult result = Run(args);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(EntryNames(destination), c.entries) << result.err;
        for (const std::string& name : EntryNames(destination)) {
            const std::string bytes = ReadFile(destination / name);
            if (whole.count(name) != 0) {
                EXPECT_EQ(bytes, ReadFile(merged / name)) << name;
            } else if (files.count(name) != 0) {
                EXPECT_EQ(bytes, packed.at(name)) << name;
                EXPECT_EQ(fs::hard_link_count(destination / name), 1u) << name;
            }
        }
        if (!c.said.empty()) {
            const std::vector<std::string> lines = SplitLines(result.err);
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.said), lines.end()) << result.err;
        }
    }

    // The clean dump's data damaged in its archive: it is refused by name,
    // the run goes on and exits 1.
    fs::remove(data / "varevor.toml");
    std::string bytes = ReadFile(merged / "Aero Blasters.zip");
    const std::size_t at = bytes.find(packed.at(aeroU)) + 100;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    WriteFile(merged / "Aero Blasters.zip", bytes);
    const Snapshot mergedBefore = TakeSnapshot(merged);
    fs::remove_all(destination);
    fs::create_directories(destination);
    const CliResult damaged =
        Run({"sort", merged.string(), destination.string(), "--preset", "goodtools"});
    EXPECT_EQ(damaged.exitCode, 1) << damaged.err;
    EXPECT_TRUE(Contains(damaged.err, "This file could not be copied:\n  Aero Blasters.zip :: " +
                                          aeroU + ": damaged archive: "))
        << damaged.err;
    EXPECT_EQ(EntryNames(destination), std::set<std::string>{plain1941});
    EXPECT_EQ(TakeSnapshot(merged), mergedBefore);
}

// Two merged archives that each hold "Z (U) (Disc 1).pce", with other data,
// under the stored classic tables: the whole-release rule chooses the discs
// of both, the destination holds one file of the name, and the run says
// which one it set aside, counts it once, before and after, and exits 1.
TEST_F(CliTest, TwoChosenFilesOfOneNameAreNotBothCopied) {
    const fs::path merged = folder.Make("merged");
    WriteArchive(merged / "Z.zip", ArchiveMaker::LibarchiveZip,
                 {{"Z (U) (Disc 1).pce", "the first archive's disc 1"},
                  {"Z (U) (Disc 2).pce", "the first archive's disc 2"}});
    WriteArchive(merged / "Z (Alt).zip", ArchiveMaker::LibarchiveZip,
                 {{"Z (U) (Disc 1).pce", "the second archive's disc 1"},
                  {"Z (J) (Disc 1).pce", "a Japanese disc 1"}});
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    stored.selection.optionStruct.extEnabled[1] = 1;
    varevor::SetFieldText(stored.selection.optionStruct.extension[1], "pce");
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, stored));
    const std::vector<std::string> args = {"sort", merged.string(), destination.string(),
                                           "--archives", "merged"};
    const std::string setAside =
        "Z (Alt).zip :: Z (U) (Disc 1).pce will not be copied: another chosen file has the same "
        "name in the destination (Z.zip :: Z (U) (Disc 1).pce)";

    std::vector<std::string> dryRun = args;
    dryRun.push_back("--dry-run");
    const CliResult preview = Run(dryRun);
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_TRUE(Contains(preview.err, "Warning: " + setAside)) << preview.err;
    EXPECT_TRUE(Contains(preview.err,
                         "Dry run - 2 files would be copied; nothing was copied\n"
                         "1 chosen file would not be copied: another chosen file "
                         "has the same name in the destination\n"))
        << preview.err;
    EXPECT_TRUE(EntryNames(destination).empty());

    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Warning: " + setAside)) << result.err;
    EXPECT_TRUE(Contains(result.err, "2 of 3 files copied to " + destination.string()))
        << result.err;
    EXPECT_TRUE(Contains(result.err,
                         "  Z (Alt).zip :: Z (U) (Disc 1).pce: another chosen file "
                         "has the same name in the destination\n"))
        << result.err;
    EXPECT_EQ(TakeSnapshot(destination),
              (Snapshot{{"Z (U) (Disc 1).pce", "the first archive's disc 1"},
                        {"Z (U) (Disc 2).pce", "the first archive's disc 2"}}));
    EXPECT_TRUE(Contains(ReadFile(data / "varevor.log"), setAside + "\n"));
}

// Names from the GoodTools lists of two systems (bench/data), as a
// collection kept in one folder per system.
const std::vector<std::string> kMasterSystem = {
    "Alex Kidd in Miracle World (UEB) (V1.1) [!].zip", "Alex Kidd in Miracle World (U) (V1.0).zip",
    "Alex Kidd in Miracle World (B) (V1.1) [p1][b1].zip", "Sonic The Hedgehog (UEB) [!].zip"};
const std::vector<std::string> kGameGear = {"Columns (UEB) [!].zip", "Columns (J) (V1.1).zip",
                                            "Sonic The Hedgehog (JU) (V1.0) [!].zip",
                                            "Sonic The Hedgehog (JE) (V1.1) [!].zip"};
constexpr const char* kMasterSystemFolder = "Sega - Master System";
constexpr const char* kGameGearFolder = "Sega - Game Gear";

// The last line of a text, without its line feed.
std::string LastLine(const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    return lines.empty() ? std::string() : lines.back();
}

// Archives of an extension the preset does not take and a folder of games,
// without --recursive: the log, results.txt, the JSON report and the closing
// line all say what was passed over, in the same words; --quiet keeps the
// closing line back, not the files.
TEST_F(CliTest, ArchivesAndAFolderNotEnteredAreSaidToBePassedOver) {
    for (const char* name : {"Game (U) [!].7z", "Other (J).7z"}) WriteFile(source / name, name);
    fs::create_directories(source / kMasterSystemFolder);
    for (const std::string& name : kMasterSystem) {
        WriteFile(source / kMasterSystemFolder / name, DistinctContents(name));
    }
    sourceBefore = TakeSnapshot(source);
    const fs::path json = scratch / "run.json";
    std::vector<std::string> args = SortArgs();
    args.insert(args.end(), {"--preset", "classic", "--dry-run", "--json", json.string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string line =
        "Passed over: 3 files whose extension is not enabled (2 .7z, 1 .txt), 1 folder not "
        "entered (--recursive enters it)";
    EXPECT_EQ(LastLine(result.err), line) << result.err;
    EXPECT_EQ(LastLine(ReadFile(data / "varevor.log")), line);
    const std::string results = ReadFile(data / "results.txt");
    EXPECT_EQ(results.substr(results.size() - line.size() - 3), "\n\n" + line + "\n");
    // The candidates are the source's own files only.
    EXPECT_EQ(SplitLines(results).size(), 2 + SampleRomNames().size() + 2);
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("passed_over"),
              nlohmann::json::parse(
                  R"({"other_files": 3, "extensions": [{"extension": "7z", "files": 2},
                                                       {"extension": "txt", "files": 1}],
                      "directories_not_entered": 1, "unreadable_directories": 0,
                      "referenced_files": 0, "archive_members_not_taken": 0,
                      "other_containers": 0})"));
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);

    args.push_back("--quiet");
    const CliResult quiet = Run(args);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(LastLine(ReadFile(data / "varevor.log")), line);
}

// A run that finds nothing at all to sort says what it passed over and how
// to find it, before it ends as it always did; with --recursive the same
// collection is sorted. The classic preset takes ".zip" files only.
TEST_F(CliTest, NothingFoundSuggestsRecursiveAndTheExtensionTable) {
    fs::remove_all(source);
    fs::create_directories(source / kGameGearFolder);
    WriteFile(source / "Columns (UEB) [!].7z", "archive");
    for (const std::string& name : kGameGear)
        WriteFile(source / kGameGearFolder / name, DistinctContents(name));
    sourceBefore = TakeSnapshot(source);
    std::vector<std::string> args = SortArgs();
    args.insert(args.end(),
                {"--preset", "classic", "--dry-run", "--csv", (scratch / "run.csv").string()});

    const CliResult flat = Run(args);

    EXPECT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_TRUE(
        Contains(flat.err, "Warning: Found no file to sort in " + source.string() +
                               ". Passed over: 1 file whose extension is not enabled (1 .7z), 1 "
                               "folder not entered (--recursive enters it)\n"
                               "Sort with --recursive to look into the folders; enable their "
                               "extensions in the extension table (the desktop program's Options, "
                               "or a --preset) to sort the files\n"))
        << flat.err;
    EXPECT_EQ(ReadFile(scratch / "run.csv"),
              "name,set,region,option,text,art,total,result,action,reason,art_slots,"
              "art_directories,directory,archive,member\r\n");

    args.push_back("--recursive");
    const CliResult recursive = Run(args);
    EXPECT_EQ(recursive.exitCode, 0) << recursive.err;
    EXPECT_FALSE(Contains(recursive.err, "Found no file")) << recursive.err;
    EXPECT_EQ(LastLine(recursive.err),
              "Passed over: 1 file whose extension is not enabled (1 .7z)");
    EXPECT_EQ(SplitLines(ReadFile(scratch / "run.csv")).size(), 1 + kGameGear.size());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// A collection tree of one folder per system: with --recursive (or the
// desktop program's "Include subfolders" in varevor.toml) every folder's
// games are chosen among themselves - the same game in two systems has a
// winner in each - and every output names a file by its path below the
// source. Nothing is passed over, so nothing is said of it. With
// --folders-are-games each folder is one game.
TEST_F(CliTest, RecursiveSortChoosesInEveryFolderOfATree) {
    fs::remove_all(source);
    for (const auto& [folderName, names] :
         {std::pair{kMasterSystemFolder, kMasterSystem}, std::pair{kGameGearFolder, kGameGear}}) {
        fs::create_directories(source / folderName);
        for (const std::string& name : names)
            WriteFile(source / folderName / name, DistinctContents(name));
    }
    sourceBefore = TakeSnapshot(source);
    const fs::path json = scratch / "run.json";
    const fs::path csv = scratch / "run.csv";
    std::vector<std::string> args = SortArgs();
    args.insert(args.end(), {"--preset", "goodtools", "--dry-run", "--json", json.string(), "--csv",
                             csv.string()});
    const std::string chosen =
        "WILL COPY |    30 ( 10/ 20/  0/  0)| Sega - Game Gear/Columns (UEB) [!].zip\n"
        "WILL COPY |    33 ( 13/ 20/  0/  0)| Sega - Game Gear/Sonic The Hedgehog (JU) (V1.0) "
        "[!].zip\n"
        "WILL COPY |    30 ( 10/ 20/  0/  0)| Sega - Master System/Alex Kidd in Miracle World "
        "(UEB) (V1.1) [!].zip\n"
        "WILL COPY |    30 ( 10/ 20/  0/  0)| Sega - Master System/Sonic The Hedgehog (UEB) "
        "[!].zip\n";
    const auto chosenLines = [](const std::string& results) {
        std::string lines;
        for (const std::string& line : SplitLines(results)) {
            if (line.rfind("WILL COPY", 0) == 0) lines += line + "\n";
        }
        return lines;
    };

    args.push_back("--recursive");
    const CliResult result = Run(args);
    args.pop_back();

    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string results = ReadFile(data / "results.txt");
    EXPECT_EQ(chosenLines(results), chosen);
    EXPECT_EQ(SplitLines(results).size(), 2 + kMasterSystem.size() + kGameGear.size());
    for (const std::string& file : {results, ReadFile(data / "varevor.log"), result.err}) {
        EXPECT_FALSE(Contains(file, "Passed over")) << file;
    }
    EXPECT_TRUE(Contains(ReadFile(data / "varevor.log"),
                         " File: Sega - Game Gear/Columns (J) (V1.1).zip\n"));
    std::set<std::pair<std::string, std::string>> jsonFiles;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    for (const nlohmann::json& candidate : report.at("candidates")) {
        jsonFiles.emplace(candidate.at("directory").get<std::string>(),
                          candidate.at("name").get<std::string>());
    }
    std::set<std::pair<std::string, std::string>> created;
    for (const std::string& name : kMasterSystem) created.insert({kMasterSystemFolder, name});
    for (const std::string& name : kGameGear) created.insert({kGameGearFolder, name});
    EXPECT_EQ(jsonFiles, created);
    std::set<std::pair<std::string, std::string>> csvFiles;
    const std::vector<std::string> csvLines = SplitLines(ReadFile(csv));
    for (std::size_t k = 1; k < csvLines.size(); ++k) {
        // No name here holds a comma or a quote: the folder is the last
        // field but the archive and member, empty for files.
        const std::string line = csvLines[k].substr(0, csvLines[k].size() - 1);
        ASSERT_EQ(line.substr(line.size() - 2), ",,") << line;
        const std::string folderField = line.substr(0, line.size() - 2);
        const std::size_t comma = folderField.rfind(',');
        csvFiles.insert({folderField.substr(comma + 1), line.substr(0, line.find(','))});
    }
    EXPECT_EQ(csvFiles, created);

    // The desktop program's choice is the default; --no-recursive overrides it.
    WriteFile(data / "varevor.toml", "[scan]\nrecursive = true\n");
    const CliResult stored = Run(args);
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(chosenLines(ReadFile(data / "results.txt")), chosen);
    args.push_back("--no-recursive");
    const CliResult flat = Run(args);
    EXPECT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_EQ(chosenLines(ReadFile(data / "results.txt")), "");
    EXPECT_EQ(LastLine(flat.err), "Passed over: 2 folders not entered (--recursive enters them)");
    // With --folders-are-games each system folder is one game of its own.
    args.push_back("--folders-are-games");
    const CliResult games = Run(args);
    EXPECT_EQ(games.exitCode, 0) << games.err;
    const std::vector<std::string> gameLines = SplitLines(ReadFile(data / "results.txt"));
    ASSERT_EQ(gameLines.size(), 4u);
    EXPECT_EQ(gameLines[2].substr(gameLines[2].find("| ", 11)), "| Sega - Game Gear");
    EXPECT_EQ(gameLines[3].substr(gameLines[3].find("| ", 11)), "| Sega - Master System");
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);

    const CliResult show = Run({"settings", "show"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_TRUE(Contains(show.out, "\nInclude subfolders:    on\n")) << show.out;
    EXPECT_TRUE(
        Contains(show.out, "\nGame folders:          folders holding a file of their own name\n"))
        << show.out;
}

// A folder the walk cannot read is said like an unreadable source, and the
// run, which could not look at everything, exits 1; the rest of the tree is
// sorted. A path longer than the system takes cannot be opened, whoever runs
// the program.
TEST_F(CliTest, FolderBelowTheSourceThatCannotBeReadExitsOne) {
    StoreSampleSettings();
    // Folders one inside the other until a path passes PATH_MAX, made by
    // relative names: the last one cannot be opened by its path.
    const std::string level(200, 'd');
    std::vector<int> chain{::open(source.c_str(), O_RDONLY | O_DIRECTORY)};
    // Removed by the same relative names: no path of the tree's depth is
    // ever used.
    struct RemoveChain {
        std::vector<int>& chain;
        const std::string& level;
        ~RemoveChain() {
            for (std::size_t k = chain.size() - 1; k > 0; --k) {
                ::close(chain[k]);
                ::unlinkat(chain[k - 1], level.c_str(), AT_REMOVEDIR);
            }
            ::close(chain[0]);
        }
    } removeChain{chain, level};
    std::string deepest = source.string();
    while (deepest.size() < PATH_MAX) {
        ASSERT_EQ(::mkdirat(chain.back(), level.c_str(), 0755), 0);
        const int next = ::openat(chain.back(), level.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        chain.push_back(next);
        deepest += "/" + level;
    }
    std::vector<std::string> args = SortArgs();
    args.push_back("--recursive");

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(
        result.err, "Warning: Could not read the directory " + deepest + ": File name too long\n"))
        << result.err;
    EXPECT_EQ(LastLine(result.err),
              "Passed over: 1 file whose extension is not enabled (1 .txt), 1 folder that could "
              "not be read");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
}

// Text the user typed is shown with its control characters escaped, so that
// no escape sequence reaches the terminal through a message.
// A tree with more files than a run takes: its folders are kept whole in
// the order of their paths, the folder that crosses the limit keeps its
// first games whole, and the closing lines, the log, results.txt and the
// JSON report name what was left out.
TEST_F(CliTest, TreeBeyondTheFileLimitKeepsWholeFoldersAndNamesTheOthers) {
    const fs::path tree = folder.Make("tree");
    const std::pair<const char*, int> singles[] = {
        {"A", 20000}, {"B", 20000}, {"D", 300}, {"E", 50}};
    for (const auto& [name, files] : singles) {
        fs::create_directories(tree / name);
        for (int i = 0; i < files; ++i)
            std::ofstream(tree / name / ("Game " + std::to_string(100000 + i) + ".zip")).flush();
    }
    fs::create_directories(tree / "C");
    for (int i = 0; i < 5100; ++i) {
        const std::string game = "Game " + std::to_string(100000 + i);
        std::ofstream(tree / "C" / (game + " (U) [!].zip")).flush();
        std::ofstream(tree / "C" / (game + " (U) [b1].zip")).flush();
    }
    const fs::path json = scratch / "run.json";

    const CliResult result =
        Run({"sort", "--source", tree.string(), "--destination", destination.string(),
             "--recursive", "--dry-run", "--json", json.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err,
                         "Warning: 550 matching files were ignored: a run takes at most "
                         "50000 files\n"))
        << result.err;
    const std::string named =
        "Left out: 550 matching files of 450 games beyond the limit of 50000 files a run takes, "
        "neither scored nor copied: in \"C\" the 100 games from \"C/Game 105000 (U) [!].zip\" on "
        "(\"C/Game 105000 (U) [!].zip\", \"C/Game 105000 (U) [b1].zip\", \"C/Game 105001 (U) "
        "[!].zip\" and 197 more files); the folders \"D\" (300 files) and \"E\" (50 files)";
    EXPECT_EQ(LastLine(result.err), named);
    EXPECT_EQ(SplitLines(ReadFile(data / "varevor.log")).back(), named);
    EXPECT_EQ(SplitLines(ReadFile(data / "results.txt")).back(), named);

    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    std::map<std::string, int> kept;
    for (const nlohmann::json& candidate : report.at("candidates"))
        ++kept[candidate.at("directory")];
    EXPECT_EQ(kept, (std::map<std::string, int>{{"A", 20000}, {"B", 20000}, {"C", 10000}}));
    const nlohmann::json& leftOut = report.at("left_out");
    EXPECT_EQ(leftOut.at("files"), 550);
    EXPECT_EQ(leftOut.at("cut_folder").at("directory"), "C");
    EXPECT_EQ(leftOut.at("cut_folder").at("files"), 200);
    EXPECT_EQ(leftOut.at("folders"),
              nlohmann::json::parse(
                  R"([{"directory": "D", "files": 300}, {"directory": "E", "files": 50}])"));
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

// A first start (no varevor.dat) is normal: a note, and only where the
// stored settings would have been used. With a preset or in copy-all they
// are not, and nothing is said.
TEST_F(CliTest, FirstStartIsANoteWhereTheStoredSettingsCount) {
    const std::string note =
        "Note: Could not find varevor.dat (this is normal when running for the first time) - "
        "loading "
        "defaults";
    const struct {
        std::vector<std::string> args;
        bool noted;
    } cases[] = {
        {{"sort", "--source", source.string(), "--dry-run"}, true},
        {{"settings", "show"}, true},
        {{"sort", "--source", source.string(), "--dry-run", "--preset", "classic"}, false},
        {{"settings", "show", "--preset", "no-intro"}, false},
        {{"copy-all", "--source", source.string(), "--destination", destination.string()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = SplitLines(result.err);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), note), c.noted ? 1 : 0) << result.err;
        EXPECT_FALSE(Contains(result.err, "Error")) << result.err;
        if (!c.noted) {
            EXPECT_FALSE(Contains(result.err, "varevor.dat")) << result.err;
        }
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
    EXPECT_TRUE(Contains(top, "\"results.txt\" is written only with --report or --dry-run"))
        << top;

    ASSERT_EQ(Run(SortArgs()).exitCode, 0);
    EXPECT_EQ(EntryNames(data), std::set<std::string>{"varevor.log"});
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
    const std::size_t bytes = ReadFile(source / "Game (U) [!].zip").size() + ReadFile(source / "Other (J).zip").size();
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
        EXPECT_EQ(SummaryValue(result.err, "Destination"),
                  destination.string() + " (as copies)" + (dryRun ? ", dry run: nothing is copied" : ""));
        EXPECT_EQ(SummaryValue(result.err, "Report"), dryRun ? (data / "results.txt").string() : "");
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
        EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name << "\n" << verbose.err;
    }
    EXPECT_TRUE(Contains(verbose.err, "Copy Complete: 2 files copied")) << verbose.err;
}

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
    WriteFile(script, "#!/bin/sh\n[ -t 1 ] && echo terminal > '" + (scratch / "pager-out").string() +
                          "'\ncat > '" + (scratch / "paged").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    Launch launch;
    launch.terminalAnswer = "y";
    launch.stdoutOnTerminal = true;
    launch.environment = {std::string("PAGER=") + (std::string(c.pager) == "script" ? script.string() : c.pager)};
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");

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
    const std::string question = "Copy the 2 files marked WILL COPY (5.86 KiB) to " + destination.string() + "? [y/N] ";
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
                                           PagerCase{"PagerThatCannotStart", "/nonexistent/pager", false},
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
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");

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

INSTANTIATE_TEST_SUITE_P(Cli, CliAnswer,
                         ::testing::Values(AnswerCase{"Yes", "yes\n", 0}, AnswerCase{"CapitalY", "Y\n", 0},
                                           AnswerCase{"YesInCapitalsWithBlanks", " YES \n", 0},
                                           AnswerCase{"No", "n\n", 3}, AnswerCase{"OtherWord", "yep\n", 3},
                                           AnswerCase{"EmptyLine", "\n", 3},
                                           AnswerCase{"EndOfInput", "\x04", 3}),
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
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");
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
    ::testing::Values(FailingPagerCase{"ExitsAtOnceWithStatusOne", "false", "exited with status 1", false},
                      FailingPagerCase{"ReadsAllAndExitsNonZero", "cat >/dev/null; exit 3",
                                       "exited with status 3", false},
                      FailingPagerCase{"EndsWithoutReading", "true", "ended without reading its input",
                                       false},
                      FailingPagerCase{"KilledBySignal", "kill -9 $$", "was ended by signal 9 (Killed)",
                                       false},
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
    WriteFile(script, "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\ntrap '' INT TERM HUP\nsleep 0.2\n: > '" +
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
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");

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
        for (int wait = 0; wait < 1000 && !fs::exists(data / "results.txt") && !HasEnded(child); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        StopAndSignal(child, SIGTERM);
    };
    std::vector<std::string> args = SortArgs();
    args.insert(args.end(), {"--report", "--yes"});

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
                                           HungPagerCase{"TerminateWhenAllIsWritten", SIGTERM, false}),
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
    for (int game = 0; game < kFiles; ++game) WriteFile(source / ("Game " + std::to_string(game) + " (U).zip"), "rom");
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
        if (result.terminal[k] == '\r' && (k + 1 == result.terminal.size() || result.terminal[k + 1] != '\n')) {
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
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"help", "sort"}, {"help", "settings", "show"}, {"--help-all"}}) {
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
    for (const char* part : {"Usage: varevor-cli sort [OPTIONS] [SOURCE] [DESTINATION]", "--source DIR",
                             "--preset PRESET", "--json FILE", "--mode MODE", "-n,--dry-run", "-y,--yes",
                             "goodtools"}) {
        EXPECT_TRUE(Contains(sort.out, part)) << part << "\n" << sort.out;
    }
    EXPECT_FALSE(Contains(sort.out, "TEXT")) << sort.out;
    const CliResult all = RunCli(scratch, {"--help-all"}, Launch{});
    EXPECT_TRUE(Contains(all.out, "--preset PRESET         Print the settings of this preset")) << all.out;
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
        Invocation{"SortCopiesTheWinners", [](CliTest& t, Launch&) { return t.SortArgs(); }, 0,
                   Nothing,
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
                       // The report on the terminal, without a pager.
                       launch.stdoutOnTerminal = true;
                       launch.environment = {"PAGER=cat"};
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--report");
                       return args;
                   },
                   0, nullptr,
                   [](const CliTest& t) {
                       return "Copy Complete: 2 files copied have been copied to " + t.destination.string();
                   },
                   Winners},
        Invocation{"ReportAnsweredNo",
                   [](CliTest& t, Launch& launch) {
                       launch.terminalAnswer = "n";
                       // The report on the terminal, without a pager.
                       launch.stdoutOnTerminal = true;
                       launch.environment = {"PAGER=cat"};
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--report");
                       return args;
                   },
                   3, nullptr,
                   [](const CliTest&) {
                       return std::string("Copy Cancelled: File copy cancelled - no files copied");
                   },
                   NothingCopied},
        Invocation{"InterruptWhileCopyingLargeFiles",
                   [](CliTest& t, Launch& launch) { return SortLargeFiles(t, launch, SIGINT); },
                   130, Nothing, CancelLineFor, WholeFilesOnly},
        Invocation{"TerminateWhileCopyingLargeFiles",
                   [](CliTest& t, Launch& launch) { return SortLargeFiles(t, launch, SIGTERM); },
                   143, Nothing, CancelLineFor, WholeFilesOnly},
        Invocation{"HangUpWhileCopyingLargeFiles",
                   [](CliTest& t, Launch& launch) { return SortLargeFiles(t, launch, SIGHUP); },
                   129, Nothing, CancelLineFor, WholeFilesOnly},
        Invocation{"InterruptDuringCopyAll",
                   [](CliTest& t, Launch& launch) {
                       SortLargeFiles(t, launch, SIGINT);
                       return std::vector<std::string>{"copy-all", "--source", t.source.string(),
                                                       "--destination", t.destination.string()};
                   },
                   130, Nothing, CancelLineFor, WholeFilesOnly},
        Invocation{"UnwritableLogExitsOneAfterTheCopy",
                   [](CliTest& t, Launch&) {
                       fs::create_directories(t.data / "varevor.log");
                       return t.SortArgs();
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not write the log " +
                              (t.data / "varevor.log").string() +
                              ": Is a directory - the run goes on without it";
                   },
                   Winners},
        Invocation{"EmptyPresetIsRefused",
                   [](CliTest& t, Launch&) {
                       std::vector<std::string> args = t.SortArgs();
                       args.insert(args.end(), {"--preset", ""});
                       return args;
                   },
                   2, Nothing,
                   [](const CliTest&) {
                       return std::string(
                           "Error: --preset \"\" names no preset: give one of classic, goodtools, "
                           "no-intro");
                   },
                   NothingCopied},
        // --yes answers the question after the report: without --report it is
        // refused, also where the run itself could go ahead.
        Invocation{"YesWithoutTheReportIsRefused",
                   [](CliTest& t, Launch&) {
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--yes");
                       return args;
                   },
                   2, Nothing, [](const CliTest&) { return std::string("--yes requires --report"); },
                   NothingCopied, [](const CliTest& t) { EXPECT_TRUE(EntryNames(t.data).empty()); }},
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
        // Ctrl-C at the question is a cancel (130), not a "no" (3).
        Invocation{"InterruptAtTheQuestion",
                   [](CliTest& t, Launch& launch) {
                       launch.interruptAtQuestion = true;
                       // The report on the terminal, without a pager.
                       launch.stdoutOnTerminal = true;
                       launch.environment = {"PAGER=cat"};
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--report");
                       return args;
                   },
                   130, nullptr,
                   [](const CliTest&) {
                       return std::string("Copy Cancelled: File copy cancelled - no files copied");
                   },
                   NothingCopied},
        // A reader that went away ("| head", a pager quit) is a failed write:
        // said on stderr, exit 1, and with --yes nothing is copied after a
        // report nobody saw.
        Invocation{"ReportWithYesIntoAClosedPipe",
                   [](CliTest& t, Launch& launch) {
                       launch.stdoutClosedPipe = true;
                       std::vector<std::string> args = t.SortArgs();
                       args.push_back("--report");
                       args.push_back("--yes");
                       return args;
                   },
                   1, nullptr,
                   [](const CliTest&) {
                       return std::string("Error: could not write to standard output: Broken pipe");
                   },
                   NothingCopied},
        Invocation{"SettingsShowIntoAClosedPipe",
                   [](CliTest&, Launch& launch) {
                       launch.stdoutClosedPipe = true;
                       return std::vector<std::string>{"settings", "show"};
                   },
                   1, nullptr,
                   [](const CliTest&) {
                       return std::string("Error: could not write to standard output: Broken pipe");
                   },
                   NothingCopied},
        // The destination is looked at before anything is scored: one line,
        // no log, no report, also on a dry run.
        Invocation{"MissingDestinationIsFoundBeforeScoring",
                   [](CliTest& t, Launch&) {
                       return std::vector<std::string>{"sort", t.source.string(),
                                                       (t.folder.path() / "missing").string()};
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not use the destination directory " +
                              (t.folder.path() / "missing").string() +
                              ": No such file or directory - nothing was scored or copied";
                   },
                   NothingCopied, [](const CliTest& t) { EXPECT_TRUE(EntryNames(t.data).empty()); }},
        Invocation{"MissingDestinationOnADryRun",
                   [](CliTest& t, Launch&) {
                       return std::vector<std::string>{"sort", "-n", t.source.string(),
                                                       (t.folder.path() / "missing").string()};
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not use the destination directory " +
                              (t.folder.path() / "missing").string() +
                              ": No such file or directory - nothing was scored or copied";
                   },
                   NothingCopied, [](const CliTest& t) { EXPECT_TRUE(EntryNames(t.data).empty()); }},
        Invocation{"DestinationThatIsAFile",
                   [](CliTest& t, Launch&) {
                       WriteFile(t.folder.path() / "file", "a file");
                       return std::vector<std::string>{"sort", t.source.string(),
                                                       (t.folder.path() / "file").string()};
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not use the destination directory " +
                              (t.folder.path() / "file").string() +
                              ": Not a directory - nothing was scored or copied";
                   },
                   NothingCopied},
        Invocation{"ReadOnlyDestination",
                   [](CliTest& t, Launch&) {
                       const fs::path locked = t.folder.Make("locked");
                       fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
                       return std::vector<std::string>{"sort", t.source.string(), locked.string()};
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not use the destination directory " +
                              (t.folder.path() / "locked").string() +
                              ": Permission denied - nothing was scored or copied";
                   },
                   NothingCopied,
                   [](const CliTest& t) {
                       EXPECT_TRUE(EntryNames(t.folder.path() / "locked").empty());
                       fs::permissions(t.folder.path() / "locked", fs::perms::owner_all);
                   },
                   true},
        Invocation{"CopyAllToAMissingDestination",
                   [](CliTest& t, Launch&) {
                       return std::vector<std::string>{"copy-all", t.source.string(),
                                                       (t.folder.path() / "missing").string()};
                   },
                   1, Nothing,
                   [](const CliTest& t) {
                       return "Error: Could not use the destination directory " +
                              (t.folder.path() / "missing").string() +
                              ": No such file or directory - no files copied";
                   },
                   NothingCopied},
        // Short options and the directories as words, as cp and rsync take them.
        Invocation{"ShortDryRunWithDirectoriesAsWords",
                   [](CliTest& t, Launch&) {
                       return std::vector<std::string>{"sort", "-n", t.source.string(), t.destination.string()};
                   },
                   0, Nothing,
                   [](const CliTest&) {
                       return std::string("Dry Run: Dry run - 2 files would be copied; nothing was copied");
                   },
                   NothingCopied},
        Invocation{"ShortYesWithTheReport",
                   [](CliTest& t, Launch&) {
                       return std::vector<std::string>{"sort", "--report", "-y", t.source.string(),
                                                       t.destination.string()};
                   },
                   0, [](const CliTest& t) { return ReadFile(t.data / "results.txt"); },
                   [](const CliTest& t) {
                       return "Copy Complete: 2 files copied have been copied to " + t.destination.string();
                   },
                   Winners},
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

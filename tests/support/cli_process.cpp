// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/cli_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "tests/support/fixture_files.h"

namespace varevor_test {

void StopAndSignal(pid_t child, int signal) {
    ::kill(child, SIGSTOP);
    ::kill(child, signal);
    ::kill(child, SIGCONT);
}

bool HasEnded(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

namespace {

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
                if (interruptAtQuestion && !interrupted &&
                    std::chrono::steady_clock::now() > giveUp) {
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

}  // namespace

CliResult RunCli(const fs::path& scratch, const std::vector<std::string>& args,
                 const Launch& launch) {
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
            if (::write(ends[1], launch.stdinText.data(), launch.stdinText.size()) < 0)
                ::_exit(126);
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
        if (!launch.workingDirectory.empty() && ::chdir(launch.workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        if (!launch.removedWorkingDirectory.empty() &&
            (::chdir(launch.removedWorkingDirectory.c_str()) != 0 ||
             ::rmdir(launch.removedWorkingDirectory.c_str()) != 0)) {
            ::_exit(126);
        }
        if (launch.fileSizeCap != 0) {
            const rlimit cap{launch.fileSizeCap, launch.fileSizeCap};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(126);
        }
        for (const std::string& variable : launch.environment)
            ::putenv(const_cast<char*>(variable.c_str()));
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
            if (::write(terminal, typed.data(), typed.size()) !=
                static_cast<ssize_t>(typed.size())) {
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

}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// varevor-cli run as a child process for the command-line suites: its
// arguments, how its standard streams, terminal, limits and signals are set
// up, and what it printed and how it ended.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/run_lock.h"

#ifndef VAREVOR_CLI_PATH
#error "VAREVOR_CLI_PATH must name the varevor-cli executable"
#endif

namespace varevor_test {

namespace fs = std::filesystem;

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string terminal;   // what the run wrote to its pseudo-terminal, echo included
    bool timedOut = false;  // the run did not end in the launch's time and was killed
};

// How a run is started besides its arguments.
struct Launch {
    rlim_t fileSizeCap = 0;      // nonzero: writes beyond this size fail, as on a full disk
    bool stdoutFull = false;     // stdout on /dev/full: every write to it fails
    std::string terminalAnswer;  // nonempty: stdin is a pseudo-terminal that has this typed
    bool onTerminal = false;     // stdin is a pseudo-terminal, nothing typed ahead
    // Nonempty: stdin is a pseudo-terminal with these keys typed ahead as
    // they are ("\n" an empty line, "\x04" Ctrl-D at the start of a line).
    std::string terminalKeys;
    bool stdoutOnTerminal = false;     // stdout is that terminal too
    bool stderrOnTerminal = false;     // stderr is that terminal too
    bool interruptAtQuestion = false;  // SIGINT once "[y/N]" shows on the terminal
    bool stdoutClosedPipe = false;     // stdout is a pipe nobody reads any more ("| head")
    bool stdoutStuckPipe = false;      // stdout is a pipe whose reader never reads
    std::string stdinText;             // else, nonempty: stdin is a pipe that holds this
    int signal = 0;                    // sent once the first file is complete in `watched`
    fs::path watched;
    // Nonempty: the signal waits instead for an entry whose name starts with
    // this (a report's temporary file, while the report is being written).
    std::string watchedPrefix;
    // Nonempty: the child starts in this directory and removes it first, so
    // that it runs with a working directory that no longer exists.
    fs::path removedWorkingDirectory;
    fs::path workingDirectory;  // nonempty: the child starts in this directory
    std::string program = VAREVOR_CLI_PATH;
    std::vector<std::string> environment;                // "NAME=value" set in the child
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

// Stops the child, sends it `signal` and lets it go on, so that the signal
// arrives while it is stopped and not before.
void StopAndSignal(pid_t child, int signal);

// Whether the child has ended (it is not reaped).
bool HasEnded(pid_t child);

// Runs the command line with stdin on /dev/null (never a terminal, unless
// the launch asks for a pseudo-terminal) and stdout and stderr captured
// into files of `scratch` (or on that terminal). The run gets a session of
// its own, so the terminal it has, if any, is the launch's.
CliResult RunCli(const fs::path& scratch, const std::vector<std::string>& args,
                 const Launch& launch);

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace varevor_test

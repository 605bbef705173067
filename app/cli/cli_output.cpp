// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/cli_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/cli/cli_options.h"
#include "app/ui/terminal_colour.h"
#include "run/escape_text.h"

namespace varevor {
namespace {

// The program prints its messages from one thread, and the choice is made
// once, before the first message it colours.
bool messageColour = false;

}  // namespace

void SetMessageColour(bool on) { messageColour = on; }

// The title is escaped before it is coloured, since escaping afterwards would also hit the colour
// sequences. The separator is always added, so line.back() has a character to look at even when
// title and text are empty.
void PrintMessage(std::string_view title, std::string_view text) {
    const std::string shownTitle = EscapeForTerminal(title, false);
    std::string line = messageColour ? ColouredTitle(shownTitle) : shownTitle;
    line += ": ";
    line += EscapeForTerminal(text, true);
    if (line.back() != '\n') line += '\n';
    std::cerr << line;
}

void PrintError(std::string_view text) { PrintMessage("Error", EscapeForTerminal(text, false)); }

std::string WriteToStandardOutput(const ReportProducer& produce) {
    // The report goes straight to the descriptor, past both buffers. Text still waiting in them
    // would otherwise come out after the report.
    std::cout.flush();
    if (std::fflush(stdout) != 0) return std::strerror(errno);
    int failure = 0;
    produce([&failure](std::string_view text) {
        std::size_t done = 0;
        // A write may take only part of the text, so the loop goes on from `done`. After a
        // failure, later pieces are dropped while the producer runs to its end.
        while (done < text.size() && failure == 0) {
            const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;  // a signal: the report is still written whole
            if (n < 0) failure = errno;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    });
    return failure == 0 ? std::string() : std::strerror(failure);
}

int CheckStandardOutput(int code) {
    // Cleared so that a stream that failed earlier is not reported with an unrelated reason.
    errno = 0;
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
    if (!failed) return code;
    const int error = errno;
    PrintMessage("Error",
                 std::string("could not write to standard output") +
                     (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    // An earlier failure keeps its code: 0 becomes 1, but 3 stays 3.
    return code == kExitSuccess ? kExitFailed : code;
}

}  // namespace varevor

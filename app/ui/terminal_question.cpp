// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/terminal_question.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "app/ui/pager.h"
#include "base/file_descriptor.h"
#include "base/write_all.h"

namespace varevor {
namespace {

// The controlling terminal, closed again when done.
FileDescriptor OpenTerminal() {
    return FileDescriptor(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
}

bool IsYes(std::string answer) {
    const auto first = answer.find_first_not_of(" \t\r");
    if (first == std::string::npos) return false;
    answer.erase(0, first);
    answer.erase(answer.find_last_not_of(" \t\r") + 1);
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes";
}

}  // namespace

bool HaveTerminal() { return OpenTerminal().Valid(); }

TerminalAnswer AskOnTerminal(std::string_view question, const std::function<bool()>& interrupted) {
    const FileDescriptor terminal = OpenTerminal();
    if (!terminal.Valid()) return TerminalAnswer::NoTerminal;
    if (WriteAll(terminal.Get(), question) != 0) {
        return errno == EINTR ? TerminalAnswer::Interrupted : TerminalAnswer::NoTerminal;
    }
    std::string answer;
    for (;;) {
        // Asked before every wait: a signal that came just before the wait
        // began is seen here, one during it ends the wait with EINTR or at
        // the next tenth of a second.
        if (interrupted()) {
            WriteAll(terminal.Get(), "\n");
            return TerminalAnswer::Interrupted;
        }
        pollfd ready{terminal.Get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, 100);
        if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
        char c = 0;
        const ssize_t n = polled < 0 ? -1 : ::read(terminal.Get(), &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of input (Ctrl-D) answers no; the cursor moves on.
            WriteAll(terminal.Get(), "\n");
            return TerminalAnswer::No;
        }
        if (c == '\n') break;
        answer += c;
    }
    return IsYes(answer) ? TerminalAnswer::Yes : TerminalAnswer::No;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/terminal_question.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "app/ui/pager.h"

namespace varevor {
namespace {

// The controlling terminal, closed again when done.
class Terminal {
public:
    Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~Terminal() {
        if (fd_ >= 0) ::close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool IsYes(std::string answer) {
    const auto first = answer.find_first_not_of(" \t\r");
    if (first == std::string::npos) return false;
    answer.erase(0, first);
    answer.erase(answer.find_last_not_of(" \t\r") + 1);
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes";
}

}  // namespace

bool HaveTerminal() { return Terminal().fd() >= 0; }

TerminalAnswer AskOnTerminal(std::string_view question) {
    const Terminal terminal;
    if (terminal.fd() < 0) return TerminalAnswer::NoTerminal;
    if (!WriteAll(terminal.fd(), question)) {
        return errno == EINTR ? TerminalAnswer::Interrupted : TerminalAnswer::NoTerminal;
    }
    std::string answer;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(terminal.fd(), &c, 1);
        if (n < 0 && errno == EINTR) {
            WriteAll(terminal.fd(), "\n");
            return TerminalAnswer::Interrupted;
        }
        if (n <= 0) {
            // End of input (Ctrl-D) answers no; the cursor moves on.
            WriteAll(terminal.fd(), "\n");
            return TerminalAnswer::No;
        }
        if (c == '\n') break;
        answer += c;
    }
    return IsYes(answer) ? TerminalAnswer::Yes : TerminalAnswer::No;
}

}  // namespace varevor

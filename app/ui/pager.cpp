// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/pager.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace varevor {

std::string PagerCommand() {
    const char* pager = std::getenv("PAGER");
    if (pager == nullptr) return "less -FRX";
    std::string command = pager;
    const auto first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    command.erase(0, first);
    command.erase(command.find_last_not_of(" \t") + 1);
    return command == "cat" ? "" : command;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

PagerResult ShowInPager(const std::string& command, std::string_view text) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return PagerResult::NotStarted;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return PagerResult::NotStarted;
    }
    if (child == 0) {
        // Ignored signals stay ignored across exec: give the pager the
        // defaults this process set aside.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        if (::dup2(pipeEnds[0], STDIN_FILENO) < 0) ::_exit(127);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[0]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous {};
    ::sigaction(SIGINT, &ignore, &previous);

    // A pager that quits before the end closes the pipe: EPIPE ends the
    // writing, and that is all.
    WriteAll(pipeEnds[1], text);
    ::close(pipeEnds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGINT, &previous, nullptr);
    // 127: the shell found no such command.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return PagerResult::NotStarted;
    return PagerResult::Shown;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long output on a terminal goes through a pager, as git does: $PAGER when
// it is set (empty or "cat" for none), else "less -FRX", which prints a
// text that fits on one screen as it is and leaves it on the screen.

#include <string>
#include <string_view>

namespace varevor {

// The pager command to run for output on a terminal, "" for none.
std::string PagerCommand();

enum class PagerResult {
    Shown,       // the pager ran (and may have been left before the end)
    NotStarted,  // it could not be started: the text is still to be shown
};

// Runs `command` through /bin/sh with `text` on its input and this
// process's stdout and stderr as its own, and waits for it. Ctrl-C belongs
// to the pager meanwhile (less uses it to stop a search); quitting the
// pager early is no error.
PagerResult ShowInPager(const std::string& command, std::string_view text);

// Writes all of `text` to a file descriptor; false with errno set when a
// write fails (a closed pipe gives EPIPE, as SIGPIPE is ignored).
bool WriteAll(int fd, std::string_view text);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long output on a terminal goes through a pager, as git does: $PAGER when
// it is set (empty, blank or "cat" for none), else "less -FRX", which
// prints a text that fits on one screen as it is and leaves it on the
// screen.

#include <string>
#include <string_view>

namespace varevor {

// The pager command to run for output on a terminal, "" for none.
std::string PagerCommand();

enum class PagerResult {
    Shown,       // the pager read the text and exited with status 0 (it may have been left early)
    NotStarted,  // the shell found no such command: the text is still to be shown
    Failed,      // it exited non-zero, was ended by a signal, or ended without reading
    Cancelled,   // the run was cancelled meanwhile: the writing stopped, the pager was ended
};

struct PagerOutcome {
    PagerResult result = PagerResult::Shown;
    std::string failure;  // with Failed: "exited with status 1", ...
};

// Runs `command` through /bin/sh with `text` on its input and this
// process's stdout and stderr as its own, and waits for it. Quitting the
// pager early is no error. `cancelFd` (or -1) becomes readable once the run
// is cancelled: then the writing stops at once, even when the pager reads
// nothing, the pager's input is closed, the pager and the processes it
// started are asked to end (SIGTERM, and SIGKILL when they are still there
// a second later), and they are reaped before this returns.
PagerOutcome ShowInPager(const std::string& command, std::string_view text, int cancelFd);

enum class WriteResult { Written, Failed, Cancelled };

// WriteAll (base/write_all.h) for a descriptor whose reader may stop reading (a pipe): waits
// for room and writes a pipe's atomic amount at a time, so that no write
// blocks, and stops as soon as `cancelFd` is readable. Failed leaves errno
// set.
WriteResult WriteAllUnlessCancelled(int fd, std::string_view text, int cancelFd);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A yes/no question asked on the controlling terminal itself (/dev/tty),
// as ssh and sudo ask for passwords: stdin may be a pipe, stdout a pager or
// a file, stderr a log, and the question still reaches the person at the
// keyboard and never lands in a file.

#include <functional>
#include <string_view>

namespace varevor {

enum class TerminalAnswer {
    Yes,
    No,           // "n", anything else, an empty line or end of input
    NoTerminal,   // the process has no terminal to ask on
    Interrupted,  // a signal (Ctrl-C) ended the wait
};

// Whether this process has a controlling terminal to ask on.
bool HaveTerminal();

// Writes `question` to the terminal and reads one line from it; "y" and
// "yes" in any case are yes. The wait ends as Interrupted as soon as
// `interrupted` says so: it is asked before every wait for a key, so a
// signal that arrives just before the wait begins is not lost.
TerminalAnswer AskOnTerminal(std::string_view question, const std::function<bool()>& interrupted);

}  // namespace varevor

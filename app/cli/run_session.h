// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a sort and a copy-all share once resolved: the data directory's
// lock, the console and the run context, and the exit code of the outcome.

#include <functional>

#include "app/cli/resolve.h"
#include "app/ui/console_ui.h"
#include "run/run_context.h"

namespace varevor {

using RunBody = std::function<int(RunContext& context, ConsoleUi& ui)>;

// Runs `body` with the data directory locked, over a console and a run
// context set up from `run`; its exit code, or the lock's refusal.
int RunLocked(const ResolvedRun& run, const RunBody& body);

// The exit code of a run that got as far as its outcome.
int ExitCodeOf(const RunOutcome& outcome, const ConsoleUi& ui, int signal);

// A signal that came once the run could no longer stop (its last file done,
// its reports being written) did not stop it; say so beside the exit code.
void TellLateSignal(const RunOutcome& outcome, int cancelSignal);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/run_session.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "app/cli/cli_output.h"
#include "run/run_lock.h"

namespace varevor {

int RunLocked(const ResolvedRun& run, const RunBody& body) {
    // One run at a time per data directory: a second one would mix its
    // varevor.log and results.txt with this one's.
    std::string lockError;
    const std::optional<DataDirectoryLock> lock =
        DataDirectoryLock::TryAcquire(run.dataDirectory, lockError);
    if (!lock) {
        PrintError(lockError);
        return kExitFailed;
    }
    ConsoleUi ui(run.console);
    ui.InstallInterruptHandler();
    RunRequest request;
    request.source = run.console.source;
    request.destination = run.console.destination;
    request.dataDirectory = run.dataDirectory;
    request.settings = run.selection;
    request.transfer = run.transfer;
    request.identity = run.identity;
    request.scan = run.scan;
    request.fileLimit = run.fileLimit;
    request.groups = run.groups;
    request.lookFurther = {"--recursive",
                           "the extension table (a --preset, or \"varevor-cli settings import\")"};
    RunContext context{ui, std::move(request)};
    return body(context, ui);
}

int ExitCodeOf(const RunOutcome& outcome, const ConsoleUi& ui, int signal) {
    // A signal ends the program as the signal would have: 128 + its number,
    // also when it came after the last point where the run could stop.
    if (signal != 0) return 128 + signal;
    if (outcome.cancelled) {
        // A "no" to the question has a code of its own, so that a script can
        // tell it from Ctrl-C.
        if (ui.ReportOutputFailed()) return kExitFailed;
        if (ui.QuestionUnasked()) return kExitBadUsage;
        return ui.Declined() ? kExitDeclined : kExitCancelled;
    }
    // A report that stdout did not take is a failure, also on a dry run.
    if (ui.ReportOutputFailed()) return kExitFailed;
    // A folder below the source that could not be read is a part of the
    // collection the run could not look at: not a success either.
    if (outcome.sourceFailed || outcome.reportFailed || outcome.logFailed ||
        outcome.unreadableDirectories > 0 || !outcome.copy.failures.empty()) {
        return kExitFailed;
    }
    return kExitSuccess;
}

void TellLateSignal(const RunOutcome& outcome, int cancelSignal) {
    if (cancelSignal == 0 || outcome.cancelled) return;
    PrintMessage("Interrupted", std::string(strsignal(cancelSignal)) +
                                    " arrived when the run could no longer stop: it ran to its "
                                    "end as reported above");
}

}  // namespace varevor

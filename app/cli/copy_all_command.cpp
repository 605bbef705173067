// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli copy-all: copies every file of the source, unscored, after a
// summary and the question the desktop program's Copy All asks.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/run_session.h"
#include "app/ui/run_summary_text.h"
#include "app/ui/terminal_question.h"
#include "run/copy/copy_all.h"
#include "run/copy/copy_messages.h"
#include "run/copy/identical_count.h"

namespace varevor {
namespace {

// The files copy-all would copy, their sizes and those already identical
// in the destination; false when the source cannot be listed.
bool PlanCopyAll(const RunContext& context, CopyAllPlan& plan) {
    std::vector<std::string> files;
    if (!ListCopyAllFiles(context.source, files)) return false;
    plan.files = static_cast<int>(files.size());
    plan.source = context.source;
    plan.destination = context.destination;
    for (const std::string& name : files) {
        struct stat info {};
        if (::stat((context.source + "/" + name).c_str(), &info) == 0) {
            plan.bytes += static_cast<std::uint64_t>(info.st_size);
        } else {
            ++plan.sizesUnknown;
        }
    }
    const IdenticalCount identical =
        CountAlreadyIdentical(context.source, context.destination, files, context.transfer);
    plan.identical = identical.files;
    plan.identicalBytes = identical.bytes;
    return true;
}

// The answer to the question before the copy, as an exit code; success
// when the copy may go ahead.
int Ask(const CopyAllPlan& plan, const RunContext& context, ConsoleUi& ui) {
    const TerminalAnswer answer = AskOnTerminal(CopyAllQuestion(plan, context.transfer.mode),
                                                [&ui] { return ui.StopRequested(); });
    if (answer == TerminalAnswer::Yes) return kExitSuccess;
    if (answer == TerminalAnswer::NoTerminal) {
        ui.ShowMessage("Error",
                       "there is no terminal to ask whether to copy: --yes answers the question "
                       "on the command line");
        return kExitBadUsage;
    }
    // A "no" and Ctrl-C at the question both leave every file where it is.
    const CopyMessage message = DescribeDeclinedCopy(context.transfer.mode);
    ui.ShowMessage(message.title, message.text);
    return answer == TerminalAnswer::No ? kExitDeclined : 128 + ui.ReceivedSignal();
}

int CopyAll(const ResolvedCopyAll& copyAll, RunContext& context, ConsoleUi& ui) {
    CopyAllPlan plan;
    // A source that cannot be listed is the copy's own error, said by it.
    if (PlanCopyAll(context, plan)) {
        if (!copyAll.run.console.quiet) {
            const ConsoleOptions& console = copyAll.run.console;
            std::fputs(CopyAllSummaryText(plan, {console.dryRun, console.mode, {}}).c_str(),
                       stderr);
        }
        if (copyAll.dryRun) return CheckStandardOutput(kExitSuccess);
        if (!copyAll.yes) {
            const int answer = Ask(plan, context, ui);
            if (answer != kExitSuccess) return answer;
        }
    } else if (copyAll.dryRun) {
        ui.ShowMessage("ERROR", "Could not find valid file.");
        return kExitFailed;
    }
    const int copyAllResult = PerformNewCopy(context);
    const int signal = ui.ReceivedSignal();
    TellLateSignal(context.outcome, signal);
    if (copyAllResult != 0 && signal == 0) return static_cast<int>(kExitFailed);
    return CheckStandardOutput(ExitCodeOf(context.outcome, ui, signal));
}

}  // namespace

int RunCopyAll(const ResolvedCopyAll& copyAll) {
    return RunLocked(copyAll.run, [&copyAll](RunContext& context, ConsoleUi& ui) {
        return CopyAll(copyAll, context, ui);
    });
}

}  // namespace varevor

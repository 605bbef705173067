// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli copy-all: copies every file of the source, unscored.

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/run_session.h"
#include "run/copy/copy_all.h"

namespace varevor {

int RunCopyAll(const ResolvedCopyAll& copyAll) {
    return RunLocked(copyAll.run, [](RunContext& context, ConsoleUi& ui) {
        const int copyAllResult = PerformNewCopy(context);
        const int signal = ui.ReceivedSignal();
        TellLateSignal(context.outcome, signal);
        if (copyAllResult != 0 && signal == 0) return static_cast<int>(kExitFailed);
        return CheckStandardOutput(ExitCodeOf(context.outcome, ui, signal));
    });
}

}  // namespace varevor

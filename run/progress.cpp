// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/progress.h"

#include <cmath>

#include "engine/candidates.h"
#include "run/text_format.h"

namespace varevor {

int UpdateStatus(RunContext& context, std::string_view text) {
    if (context.cancel.Cancelled()) return 0;
    context.ui.SetStatusText(text);
    context.ui.ProcessEvents();
    return 0;
}

int CancelCopyCallback(RunContext& context) {
    context.cancel.Cancel();
    context.ui.DiscardProgressPanel();
    return 0;
}

int ProgressStepsFor(int i, int count) {
    const double after = std::floor(static_cast<double>(PROGRESS_STEPS) * (i + 1) / count);
    const double before = std::floor(static_cast<double>(PROGRESS_STEPS) * i / count);
    return static_cast<int>(after - before);
}

bool PlotItemSteps(UiServices& ui, int i, int count) {
    const int steps = ProgressStepsFor(i, count);
    for (int s = 0; s < steps; ++s) {
        if (!ui.PlotProgressStep()) return false;
    }
    return true;
}

bool ShowItemPercent(UiServices& ui, int i, int count) {
    ui.SetItemCount(i + 1, count);
    return ui.SetPercentText(PercentCompleteText(i, count));
}

}  // namespace varevor

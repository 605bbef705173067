// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress panel's status line, its cancel button, and the share of the
// 1000 chart steps and the percent text that each file of a pass earns.

#include <string_view>

#include "run/run_context.h"

namespace varevor {

// Shows a status line and lets pending events run once, unless the run has
// been cancelled, in which case the panel is gone and nothing happens.
int UpdateStatus(RunContext& context, std::string_view text);

// The progress panel's cancel button: flags the cancel and discards the
// panel. Everything else notices the flag (or a failing panel update).
int CancelCopyCallback(RunContext& context);

constexpr int PROGRESS_STEPS = 1000;

// Chart steps due for item i of count, so that after item i the chart has
// received floor(1000 * (i + 1) / count) steps.
int ProgressStepsFor(int i, int count);

// Plots item i's steps one at a time; false when an update fails.
bool PlotItemSteps(UiServices& ui, int i, int count);

// Shows "%0.1f%% Complete" for item i of count; false when the update fails.
bool ShowItemPercent(UiServices& ui, int i, int count);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line the main window shows after a command: how long it took, how
// many files were chosen, copied, skipped and failed, and how many the
// file limit left out.

#include <QString>

#include "run/run_context.h"

namespace varevor {

enum class RunKind { Sort, Preview, CopyAll };

QString RunSummaryText(RunKind kind, const RunOutcome& outcome, qint64 elapsedMs);

// "0.4 s", "12.3 s", "2 min 5 s".
QString DurationText(qint64 elapsedMs);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last step of the command line: one function per command over its
// resolved arguments, each returning the program's exit code. Help and
// --version are answered by the parse (cli_options.h).

#include "app/cli/resolve.h"

namespace varevor {

int RunSort(const ResolvedSort& sort);
int RunCopyAll(const ResolvedCopyAll& copyAll);
int RunSettingsShow(const ResolvedSettings& settings);

}  // namespace varevor

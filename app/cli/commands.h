// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last step of the command line: one function per command over its
// resolved arguments, each returning the program's exit code. --help and
// --version are answered by the parse (cli_options.h).

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "app/cli/resolve.h"

namespace varevor {

int RunSort(const ResolvedSort& sort);
int RunCopyAll(const ResolvedCopyAll& copyAll);
int RunSettingsShow(const ResolvedSettings& settings);
int RunSettingsImport(const ResolvedImport& import, bool quiet);
int RunSettingsExport(const ResolvedExport& exported, bool quiet);
int RunCatalogShow(const ResolvedCatalog& catalog);
int RunCatalogClear(const ResolvedCatalog& catalog);
// Prints the help of the command that `help WORD...` names; a word that
// names none is a usage error.
int RunHelp(CLI::App& app, const std::vector<std::string>& topic);

}  // namespace varevor

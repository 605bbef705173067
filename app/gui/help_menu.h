// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Help menu's places: the manual (docs/manual.md, installed with the
// program, or the source tree's for a program run from its build tree),
// the data directory (with the catalog) and the last run's log, each
// opened with the desktop's own program for it.

#include <QString>
#include <filesystem>

namespace varevor {

class QtUi;

// The manual's file for a program in programDirectory, or empty when none
// is found.
QString ManualPath(const QString& programDirectory);
// The manual's file for this program.
QString ManualPath();

void OpenManual(QtUi& ui);
// The data directory's dialog (app/gui/data_directory_dialog.h): the
// folder, the catalog, and buttons to open the one and clear the other.
void OpenDataDirectory(QtUi& ui, const std::filesystem::path& dataDirectory);
// An "Error" message instead when no run has written a log there yet.
void OpenLastLog(QtUi& ui, const std::filesystem::path& dataDirectory);

}  // namespace varevor

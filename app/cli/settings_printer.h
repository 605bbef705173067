// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

#include "engine/archive_options.h"
#include "engine/transfer_mode.h"
#include "settings/clone_lists.h"
#include "settings/desktop_state.h"
#include "settings/sidecar.h"
#include "settings/stored_settings.h"

namespace varevor {

// Where the settings shown come from: the first lines of the print.
struct SettingsOrigin {
    std::string dataDirectory;
    std::string preset;
};

// Prints every setting in a readable form: the settings, and the stored
// transfer, scan, archive and clone-list choices that runs use unless the
// command line says otherwise, each block's values in one column; the
// tables' rows numbered from 1 as the desktop program numbers them, rows
// with nothing in them left out (and named); last, what only the desktop
// program uses. Texts are printed with control characters escaped.
void PrintSettings(std::ostream& out, const SettingsOrigin& origin, const StoredSettings& settings,
                   const TransferOptions& transfer, const ScanChoice& scan,
                   const ArchiveOptions& archives, const CloneListSetting& groups,
                   const DesktopState& desktop);

}  // namespace varevor

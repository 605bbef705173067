// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

#include "engine/archive_options.h"
#include "engine/transfer_mode.h"
#include "settings/clone_lists.h"
#include "settings/sidecar.h"
#include "settings/stored_settings.h"

namespace varevor {

// Prints every setting in a readable form: the settings, and the stored
// transfer, scan, archive and clone-list choices that runs use unless the command line
// says otherwise. Texts are printed with control characters escaped.
void PrintSettings(std::ostream& out, const StoredSettings& settings,
                   const TransferOptions& transfer, const ScanChoice& scan,
                   const ArchiveOptions& archives, const CloneListSetting& groups);

}  // namespace varevor

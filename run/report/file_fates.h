// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reports for scripts say of each candidate beyond its record:
// its result and, for a chosen file, what the copy stage did with it; the
// art directories that gave it points.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.h"

namespace varevor {

// What happened to one candidate beyond its score.
struct Fate {
    const char* action = nullptr;  // null for a file that was not chosen
    std::string reason;            // why a chosen file failed or was not copied
};

// The candidates' fates, by candidate index. Before the copy stage every
// chosen file is "not_copied", "not copied yet"; a chosen file that could
// not be read and the file of its game put in place instead say so.
std::vector<Fate> FatesOf(const RunContext& context);

// The reports' tokens of a result code and of a copy's outcome.
const char* ResultToken(int32_t resultCode);
const char* ActionToken(CopyResult result);

// The candidates the reports list: those with a record.
int ReportedCount(const RunContext& context);
// The art slots that gave candidate i points; none before the art pass.
unsigned ArtSlotsOf(const RunTables& tables, int i);
// The directory of art slot `slot` as the settings name it.
std::string_view ArtDirectoryOf(const RunContext& context, int slot);

}  // namespace varevor

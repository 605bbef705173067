// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a report for scripts (--json, --csv, the results panel's Save
// buttons) may go. A report is put in place by a rename, which replaces
// whatever stands at its path; so a report must never be aimed at a file
// the run reads or writes, nor at anything that is not a plain file.
// Paths are compared as the kernel resolves them: symbolic links and ".."
// in the directories that exist are followed, so no second spelling of a
// path gets past the check.

#include <filesystem>
#include <string>

namespace varevor {

// The places of a run that a report must stay out of.
struct RunPlaces {
    std::filesystem::path source;         // scanned; nothing in it is ever written
    std::filesystem::path destination;    // the run writes its entries; empty when there is none
    std::filesystem::path dataDirectory;  // settings, varevor.log and results.txt
};

// Empty when a report may be written to `path`, else why not, as a text that
// follows the path ("it is inside the source directory /roms").
std::string ReportPathRefusal(const std::filesystem::path& path, const RunPlaces& places);

// True when the two paths reach the same place, as far as that can be told
// before either is written.
bool SameReportPath(const std::filesystem::path& a, const std::filesystem::path& b);

// Why an existing entry may not be replaced by a report ("it is a symbolic
// link - ..."), or empty for a regular file and for nothing at all.
std::string NotARegularFileRefusal(const std::filesystem::path& path);

}  // namespace varevor

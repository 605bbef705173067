// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a scan left alone, in words: files whose extension the table does
// not take (with their most common extensions), folders it did not enter,
// folders it could not read, files of merged archives it did not take,
// dumps it took from another container, and files that travel with the
// sheets that name them. The log, results.txt, the command line's closing lines and the
// results panel all say it in these words, so that they agree.

#include <string>

#include "run/run_values.h"

namespace varevor {

// The label the text follows in the log, the reports and the closing lines.
constexpr const char* PASSED_OVER_LABEL = "Passed over";

// "218 files whose extension is not enabled (210 .7z, 6 .txt, 1 .nfo, 1 of
// another extension), 3 folders not entered (--recursive enters them), 1
// folder that could not be read, 2 files in merged archives not taken
// (notes, pictures, files in folders of an archive), 1 dump left out for the
// same dump in a preferred container; 607 files named by sheets, which
// travel with them": each part only when its count is not zero, the three most
// common extensions (ties by name), "" when nothing was passed over. A line
// break in an extension is escaped: the text is always one line.
std::string PassedOverText(const PassedOver& passedOver, int unreadableDirectories,
                           const LookFurther& hints);

// The warning of a run that found no candidate at all while it passed
// files or folders over: says so, with what was passed over, and which of
// the hints would have found something. "" when the run found candidates
// or passed nothing over.
std::string NothingFoundText(int found, const PassedOver& passedOver, int unreadableDirectories,
                             const std::string& source, const LookFurther& hints);

}  // namespace varevor

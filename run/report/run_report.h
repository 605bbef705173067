// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reports of a sorting run for scripts and spreadsheets: every candidate
// with its set, its points, the art directories that gave it points, its
// result and, for the chosen files, what the copy stage did with them. The
// JSON report is made in run/report/json_report.h, the CSV report in
// run/report/csv_report.h; this puts a report's file in place.

#include <filesystem>
#include <functional>
#include <string>

#include "run/report/csv_report.h"
#include "run/report/json_report.h"
#include "run/report/report_stream.h"

namespace varevor {

// Writes a report through a temporary file beside `path`, flushed to disk,
// and a rename, so that `path` holds either the whole report or what it held
// before. Only a regular file is ever replaced (see run/report/report_path.h for
// the paths a caller must refuse first). On failure returns false and says
// why in `error`. `produce` hands the text
// to the writer it is given, in as many pieces as it likes.
using ReportProducer = std::function<void(const ReportWriter&)>;
bool WriteRunReport(const std::filesystem::path& path, const ReportProducer& produce,
                    std::string& error);
bool WriteRunReport(const std::filesystem::path& path, const std::string& text, std::string& error);

}  // namespace varevor

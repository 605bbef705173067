// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reports of a sorting run for scripts and spreadsheets: every candidate
// with its set, its points, the art directories that gave it points, its
// result and, for the chosen files, what the copy stage did with them.
//
// JSON: one object with "schema": 2, the program's version, the run's date,
// preset, settings file, directories, mode and totals, what the scan passed
// over ("passed_over": counts and extensions), and a "candidates" array with
// one candidate per line, each with its "directory" below the source ("" for
// the source itself), and for a file inside a merged archive the "archive"
// (a file of that directory) and the "member" (the candidate's name); both
// are null for any other candidate. Every text is valid UTF-8: a name (or
// directory, archive, member) that is not has each invalid byte replaced by
// U+FFFD and gets a second member with the suffix "_hex" holding its exact
// bytes in lower-case hexadecimal.
// CSV: RFC 4180, a header line, one line per candidate, CRLF line ends;
// names are written byte for byte; the candidate's directory, archive and
// member are the last columns (the last two empty for a candidate that is
// no archive member). The CSV holds candidates only: what was passed over is no row of
// it (a row that is no candidate would break every sum over the table).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "run/run_context.h"

namespace varevor {

// The texts of the last run's reports. Valid once context.outcome.selected
// is set; they read the candidate tables and the art settings as they are.
// Made before the copy stage, they give every chosen file the action
// "not_copied" with the reason "not copied yet".
std::string JsonRunReport(const RunContext& context);
std::string CsvRunReport(const RunContext& context);

// The same reports handed to `write` piece by piece as they are made, so
// that a report of 50000 candidates never sits in memory as a whole.
using ReportWriter = std::function<void(std::string_view)>;
void StreamJsonRunReport(const RunContext& context, const ReportWriter& write);
void StreamCsvRunReport(const RunContext& context, const ReportWriter& write);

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

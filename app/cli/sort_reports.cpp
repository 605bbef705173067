// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/sort_reports.h"

#include "app/cli/cli_output.h"
#include "run/report/run_report.h"

namespace varevor {
namespace {

// Checks where the JSON and CSV reports may go and, once a run has its outcome, streams them
// there. The path check needs no run and returns the reason for a refusal, or an empty string.
// Writing takes the run's context and handles each report on its own, to standard output or to a
// file. A path of "-" means standard output in both steps.
constexpr const char* kStandardOutput = "-";

// Writes one report where it was asked for; false when it could not be
// written, with the error said.
bool WriteReport(const ReportChoice& request, const ReportProducer& produce) {
    // A report that was not asked for counts as written, so WriteReports can combine both results
    // without asking which were given.
    if (!request.given) return true;
    std::string error;
    if (request.path == kStandardOutput) {
        error = WriteToStandardOutput(produce);
        if (error.empty()) return true;
        PrintError(std::string("could not write the ") + request.kind +
                   " report to standard output: " + error);
        return false;
    }
    if (WriteRunReport(request.path, produce, error)) return true;
    PrintError(std::string("could not write the ") + request.kind + " report " + request.path +
               ": " + error);
    return false;
}

}  // namespace

std::string RefuseReportPaths(const ReportChoice& json, const ReportChoice& csv,
                              const RunPlaces& places, bool resultsOnStdout) {
    // The JSON report is checked first, and the clash between the two is tested only on the CSV's
    // turn, so the refusal names the CSV option.
    const ReportChoice* const requests[] = {&json, &csv};
    for (const ReportChoice* request : requests) {
        if (!request->given) continue;
        const std::string refused =
            std::string(request->option) + " " + request->path + " is refused: ";
        // Standard output takes one document at most. The continue keeps "-" away from the checks
        // meant for file paths.
        if (request->path == kStandardOutput) {
            if (resultsOnStdout) return refused + "--report prints the results on standard output";
            if (request == &csv && json.given && json.path == kStandardOutput) {
                return refused + "the JSON report already goes to standard output";
            }
            continue;
        }
        const std::string why = ReportPathRefusal(request->path, places);
        if (!why.empty()) return refused + why;
        if (request == &csv && json.given && json.path != kStandardOutput &&
            SameReportPath(json.path, csv.path)) {
            return refused + "it is where the JSON report goes";
        }
    }
    return {};
}

bool WriteReports(const RunContext& context, const ReportChoice& json, const ReportChoice& csv) {
    if (!json.given && !csv.given) return true;
    if (!context.outcome.selected) {
        PrintMessage("Error", "the run ended before every file had its result: no report written");
        return false;
    }
    // Both results are stored before they are combined: a direct && would skip the CSV report
    // whenever the JSON one failed.
    const bool jsonWritten =
        WriteReport(json, [&context](const ReportWriter& to) { StreamJsonRunReport(context, to); });
    const bool csvWritten =
        WriteReport(csv, [&context](const ReportWriter& to) { StreamCsvRunReport(context, to); });
    return jsonWritten && csvWritten;
}

}  // namespace varevor

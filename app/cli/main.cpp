// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli: the sorting run and the copy-all command without a display.

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/cli/cli_options.h"
#include "app/cli/settings_printer.h"
#include "app/ui/console_ui.h"
#include "app/ui/terminal_question.h"
#include "app/version/version.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/copy/copy_all.h"
#include "run/destination_check.h"
#include "run/escape_text.h"
#include "run/preflight.h"
#include "run/report/passed_over_text.h"
#include "run/report/report_path.h"
#include "run/report/run_report.h"
#include "run/run_driver.h"
#include "run/run_lock.h"
#include "run/select/file_limit.h"
#include "settings/data_directory.h"
#include "settings/preset_origin.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

namespace {

enum ExitCode {
    kSuccess = varevor::kExitSuccess,
    kCopyFailed = varevor::kExitFailed,
    kBadUsage = varevor::kExitBadUsage,
    kDeclined = varevor::kExitDeclined,
    kCancelled = varevor::kExitCancelled,
};

void PrintMessage(std::string_view title, std::string_view text) {
    std::string line = varevor::EscapeForTerminal(title, false);
    line += ": ";
    line += varevor::EscapeForTerminal(text, true);
    if (line.back() != '\n') line += '\n';
    std::cerr << line;
}

// An error of one line that carries text the user gave (a path, a preset
// name): a line feed in that text is shown escaped as well, so that it can
// neither act on the terminal nor split the message.
void PrintError(std::string_view text) {
    PrintMessage("Error", varevor::EscapeForTerminal(text, false));
}

int ExitCodeOf(const varevor::RunOutcome& outcome, const varevor::ConsoleUi& ui, int signal) {
    // A signal ends the program as the signal would have: 128 + its number,
    // also when it came after the last point where the run could stop.
    if (signal != 0) return 128 + signal;
    if (outcome.cancelled) {
        // A "no" to the question has a code of its own, so that a script can
        // tell it from Ctrl-C.
        if (ui.ReportOutputFailed()) return kCopyFailed;
        if (ui.QuestionUnasked()) return kBadUsage;
        return ui.Declined() ? kDeclined : kCancelled;
    }
    // A report that stdout did not take is a failure, also on a dry run.
    if (ui.ReportOutputFailed()) return kCopyFailed;
    // A folder below the source that could not be read is a part of the
    // collection the run could not look at: not a success either.
    if (outcome.sourceFailed || outcome.reportFailed || outcome.logFailed ||
        outcome.unreadableDirectories > 0 || !outcome.copy.failures.empty()) {
        return kCopyFailed;
    }
    return kSuccess;
}

// Writes a report to stdout, after whatever stdout holds already; the
// error text, or empty.
std::string WriteToStandardOutput(const varevor::ReportProducer& produce) {
    std::cout.flush();
    if (std::fflush(stdout) != 0) return std::strerror(errno);
    int failure = 0;
    produce([&failure](std::string_view text) {
        std::size_t done = 0;
        while (done < text.size() && failure == 0) {
            const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;  // a signal: the report is still written whole
            if (n < 0) failure = errno;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    });
    return failure == 0 ? std::string() : std::strerror(failure);
}

// A signal that came once the run could no longer stop (its last file done,
// its reports being written) did not stop it; say so beside the exit code.
void TellLateSignal(const varevor::RunOutcome& outcome, int cancelSignal) {
    if (cancelSignal == 0 || outcome.cancelled) return;
    PrintMessage("Interrupted", std::string(strsignal(cancelSignal)) +
                                    " arrived when the run could no longer stop: it ran to its "
                                    "end as reported above");
}

// Folders left out by the file limit that the closing lines name; the log
// and the reports name every one.
constexpr std::size_t kFoldersNamed = 20;

// The last of the closing lines: what the scan passed over, when it passed
// anything over and the run got as far as every file's result.
void TellPassedOver(const varevor::RunContext& context, bool quiet) {
    const varevor::RunOutcome& outcome = context.outcome;
    if (quiet || !outcome.selected || outcome.cancelled) return;
    const std::string text = varevor::PassedOverText(
        outcome.passedOver, outcome.unreadableDirectories, context.lookFurther);
    if (!text.empty()) PrintMessage(varevor::PASSED_OVER_LABEL, text);
    const std::string leftOut = varevor::LeftOutText(outcome.leftOut, kFoldersNamed);
    if (!leftOut.empty()) PrintMessage(varevor::LEFT_OUT_LABEL, leftOut);
}

constexpr const char* kStandardOutput = "-";

struct ReportRequest {
    const char* option;  // "--json"
    const char* kind;    // "JSON"
    const CLI::Option* given;
    std::string path;
};

// Why the reports asked for cannot be written where they are aimed, checked
// before the run touches anything; empty when they can.
std::string RefuseReportPaths(const ReportRequest& json, const ReportRequest& csv,
                              const varevor::RunPlaces& places, bool resultsOnStdout) {
    const ReportRequest* const requests[] = {&json, &csv};
    for (const ReportRequest* request : requests) {
        if (request->given->count() == 0) continue;
        const std::string refused =
            std::string(request->option) + " " + request->path + " is refused: ";
        if (request->path == kStandardOutput) {
            if (resultsOnStdout) return refused + "--report prints the results on standard output";
            if (request == &csv && json.given->count() != 0 && json.path == kStandardOutput) {
                return refused + "the JSON report already goes to standard output";
            }
            continue;
        }
        const std::string why = varevor::ReportPathRefusal(request->path, places);
        if (!why.empty()) return refused + why;
        if (request == &csv && json.given->count() != 0 && json.path != kStandardOutput &&
            varevor::SameReportPath(json.path, csv.path)) {
            return refused + "it is where the JSON report goes";
        }
    }
    return {};
}

// Writes the --json and --csv reports that were asked for, each as it is
// made, a piece at a time (a report of 50000 candidates never sits in memory
// whole); false when one could not be written.
bool WriteReports(const varevor::RunContext& context, const ReportRequest& json,
                  const ReportRequest& csv) {
    if (json.given->count() == 0 && csv.given->count() == 0) return true;
    if (!context.outcome.selected) {
        PrintMessage("Error", "the run ended before every file had its result: no report written");
        return false;
    }
    bool written = true;
    const auto write = [&](const ReportRequest& request, const varevor::ReportProducer& produce) {
        if (request.given->count() == 0) return;
        std::string error;
        if (request.path == kStandardOutput) {
            error = WriteToStandardOutput(produce);
            if (!error.empty()) {
                PrintError(std::string("could not write the ") + request.kind +
                           " report to standard output: " + error);
                written = false;
            }
            return;
        }
        if (!varevor::WriteRunReport(request.path, produce, error)) {
            PrintError(std::string("could not write the ") + request.kind + " report " +
                       request.path + ": " + error);
            written = false;
        }
    };
    write(json, [&context](const varevor::ReportWriter& to) {
        varevor::StreamJsonRunReport(context, to);
    });
    write(csv, [&context](const varevor::ReportWriter& to) {
        varevor::StreamCsvRunReport(context, to);
    });
    return written;
}

// What was printed on stdout must have arrived: a full disk or a closed pipe
// behind it is an error, not a success with nothing written.
int CheckStandardOutput(int code) {
    errno = 0;
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
    if (!failed) return code;
    const int error = errno;
    PrintMessage("Error",
                 std::string("could not write to standard output") +
                     (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    return code == kSuccess ? kCopyFailed : code;
}

}  // namespace

int main(int argc, char** argv) {
    // A write over a file-size limit must fail as an error, not end the program
    // with a partial copy behind it.
    std::signal(SIGXFSZ, SIG_IGN);

    // A closed pipe on stdout (a pager quit early, "| head") is a failed
    // write, reported as such, not the silent end of the program.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"", "varevor-cli"};
    varevor::CliOptions cli;
    const varevor::CliCommands commands = varevor::DefineCommandLine(app, cli);
    if (const std::optional<int> code = varevor::ParseCommandLine(app, commands, cli, argc, argv)) {
        return *code;
    }
    const std::string& dataDir = cli.dataDir;
    const std::string& source = cli.source;
    const std::string& destination = cli.destination;
    const bool report = cli.report;
    const bool yes = cli.yes;
    const bool dryRun = cli.dryRun;
    const std::string& preset = cli.preset;
    const bool timings = cli.timings;
    const std::string& jsonReport = cli.jsonReport;
    const std::string& csvReport = cli.csvReport;
    const std::string& modeName = cli.modeName;
    const std::string& skipIdentical = cli.skipIdentical;
    const bool copyIdentical = cli.copyIdentical;
    const std::string& copySource = cli.copySource;
    const std::string& copyDestination = cli.copyDestination;
    const std::string& showPreset = cli.showPreset;
    CLI::App* const sort = commands.sort;
    CLI::App* const show = commands.show;

    // The question before the copy is asked on the terminal; without one,
    // only --yes can answer it, and saying so now beats a run that ends at
    // an unanswerable question.
    if (sort->parsed() && report && !yes && !dryRun && !varevor::HaveTerminal()) {
        std::cerr << "Error: --report asks on the terminal before copying, and there is no "
                     "terminal: add --yes to copy without asking, or --dry-run to copy nothing\n";
        return kBadUsage;
    }

    const std::string& presetName = show->parsed() ? showPreset : preset;
    const bool presetGiven =
        (show->parsed() ? commands.showPresetOption : commands.presetOption)->count() != 0;
    if (presetGiven && presetName.empty()) {
        std::string known;
        for (const std::string& name : varevor::PresetNames())
            known += (known.empty() ? "" : ", ") + name;
        PrintMessage("Error", "--preset \"\" names no preset: give one of " +
                                  (known.empty() ? std::string("the presets") : known));
        return kBadUsage;
    }

    const varevor::DataDirectoryChoice data = varevor::ResolveDataDirectory(dataDir);
    if (!data.error.empty()) {
        PrintError(data.error);
        return kBadUsage;
    }
    // A first start is normal, not an error; and where the stored scoring
    // settings are not used (a preset, copy-all), their absence is not news.
    const bool storedSettingsUsed = !presetGiven && !commands.copyAll->parsed();
    const varevor::SettingsContext settingsContext{data.directory, PrintMessage,
                                                   storedSettingsUsed ? "Note" : nullptr};
    varevor::StoredSettings settings = varevor::DefaultStoredSettings();
    const bool settingsFileRead =
        varevor::ReadOptionInfo(settingsContext, settings) == varevor::SettingsFileState::Read;
    const varevor::SidecarSettings stored = varevor::ReadSidecar(settingsContext);
    // How archives are taken: the preset's choice where one is given, else
    // the stored one.
    varevor::ArchiveOptions archives = stored.archives;
    if (!presetGiven) {
        settings.selection.releaseRules = stored.releases;
    } else {
        varevor::Preset chosen;
        std::string error;
        if (!varevor::LoadPreset(presetName, chosen, error)) {
            PrintError(error);
            return kBadUsage;
        }
        varevor::ApplyPreset(chosen, settings.selection);
        archives = chosen.archives;
    }

    if (show->parsed()) {
        std::cout << "Data directory: "
                  << varevor::EscapeForTerminal(data.directory.string(), false) << "\n";
        // The preset the stored tables came from, as the desktop program keeps it.
        const std::string preset =
            presetGiven ? presetName : varevor::DescribePresetOrigin(stored.preset);
        std::cout << "Preset: " << varevor::EscapeForTerminal(preset, false) << "\n";
        varevor::PrintSettings(std::cout, settings, stored.transfer, stored.scan, archives);
        return CheckStandardOutput(kSuccess);
    }

    varevor::ConsoleOptions options;
    const bool sorting = sort->parsed();
    const std::string& chosenSource = sorting ? source : copySource;
    const std::string& chosenDestination = sorting ? destination : copyDestination;
    options.source =
        chosenSource.empty() ? std::string(varevor::FieldText(settings.source)) : chosenSource;
    options.destination = chosenDestination.empty()
                              ? std::string(varevor::FieldText(settings.destination))
                              : chosenDestination;
    if (options.source.empty() || (options.destination.empty() && !(sorting && dryRun))) {
        const std::string which = options.source.empty() ? "source" : "destination";
        PrintMessage("Error", "no " + which + " directory: give --" + which +
                                  " or store one with the desktop program");
        return kBadUsage;
    }
    // Every report path is checked before anything is written, so a refused
    // one costs nothing, not even in a dry run.
    const ReportRequest json{"--json", "JSON", commands.jsonOption, jsonReport};
    const ReportRequest csv{"--csv", "CSV", commands.csvOption, csvReport};
    if (sorting) {
        const std::string refused = RefuseReportPaths(
            json, csv, varevor::RunPlaces{options.source, options.destination, data.directory},
            report);
        if (!refused.empty()) {
            PrintError(refused);
            return kBadUsage;
        }
    }
    // Checked before anything is scored: a destination that cannot take
    // files would fail every one of them, after the whole run.
    if (!options.destination.empty()) {
        const int problem = varevor::DestinationError(options.destination);
        if (problem != 0) {
            PrintError("Could not use the destination directory " + options.destination +
                                      ": " + std::strerror(problem) +
                                      (sorting ? " - nothing was scored or copied"
                                               : " - no files copied"));
            return kCopyFailed;
        }
    }
    options.showReport = report;
    // A dry run never copies, so there is nothing to ask after the report.
    options.continueAfterReport = yes || (sorting && dryRun);
    options.timings = sorting && timings;
    options.quiet = cli.quiet;
    options.verbose = cli.verbose;
    options.dryRun = sorting && dryRun;
    // Which settings the run used, for the summary and the JSON report.
    const std::filesystem::path settingsFile = varevor::SettingsFilePath(data.directory);
    options.settings = (settingsFileRead ? settingsFile.string() : std::string("the defaults")) +
                       (presetName.empty() ? std::string() : ", preset " + presetName);
    // The desktop program's choice in varevor.toml, unless the command line
    // says otherwise.
    varevor::TransferOptions transfer = stored.transfer;
    if (!modeName.empty()) varevor::ParseTransferMode(modeName, transfer.mode);
    if (!skipIdentical.empty()) {
        transfer.skipIdentical = true;
        varevor::ParseIdenticalCheck(skipIdentical, transfer.identicalCheck);
    }
    if (copyIdentical) transfer.skipIdentical = false;
    if (!cli.repackName.empty()) varevor::ParseMemberRepack(cli.repackName, transfer.repack);
    if (!cli.archivesName.empty()) varevor::ParseArchiveMode(cli.archivesName, archives.mode);
    options.mode = transfer.mode;

    // One run at a time per data directory: a second one would mix its
    // varevor.log and results.txt with this one's.
    std::string lockError;
    const std::optional<varevor::DataDirectoryLock> lock =
        varevor::DataDirectoryLock::TryAcquire(data.directory, lockError);
    if (!lock) {
        PrintError(lockError);
        return kCopyFailed;
    }

    varevor::ConsoleUi ui(options);
    ui.InstallInterruptHandler();
    varevor::RunRequest request;
    request.source = options.source;
    request.destination = options.destination;
    request.dataDirectory = data.directory;
    request.settings = settings.selection;
    request.transfer = transfer;
    request.identity = {varevor::kVersion, presetName,
                        settingsFileRead ? settingsFile.string() : std::string()};
    // The desktop program's choice of how far to look, unless the command
    // line says otherwise.
    request.scan.recursive = (stored.scan.recursive || cli.recursive) && !cli.noRecursive;
    request.scan.foldersAreGames = stored.scan.foldersAreGames || cli.foldersAreGames;
    request.scan.archives = archives;
    request.lookFurther = {"--recursive",
                           "the extension table (the desktop program's Options, or a --preset)"};
    request.dryRun = sorting && dryRun;
    // Decided before the scan: a destination that overlaps the source so
    // that copies would land on the collection is refused.
    if (sorting && !options.destination.empty()) {
        std::string overlap = varevor::OverlapProblem(
            options.source, options.destination, settings.selection.optionStruct, request.scan);
        if (!overlap.empty()) {
            overlap.pop_back();  // PrintError ends the line
            PrintError(overlap);
            return kCopyFailed;
        }
    }
    varevor::RunContext context{ui, std::move(request)};
    if (sorting) {
        varevor::PerformCopy(context);
        TellPassedOver(context, cli.quiet);
        const bool reportsWritten = WriteReports(context, json, csv);
        // After the reports, so that their cost is in the figure.
        ui.ReportPeakMemory();
        // Read after the reports: a signal during their writing counts too.
        const int signal = ui.ReceivedSignal();
        TellLateSignal(context.outcome, signal);
        const int code = CheckStandardOutput(ExitCodeOf(context.outcome, ui, signal));
        return code == kSuccess && !reportsWritten ? kCopyFailed : code;
    }
    const int copyAllResult = varevor::PerformNewCopy(context);
    const int signal = ui.ReceivedSignal();
    TellLateSignal(context.outcome, signal);
    if (copyAllResult != 0 && signal == 0) return kCopyFailed;
    return CheckStandardOutput(ExitCodeOf(context.outcome, ui, signal));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli: the sorting run and the copy-all command without a display.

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
#include "app/version/version.h"
#include "app/ui/console_ui.h"
#include "app/ui/terminal_question.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/copy_all.h"
#include "run/destination_check.h"
#include "run/escape_text.h"
#include "run/run_driver.h"
#include "run/run_report.h"
#include "run/run_lock.h"
#include "settings/data_directory.h"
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

int ExitCodeOf(const varevor::RunOutcome& outcome, const varevor::ConsoleUi& ui) {
    if (outcome.cancelled) {
        // A cancel by a signal ends as the signal would have: 128 + its
        // number; a "no" to the question has a code of its own, so that a
        // script can tell it from Ctrl-C.
        if (ui.ReceivedSignal() != 0) return 128 + ui.ReceivedSignal();
        if (ui.ReportOutputFailed()) return kCopyFailed;
        if (ui.QuestionUnasked()) return kBadUsage;
        return ui.Declined() ? kDeclined : kCancelled;
    }
    // A report that stdout did not take is a failure, also on a dry run.
    if (ui.ReportOutputFailed()) return kCopyFailed;
    if (outcome.sourceFailed || outcome.reportFailed || !outcome.copy.failures.empty()) {
        return kCopyFailed;
    }
    return kSuccess;
}

// Writes the --json and --csv reports that were asked for; false when one
// could not be written.
bool WriteReports(const varevor::RunContext& context, const std::string& jsonPath,
                  const std::string& csvPath) {
    if (jsonPath.empty() && csvPath.empty()) return true;
    if (!context.outcome.selected) {
        std::cerr << "Error: the run ended before every file had its result: no report written\n";
        return false;
    }
    bool written = true;
    // Written as they are made, a piece at a time: a report of 50000
    // candidates never sits in memory whole.
    const auto write = [&](const std::string& path, const char* kind,
                           const varevor::ReportProducer& produce) {
        if (path.empty()) return;
        std::string error;
        if (!varevor::WriteRunReport(path, produce, error)) {
            std::cerr << "Error: could not write the " << kind << " report " << path << ": " << error
                      << "\n";
            written = false;
        }
    };
    write(jsonPath, "JSON", [&context](const varevor::ReportWriter& to) {
        varevor::StreamJsonRunReport(context, to);
    });
    write(csvPath, "CSV", [&context](const varevor::ReportWriter& to) {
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
    std::cerr << "Error: could not write to standard output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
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
    const bool skipIdentical = cli.skipIdentical;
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

    const varevor::DataDirectoryChoice data = varevor::ResolveDataDirectory(dataDir);
    if (!data.error.empty()) {
        std::cerr << "Error: " << data.error << "\n";
        return kBadUsage;
    }
    const varevor::SettingsContext settingsContext{data.directory, PrintMessage};
    varevor::InitOptions();
    varevor::ReadOptionInfo(settingsContext);
    const std::string& presetName = show->parsed() ? showPreset : preset;
    const varevor::SidecarSettings stored = varevor::ReadSidecar(settingsContext);
    if (presetName.empty()) {
        varevor::g_releaseRules = stored.releases;
    } else {
        varevor::Preset chosen;
        std::string error;
        if (!varevor::LoadPreset(presetName, chosen, error)) {
            std::cerr << "Error: " << error << "\n";
            return kBadUsage;
        }
        varevor::ApplyPreset(chosen);
    }

    if (show->parsed()) {
        std::cout << "Data directory: " << data.directory.string() << "\n";
        if (!presetName.empty()) std::cout << "Preset: " << presetName << "\n";
        varevor::PrintSettings(std::cout);
        return CheckStandardOutput(kSuccess);
    }

    varevor::ConsoleOptions options;
    const bool sorting = sort->parsed();
    const std::string& chosenSource = sorting ? source : copySource;
    const std::string& chosenDestination = sorting ? destination : copyDestination;
    options.source = chosenSource.empty() ? std::string(varevor::FieldText(varevor::g_source))
                                          : chosenSource;
    options.destination = chosenDestination.empty()
                              ? std::string(varevor::FieldText(varevor::g_destination))
                              : chosenDestination;
    if (options.source.empty() || (options.destination.empty() && !(sorting && dryRun))) {
        std::cerr << "Error: no " << (options.source.empty() ? "source" : "destination")
                  << " directory: give --" << (options.source.empty() ? "source" : "destination")
                  << " or store one with the desktop program\n";
        return kBadUsage;
    }
    // Checked before anything is scored: a destination that cannot take
    // files would fail every one of them, after the whole run.
    if (!options.destination.empty()) {
        const int problem = varevor::DestinationProblem(options.destination);
        if (problem != 0) {
            PrintMessage("Error", "Could not use the destination directory " + options.destination +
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
    const std::filesystem::path settingsFile = data.directory / "varevor.dat";
    std::error_code statError;
    const bool settingsFileRead = std::filesystem::is_regular_file(settingsFile, statError);
    options.settings = (settingsFileRead ? settingsFile.string() : std::string("the defaults")) +
                       (presetName.empty() ? std::string() : ", preset " + presetName);
    // The desktop program's choice in varevor.toml, unless the command line
    // says otherwise.
    varevor::TransferOptions transfer = stored.transfer;
    if (!modeName.empty()) varevor::ParseTransferMode(modeName, transfer.mode);
    if (skipIdentical) transfer.skipIdentical = true;
    if (copyIdentical) transfer.skipIdentical = false;
    options.mode = transfer.mode;

    // One run at a time per data directory: a second one would mix its
    // varevor.log and results.txt with this one's.
    std::string lockError;
    const std::optional<varevor::DataDirectoryLock> lock =
        varevor::DataDirectoryLock::TryAcquire(data.directory, lockError);
    if (!lock) {
        PrintMessage("Error", lockError);
        return kCopyFailed;
    }

    varevor::ConsoleUi ui(options);
    ui.InstallInterruptHandler();
    varevor::RunContext context{ui, data.directory, false, {}, nullptr};
    context.transfer = transfer;
    context.identity = {varevor::kVersion, presetName,
                        settingsFileRead ? settingsFile.string() : std::string()};
    if (sorting) {
        context.dryRun = dryRun;
        varevor::PerformCopy(context);
        const bool reportsWritten = WriteReports(context, jsonReport, csvReport);
        // After the reports, so that their cost is in the figure.
        ui.ReportPeakMemory();
        const int code = CheckStandardOutput(ExitCodeOf(context.outcome, ui));
        return code == kSuccess && !reportsWritten ? kCopyFailed : code;
    }
    if (varevor::PerformNewCopy(context) != 0) return kCopyFailed;
    return CheckStandardOutput(ExitCodeOf(context.outcome, ui));
}

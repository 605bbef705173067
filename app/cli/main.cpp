// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli: the sorting run and the copy-all command without a display.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/cli/settings_printer.h"
#include "app/ui/console_ui.h"
#include "app/version/version.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/copy_all.h"
#include "run/escape_text.h"
#include "run/report_path.h"
#include "run/run_driver.h"
#include "run/run_lock.h"
#include "run/run_report.h"
#include "settings/data_directory.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

namespace {

enum ExitCode { kSuccess = 0, kCopyFailed = 1, kBadUsage = 2, kCancelled = 130 };

constexpr const char* kDescription =
    "varevor-cli - pick the best dump of every game in a ROM directory and copy it.\n\n"
    "Settings come from \"varevor.dat\" and \"varevor.toml\" in the data directory (the\n"
    "defaults when they are missing); edit them with the desktop program, or use a preset\n"
    "(--preset classic, goodtools or no-intro) instead. The command line never writes\n"
    "those files. Without \"varevor.dat\" a note says the defaults are used, except where\n"
    "the stored settings do not count (--preset, copy-all). Every sort writes \"varevor.log\"\n"
    "to the data directory; \"results.txt\" is written only with --report or --dry-run.\n\n"
    "Messages go to stderr as \"Title: text\"; while a run works, a progress line is shown\n"
    "on stderr when it is a terminal. Ctrl-C, SIGTERM and SIGHUP cancel a run where the\n"
    "desktop program's Cancel button would: between stages, and after every fifth file\n"
    "of the artwork search and of the copy; copy-all stops after the file it is copying.\n"
    "A cancel never leaves a partial file. One run at a time may use a data directory.\n\n"
    "Data directory: the program's own directory when it can be written and the program\n"
    "is not installed in a system directory (such as /usr/bin); otherwise\n"
    "$XDG_CONFIG_HOME/varevor (~/.config/varevor when XDG_CONFIG_HOME is not set).\n"
    "--data-dir names another. \"varevor-cli settings show\" prints the one in use.\n\n"
    "--mode chooses how the chosen files reach the destination: copy (the default),\n"
    "hardlink, symlink (to the absolute source path) or reflink (a copy-on-write clone\n"
    "where the file system can make one, else a full copy). A hard link to another file\n"
    "system fails for that file. --skip-identical leaves a destination file alone when it\n"
    "already is what the mode would make (same size and bytes; for hardlink the same\n"
    "file, for symlink a link to the same path).\n\n"
    "--json and --csv write their report after the run, through a temporary file and a\n"
    "rename; \"-\" writes it to stdout. Before the run does anything, a report path is\n"
    "refused (exit 2) when it lies inside the source or the destination directory, names\n"
    "varevor.log, results.txt, varevor.dat or varevor.toml of the data directory or the\n"
    "other report, or names anything but a regular file (a link, a directory, a device).\n\n"
    "Exit codes: 0 success, 1 one or more files could not be copied (or the source\n"
    "directory could not be read, another run holds the data directory, stdout could\n"
    "not be written, varevor.log could not be written, or a --json/--csv report could\n"
    "not be written), 2 bad usage (also a refused report path or preset name), 130\n"
    "cancelled by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP (also when the signal arrives\n"
    "after the work is done, while the reports are written).";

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

int ExitCodeOf(const varevor::RunOutcome& outcome, int cancelSignal) {
    // A signal ends the program as the signal would have: 128 + its number,
    // also when it came after the last point where the run could stop.
    if (cancelSignal != 0) return 128 + cancelSignal;
    if (outcome.cancelled) return kCancelled;
    if (outcome.sourceFailed || outcome.reportFailed || outcome.logFailed ||
        !outcome.copy.failures.empty()) {
        return kCopyFailed;
    }
    return kSuccess;
}

// A signal that came once the run could no longer stop (its last file done,
// its reports being written) did not stop it; say so beside the exit code.
void TellLateSignal(const varevor::RunOutcome& outcome, int cancelSignal) {
    if (cancelSignal == 0 || outcome.cancelled) return;
    PrintMessage("Interrupted", std::string(strsignal(cancelSignal)) +
                                    " arrived when the run could no longer stop: it ran to its "
                                    "end as reported above");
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

// Writes a report to stdout, after whatever stdout holds already; the
// error text, or empty.
std::string WriteToStandardOutput(const std::string& text) {
    std::cout.flush();
    if (std::fflush(stdout) != 0) return std::strerror(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;  // a signal: the report is still written whole
        if (n < 0) return std::strerror(errno);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Writes the --json and --csv reports that were asked for; false when one
// could not be written.
bool WriteReports(const varevor::RunContext& context, const ReportRequest& json,
                  const ReportRequest& csv) {
    if (json.given->count() == 0 && csv.given->count() == 0) return true;
    if (!context.outcome.selected) {
        PrintMessage("Error", "the run ended before every file had its result: no report written");
        return false;
    }
    bool written = true;
    const auto write = [&](const ReportRequest& request,
                           std::string (*make)(const varevor::RunContext&)) {
        if (request.given->count() == 0) return;
        std::string error;
        if (request.path == kStandardOutput) {
            error = WriteToStandardOutput(make(context));
            if (!error.empty()) {
                PrintError(std::string("could not write the ") + request.kind +
                           " report to standard output: " + error);
                written = false;
            }
            return;
        }
        if (!varevor::WriteRunReport(request.path, make(context), error)) {
            PrintError(std::string("could not write the ") + request.kind + " report " +
                       request.path + ": " + error);
            written = false;
        }
    };
    write(json, varevor::JsonRunReport);
    write(csv, varevor::CsvRunReport);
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

    CLI::App app{kDescription, "varevor-cli"};
    app.require_subcommand(1);
    app.fallthrough();
    app.set_version_flag("--version", std::string("varevor-cli ") + varevor::kVersion,
                         "Print the version and exit");
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");
    std::string dataDir;
    app.add_option("--data-dir", dataDir,
                   "Directory of varevor.dat, varevor.log and results.txt (default: see "
                   "\"Data directory\" above)");

    std::string source;
    std::string destination;
    bool report = false;
    bool yes = false;
    bool dryRun = false;
    CLI::App* sort = app.add_subcommand(
        "sort",
        "Sort the source directory and copy the best file of every game. Writes varevor.log to "
        "the data directory, and results.txt with --report or --dry-run.");
    sort->add_option("--source", source, "Source directory (default: the stored one)");
    sort->add_option("--destination", destination, "Destination directory (default: the stored one)");
    sort->add_flag("--report", report,
                   "Write results.txt and print it before copying; copy only after --yes or a \"y\" "
                   "typed at the terminal");
    sort->add_flag("--yes", yes, "With --report: copy without asking");
    sort->add_flag("--dry-run", dryRun,
                   "Run every stage up to varevor.log and results.txt and copy nothing");
    std::string preset;
    const CLI::Option* presetOption = sort->add_option(
        "--preset", preset,
        "Score and select by this preset instead of the stored settings (the stored "
        "directories still apply); nothing is written to the settings files");
    bool timings = false;
    sort->add_flag("--timings", timings,
                   "Print how long every stage took and the peak memory, on stderr");
    std::string jsonReport;
    std::string csvReport;
    const CLI::Option* jsonOption = sort->add_option(
        "--json", jsonReport,
        "Write every candidate, its points, result and what happened to it as JSON to this file "
        "(\"-\": stdout); see above for the paths that are refused");
    const CLI::Option* csvOption =
        sort->add_option("--csv", csvReport, "The same report as CSV (RFC 4180)");

    std::string modeName;
    bool skipIdentical = false;
    bool copyIdentical = false;
    const auto addTransferOptions = [&](CLI::App* command) {
        command->add_option("--mode", modeName,
                            "How files reach the destination (default: the desktop program's "
                            "choice in varevor.toml, else copy)")
            ->check(CLI::IsMember({"copy", "hardlink", "symlink", "reflink"}));
        CLI::Option* skip = command->add_flag(
            "--skip-identical", skipIdentical,
            "Leave destination files alone that are already identical (default: the desktop "
            "program's choice in varevor.toml, else off)");
        command->add_flag("--no-skip-identical", copyIdentical,
                          "Copy or link identical files again, whatever varevor.toml says")
            ->excludes(skip);
    };
    addTransferOptions(sort);

    std::string copySource;
    std::string copyDestination;
    CLI::App* copyAll = app.add_subcommand(
        "copy-all", "Copy every regular file of the source directory, unscored.");
    copyAll->add_option("--source", copySource, "Source directory (default: the stored one)");
    copyAll->add_option("--destination", copyDestination,
                        "Destination directory (default: the stored one)");
    addTransferOptions(copyAll);

    CLI::App* settings = app.add_subcommand("settings", "Inspect the stored settings.");
    settings->require_subcommand(1);
    CLI::App* show = settings->add_subcommand("show", "Print every setting.");
    std::string showPreset;
    const CLI::Option* showPresetOption =
        show->add_option("--preset", showPreset, "Print the settings of this preset instead");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kSuccess : kBadUsage;
    }

    const std::string& presetName = show->parsed() ? showPreset : preset;
    const bool presetGiven = (show->parsed() ? showPresetOption : presetOption)->count() != 0;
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
    const bool storedSettingsUsed = !presetGiven && !copyAll->parsed();
    const varevor::SettingsContext settingsContext{data.directory, PrintMessage,
                                                   storedSettingsUsed ? "Note" : nullptr};
    varevor::InitOptions();
    varevor::ReadOptionInfo(settingsContext);
    const varevor::SidecarSettings stored = varevor::ReadSidecar(settingsContext);
    if (!presetGiven) {
        varevor::g_releaseRules = stored.releases;
    } else {
        varevor::Preset chosen;
        std::string error;
        if (!varevor::LoadPreset(presetName, chosen, error)) {
            PrintError(error);
            return kBadUsage;
        }
        varevor::ApplyPreset(chosen);
    }

    if (show->parsed()) {
        std::cout << "Data directory: "
                  << varevor::EscapeForTerminal(data.directory.string(), false) << "\n";
        if (presetGiven)
            std::cout << "Preset: " << varevor::EscapeForTerminal(presetName, false) << "\n";
        varevor::PrintSettings(std::cout, stored.transfer);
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
        const std::string which = options.source.empty() ? "source" : "destination";
        PrintMessage("Error", "no " + which + " directory: give --" + which +
                                  " or store one with the desktop program");
        return kBadUsage;
    }
    // Every report path is checked before anything is written, so a refused
    // one costs nothing, not even in a dry run.
    const ReportRequest json{"--json", "JSON", jsonOption, jsonReport};
    const ReportRequest csv{"--csv", "CSV", csvOption, csvReport};
    if (sorting) {
        const std::string refused = RefuseReportPaths(
            json, csv, varevor::RunPlaces{options.source, options.destination, data.directory},
            report);
        if (!refused.empty()) {
            PrintError(refused);
            return kBadUsage;
        }
    }
    options.showReport = report;
    // A dry run never copies, so there is nothing to ask after the report.
    options.continueAfterReport = yes || (sorting && dryRun);
    options.timings = sorting && timings;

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
    varevor::RunContext context{ui, data.directory, false, {}, nullptr};
    // The desktop program's choice in varevor.toml, unless the command line
    // says otherwise.
    context.transfer = stored.transfer;
    if (!modeName.empty()) varevor::ParseTransferMode(modeName, context.transfer.mode);
    if (skipIdentical) context.transfer.skipIdentical = true;
    if (copyIdentical) context.transfer.skipIdentical = false;
    if (sorting) {
        context.dryRun = dryRun;
        varevor::PerformCopy(context);
        ui.ReportPeakMemory();
        const bool reportsWritten = WriteReports(context, json, csv);
        // Read after the reports: a signal during their writing counts too.
        const int signal = ui.ReceivedSignal();
        TellLateSignal(context.outcome, signal);
        const int code = CheckStandardOutput(ExitCodeOf(context.outcome, signal));
        return code == kSuccess && !reportsWritten ? kCopyFailed : code;
    }
    const int copyAllResult = varevor::PerformNewCopy(context);
    const int signal = ui.ReceivedSignal();
    TellLateSignal(context.outcome, signal);
    if (copyAllResult != 0 && signal == 0) return kCopyFailed;
    return CheckStandardOutput(ExitCodeOf(context.outcome, signal));
}

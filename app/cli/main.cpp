// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli: the sorting run and the copy-all command without a display.

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/cli/settings_printer.h"
#include "app/version/version.h"
#include "app/ui/console_ui.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/copy_all.h"
#include "run/escape_text.h"
#include "run/run_driver.h"
#include "run/run_report.h"
#include "run/run_lock.h"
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
    "those files. \"varevor.log\" and \"results.txt\" are written to the data directory.\n\n"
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
    "already is what the mode would make: for copy and reflink the same size and\n"
    "modification time (copies keep the source's), its bytes compared where the times\n"
    "differ, or always with --skip-identical=content; for hardlink the same file, for\n"
    "symlink a link to the same path.\n\n"
    "Exit codes: 0 success, 1 one or more files could not be copied (or the source\n"
    "directory could not be read, another run holds the data directory, stdout could\n"
    "not be written, or a --json/--csv report could not be written), 2 bad usage,\n"
    "130 cancelled by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP.";

void PrintMessage(std::string_view title, std::string_view text) {
    std::string line = varevor::EscapeForTerminal(title, false);
    line += ": ";
    line += varevor::EscapeForTerminal(text, true);
    if (line.back() != '\n') line += '\n';
    std::cerr << line;
}

int ExitCodeOf(const varevor::RunOutcome& outcome, int cancelSignal) {
    // A cancel by a signal ends as the signal would have: 128 + its number.
    if (outcome.cancelled) return cancelSignal != 0 ? 128 + cancelSignal : kCancelled;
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
    const auto write = [&](const std::string& path, const char* kind, std::string text) {
        if (path.empty()) return;
        std::string error;
        if (!varevor::WriteRunReport(path, text, error)) {
            std::cerr << "Error: could not write the " << kind << " report " << path << ": " << error
                      << "\n";
            written = false;
        }
    };
    write(jsonPath, "JSON", jsonPath.empty() ? std::string() : varevor::JsonRunReport(context));
    write(csvPath, "CSV", csvPath.empty() ? std::string() : varevor::CsvRunReport(context));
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
        "sort", "Sort the source directory and copy the best file of every game.");
    sort->add_option("--source", source, "Source directory (default: the stored one)");
    sort->add_option("--destination", destination, "Destination directory (default: the stored one)");
    sort->add_flag("--report", report,
                   "Write results.txt and print it before copying; copy only after --yes or a \"y\" "
                   "typed at the terminal");
    sort->add_flag("--yes", yes, "With --report: copy without asking");
    sort->add_flag("--dry-run", dryRun,
                   "Run every stage up to varevor.log and results.txt and copy nothing");
    std::string preset;
    sort->add_option("--preset", preset,
                     "Score and select by this preset instead of the stored settings (the stored "
                     "directories still apply); nothing is written to the settings files");
    bool timings = false;
    sort->add_flag("--timings", timings,
                   "Print how long every stage took and the peak memory, on stderr");
    std::string jsonReport;
    std::string csvReport;
    sort->add_option("--json", jsonReport,
                     "Write every candidate, its points, result and what happened to it as JSON");
    sort->add_option("--csv", csvReport, "The same report as CSV (RFC 4180)");

    std::string modeName;
    std::string skipIdentical;  // "quick" or "content" when given
    bool copyIdentical = false;
    const auto addTransferOptions = [&](CLI::App* command) {
        command->add_option("--mode", modeName,
                            "How files reach the destination (default: the desktop program's "
                            "choice in varevor.toml, else copy)")
            ->check(CLI::IsMember({"copy", "hardlink", "symlink", "reflink"}));
        // A bare flag is the quick check; "=content" compares the bytes.
        CLI::Option* skip =
            command
                ->add_flag("--skip-identical", skipIdentical,
                           "Leave destination files alone that are already identical: of the "
                           "same size and modification time, or with =content of the same "
                           "bytes (default: the desktop program's choice in varevor.toml, else "
                           "off)")
                ->transform(CLI::Validator(
                    [](std::string& value) {
                        if (value == "true") value = "quick";
                        return value == "quick" || value == "content"
                                   ? std::string()
                                   : "takes =quick or =content, not " + value;
                    },
                    "", ""))
                ->option_text("[=quick|content]");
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
    show->add_option("--preset", showPreset, "Print the settings of this preset instead");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kSuccess : kBadUsage;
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
        PrintMessage("Error", lockError);
        return kCopyFailed;
    }

    varevor::ConsoleUi ui(options);
    ui.InstallInterruptHandler();
    varevor::RunContext context{ui, data.directory, false, {}, nullptr};
    // The desktop program's choice in varevor.toml, unless the command line
    // says otherwise.
    context.transfer = stored.transfer;
    if (!modeName.empty()) varevor::ParseTransferMode(modeName, context.transfer.mode);
    if (!skipIdentical.empty()) {
        context.transfer.skipIdentical = true;
        varevor::ParseIdenticalCheck(skipIdentical, context.transfer.identicalCheck);
    }
    if (copyIdentical) context.transfer.skipIdentical = false;
    if (sorting) {
        context.dryRun = dryRun;
        varevor::PerformCopy(context);
        ui.ReportPeakMemory();
        const bool reportsWritten = WriteReports(context, jsonReport, csvReport);
        const int code = CheckStandardOutput(ExitCodeOf(context.outcome, ui.ReceivedSignal()));
        return code == kSuccess && !reportsWritten ? kCopyFailed : code;
    }
    if (varevor::PerformNewCopy(context) != 0) return kCopyFailed;
    return CheckStandardOutput(ExitCodeOf(context.outcome, ui.ReceivedSignal()));
}

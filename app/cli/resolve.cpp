// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/resolve.h"

#include <unistd.h>

#include <cstring>

#include "app/cli/cli_output.h"
#include "app/cli/sort_reports.h"
#include "app/ui/terminal_colour.h"
#include "app/ui/terminal_question.h"
#include "app/version/version.h"
#include "engine/text_field.h"
#include "run/destination_check.h"
#include "run/report/debug_log.h"
#include "run/report/results_report.h"
#include "run/select/file_limit.h"
#include "settings/data_directory.h"
#include "settings/presets.h"

namespace varevor {
namespace {

// The preset named by the command's own --preset, whether it was given.
struct PresetArgument {
    std::string name;
    bool given = false;
};

PresetArgument PresetOf(const CliOptions& cli, const CliCommands& commands) {
    const bool show = commands.show->parsed();
    const CLI::Option* option = show ? commands.showPresetOption : commands.presetOption;
    return {show ? cli.showPreset : cli.preset, option->count() != 0};
}

std::string EmptyPresetRefusal() {
    std::string known;
    for (const std::string& name : PresetNames()) known += (known.empty() ? "" : ", ") + name;
    return "--preset \"\" names no preset: give one of " +
           (known.empty() ? std::string("the presets") : known);
}

// --clone-list over the preset's or the stored choice; the user's own
// groups stay.
void ResolveCloneList(const CliOptions& cli, const CliCommands& commands,
                      CloneListSetting& groups) {
    const CLI::Option* option =
        commands.show->parsed() ? commands.showCloneListOption : commands.cloneListOption;
    if (option == nullptr || option->count() == 0) return;
    groups.mode = CloneListModeOf(cli.cloneList);
    const bool listed =
        groups.mode == CloneListSetting::Mode::Named || groups.mode == CloneListSetting::Mode::File;
    groups.value = listed ? cli.cloneList : std::string();
    groups.givenBy = "--clone-list";
}

// Reads the stored settings of the data directory and puts the preset's
// tables in their place when one is given.
Resolution<ResolvedSettings> ResolveSettings(const CliOptions& cli, const CliCommands& commands) {
    const PresetArgument preset = PresetOf(cli, commands);
    if (preset.given && preset.name.empty()) return CliRefusal{kExitBadUsage, EmptyPresetRefusal()};
    const DataDirectoryChoice data = ResolveDataDirectory(cli.dataDir);
    if (!data.error.empty()) return CliRefusal{kExitBadUsage, data.error};
    ResolvedSettings resolved;
    resolved.dataDirectory = data.directory;
    resolved.presetName = preset.name;
    resolved.presetGiven = preset.given;
    // A first start is normal, not an error: a sort says so once
    // (first_start_note.h), and only where the stored tables are used.
    const SettingsContext settingsContext{data.directory, PrintMessage, nullptr};
    resolved.settings = DefaultStoredSettings();
    const SettingsFileState state = ReadOptionInfo(settingsContext, resolved.settings);
    resolved.settingsFileRead = state == SettingsFileState::Read;
    resolved.stored = ReadSidecar(settingsContext);
    const bool storedTablesUsed = !preset.given && !commands.copyAll->parsed() &&
                                  !commands.import->parsed() && !commands.exportTo->parsed();
    resolved.firstStart = state == SettingsFileState::Missing && storedTablesUsed &&
                          !resolved.stored.firstStartTold && !cli.quiet;
    // How archives are taken: the preset's choice where one is given, else
    // the stored one.
    resolved.archives = resolved.stored.archives;
    resolved.groups = resolved.stored.groups;
    resolved.groups.givenBy = SIDECAR_FILE_NAME;
    if (!preset.given) {
        resolved.settings.selection.releaseRules = resolved.stored.releases;
        ResolveCloneList(cli, commands, resolved.groups);
        return resolved;
    }
    Preset chosen;
    std::string error;
    if (!LoadPresetArgument(preset.name, chosen, error)) return CliRefusal{kExitBadUsage, error};
    ApplyPreset(chosen, resolved.settings.selection);
    resolved.archives = chosen.archives;
    resolved.groups.mode = chosen.groups.mode;
    resolved.groups.value = chosen.groups.value;
    resolved.groups.givenBy = "the preset " + preset.name;
    ResolveCloneList(cli, commands, resolved.groups);
    return resolved;
}

// The directory given on the command line, else the one stored.
std::string GivenOrStored(const std::string& given, std::string_view stored) {
    return given.empty() ? std::string(stored) : given;
}

std::string MissingDirectory(const ConsoleOptions& console, bool destinationNeeded) {
    if (!console.source.empty() && (!console.destination.empty() || !destinationNeeded)) return {};
    const std::string which = console.source.empty() ? "source" : "destination";
    return "no " + which + " directory: give --" + which + " or store one with the desktop program";
}

// Checked before anything is scored: a destination that cannot take files
// would fail every one of them, after the whole run.
std::string UnusableDestination(const std::string& destination, bool sorting) {
    if (destination.empty()) return {};
    const int problem = DestinationError(destination);
    if (problem == 0) return {};
    return "Could not use the destination directory " + destination + ": " +
           std::strerror(problem) +
           (sorting ? " - nothing was scored or copied" : " - no files copied");
}

// The desktop program's choice in varevor.toml, unless the command line
// says otherwise.
TransferOptions ResolveTransfer(const CliOptions& cli, const TransferOptions& stored) {
    TransferOptions transfer = stored;
    if (!cli.modeName.empty()) ParseTransferMode(cli.modeName, transfer.mode);
    if (!cli.skipIdentical.empty()) {
        transfer.skipIdentical = true;
        ParseIdenticalCheck(cli.skipIdentical, transfer.identicalCheck);
    }
    if (cli.copyIdentical) transfer.skipIdentical = false;
    if (!cli.repackName.empty()) ParseMemberRepack(cli.repackName, transfer.repack);
    return transfer;
}

// The desktop program's choice of how far to look, unless the command line
// says otherwise.
ScanOptions ResolveScan(const CliOptions& cli, const ResolvedSettings& settings) {
    ScanOptions scan;
    scan.recursive = (settings.stored.scan.recursive || cli.recursive) && !cli.noRecursive;
    scan.foldersAreGames = settings.stored.scan.foldersAreGames || cli.foldersAreGames;
    scan.archives = settings.archives;
    if (!cli.archivesName.empty()) ParseArchiveMode(cli.archivesName, scan.archives.mode);
    return scan;
}

// The console's choices and what the run works with, once the directories
// are known.
void FillRun(const CliOptions& cli, const ResolvedSettings& settings, bool sorting,
             ResolvedRun& run) {
    ConsoleOptions& console = run.console;
    console.showReport = cli.report;
    // A dry run never copies, so there is nothing to ask after the report.
    console.continueAfterReport = cli.yes || (sorting && cli.dryRun);
    console.timings = sorting && cli.timings;
    console.quiet = cli.quiet;
    console.verbose = cli.verbose;
    console.dryRun = cli.dryRun;
    const ColourChoice colour = ColourChoiceNamed(cli.color).value_or(ColourChoice::Auto);
    console.colourMessages = UseColourOn(colour, STDERR_FILENO);
    console.colourReport = UseColourOn(colour, STDOUT_FILENO);
    // Which settings the run used, for the summary and the JSON report.
    const std::string settingsFile = SettingsFilePath(settings.dataDirectory).string();
    const std::string& presetName = settings.presetName;
    console.settings = (settings.settingsFileRead ? settingsFile : std::string("the defaults")) +
                       (presetName.empty() ? std::string() : ", preset " + presetName);
    run.dataDirectory = settings.dataDirectory;
    run.selection = settings.settings.selection;
    run.transfer = ResolveTransfer(cli, settings.stored.transfer);
    console.mode = run.transfer.mode;
    run.scan = ResolveScan(cli, settings);
    const std::string& preset =
        settings.presetGiven ? settings.presetName : settings.stored.preset.name;
    run.fileLimit = RunFileLimit(settings.stored.fileLimit, preset,
                                 !run.scan.recursive && !run.scan.foldersAreGames);
    run.groups = settings.groups;
    run.identity = {kVersion, presetName, settings.settingsFileRead ? settingsFile : std::string()};
}

// The directories of a sort or a copy-all, given or stored; a refusal when
// one the command needs is missing.
Resolution<ResolvedRun> ResolveDirectories(const std::string& source,
                                           const std::string& destination,
                                           const ResolvedSettings& settings,
                                           bool destinationNeeded) {
    ResolvedRun run;
    run.console.source = GivenOrStored(source, FieldText(settings.settings.source));
    run.console.destination = GivenOrStored(destination, FieldText(settings.settings.destination));
    const std::string missing = MissingDirectory(run.console, destinationNeeded);
    if (!missing.empty()) return CliRefusal{kExitBadUsage, missing};
    return run;
}

// The program's own files are never the target of an export, also with
// --force: replacing one would lose the settings or the run's record.
std::string DataDirectoryFileRefusal(const std::string& path, const ResolvedSettings& settings) {
    const char* const own[] = {SETTINGS_FILE_NAME, SIDECAR_FILE_NAME, DEBUG_LOG_FILE_NAME,
                               RESULTS_FILE_NAME};
    std::error_code error;
    for (const char* name : own) {
        if (std::filesystem::equivalent(path, settings.dataDirectory / name, error)) {
            return path + " is refused: it is " + name + " of the data directory";
        }
    }
    return {};
}

}  // namespace

Resolution<ResolvedSettings> ResolveSettingsShow(const CliOptions& cli,
                                                 const CliCommands& commands) {
    return ResolveSettings(cli, commands);
}

Resolution<ResolvedCatalog> ResolveCatalog(const CliOptions& cli) {
    const DataDirectoryChoice data = ResolveDataDirectory(cli.dataDir);
    if (!data.error.empty()) return CliRefusal{kExitBadUsage, data.error};
    return ResolvedCatalog{data.directory};
}

Resolution<ResolvedSort> ResolveSort(const CliOptions& cli, const CliCommands& commands) {
    // The question before the copy is asked on the terminal; without one,
    // only --yes can answer it, and saying so now beats a run that ends at
    // an unanswerable question.
    if (cli.report && !cli.yes && !cli.dryRun && !HaveTerminal()) {
        return CliRefusal{kExitBadUsage,
                          "--report asks on the terminal before copying, and there is no "
                          "terminal: add --yes to copy without asking, or --dry-run to copy "
                          "nothing"};
    }
    Resolution<ResolvedSettings> settings = ResolveSettings(cli, commands);
    if (auto* refusal = std::get_if<CliRefusal>(&settings)) return *refusal;
    const ResolvedSettings& resolved = std::get<ResolvedSettings>(settings);
    Resolution<ResolvedRun> run =
        ResolveDirectories(cli.source, cli.destination, resolved, !cli.dryRun);
    if (auto* refusal = std::get_if<CliRefusal>(&run)) return *refusal;
    ResolvedSort sort;
    sort.run = std::move(std::get<ResolvedRun>(run));
    sort.dryRun = cli.dryRun;
    sort.quiet = cli.quiet;
    sort.firstStartNote = resolved.firstStart;
    sort.json = {"--json", "JSON", commands.jsonOption->count() != 0, cli.jsonReport};
    sort.csv = {"--csv", "CSV", commands.csvOption->count() != 0, cli.csvReport};
    sort.activePreset = resolved.presetGiven ? resolved.presetName : resolved.stored.preset.name;
    // Every report path is checked before anything is written, so a refused
    // one costs nothing, not even in a dry run.
    const ConsoleOptions& console = sort.run.console;
    const std::string refused = RefuseReportPaths(
        sort.json, sort.csv, RunPlaces{console.source, console.destination, resolved.dataDirectory},
        cli.report);
    if (!refused.empty()) return CliRefusal{kExitBadUsage, refused};
    const std::string unusable = UnusableDestination(console.destination, true);
    if (!unusable.empty()) return CliRefusal{kExitFailed, unusable};
    FillRun(cli, resolved, true, sort.run);
    return sort;
}

Resolution<ResolvedCopyAll> ResolveCopyAll(const CliOptions& cli, const CliCommands& commands) {
    // As with sort --report: a question nobody can answer is refused now,
    // not after the listing.
    if (!cli.yes && !cli.dryRun && !HaveTerminal()) {
        return CliRefusal{kExitBadUsage,
                          "copy-all asks on the terminal before copying, and there is no "
                          "terminal: add --yes to copy without asking, or --dry-run to copy "
                          "nothing"};
    }
    Resolution<ResolvedSettings> settings = ResolveSettings(cli, commands);
    if (auto* refusal = std::get_if<CliRefusal>(&settings)) return *refusal;
    const ResolvedSettings& resolved = std::get<ResolvedSettings>(settings);
    Resolution<ResolvedRun> run =
        ResolveDirectories(cli.copySource, cli.copyDestination, resolved, true);
    if (auto* refusal = std::get_if<CliRefusal>(&run)) return *refusal;
    ResolvedCopyAll copyAll{std::move(std::get<ResolvedRun>(run)), cli.dryRun, cli.yes};
    const std::string unusable = UnusableDestination(copyAll.run.console.destination, false);
    if (!unusable.empty()) return CliRefusal{kExitFailed, unusable};
    FillRun(cli, resolved, false, copyAll.run);
    return copyAll;
}

Resolution<ResolvedImport> ResolveSettingsImport(const CliOptions& cli) {
    const DataDirectoryChoice data = ResolveDataDirectory(cli.dataDir);
    if (!data.error.empty()) return CliRefusal{kExitBadUsage, data.error};
    ResolvedImport resolved;
    resolved.dataDirectory = data.directory;
    std::string error;
    if (!LoadPresetArgument(cli.importFile, resolved.preset, error)) {
        return CliRefusal{kExitBadUsage, error};
    }
    return resolved;
}

Resolution<ResolvedExport> ResolveSettingsExport(const CliOptions& cli,
                                                 const CliCommands& commands) {
    Resolution<ResolvedSettings> settings = ResolveSettings(cli, commands);
    if (auto* refusal = std::get_if<CliRefusal>(&settings)) return *refusal;
    ResolvedExport resolved{std::move(std::get<ResolvedSettings>(settings)), cli.exportFile,
                            cli.force};
    const std::string refused = DataDirectoryFileRefusal(resolved.path, resolved.settings);
    if (!refused.empty()) return CliRefusal{kExitBadUsage, refused};
    // Said before anything is written, with the exit code of a refused
    // argument; the writer checks again.
    std::error_code error;
    if (!resolved.replace &&
        std::filesystem::exists(std::filesystem::symlink_status(resolved.path, error))) {
        return CliRefusal{kExitBadUsage, resolved.path +
                                             " already exists: nothing was written "
                                             "(--force replaces it)"};
    }
    return resolved;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The second step of the command line: the parsed arguments resolved to
// what a command needs (the data directory, the settings and the preset,
// the directories, the transfer, the scan and the reports), with every
// check that can refuse the command made before anything runs.

#include <filesystem>
#include <string>
#include <variant>

#include "app/cli/cli_options.h"
#include "app/ui/console_ui.h"
#include "run/run_context.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

namespace varevor {

// Why a command does not run: the error line it prints and its exit code.
struct CliRefusal {
    int code = kExitBadUsage;
    std::string text;
};

// The settings every command starts from: the stored ones, or a preset's
// tables in their place.
struct ResolvedSettings {
    std::filesystem::path dataDirectory;
    StoredSettings settings;
    SidecarSettings stored;
    ArchiveOptions archives;  // the preset's where one is given, else the stored ones
    // The clone list: --clone-list, else the preset's where one is given,
    // else the stored one; the user's groups are always the stored ones.
    CloneListSetting groups;
    std::string presetName;
    bool presetGiven = false;
    bool settingsFileRead = false;
    // There is no varevor.dat, the stored tables are used and the first
    // start has not been told yet (nor is the command quiet).
    bool firstStart = false;
};

// A report the sort writes besides its own files: --json or --csv.
struct ReportChoice {
    const char* option = "";  // "--json"
    const char* kind = "";    // "JSON"
    bool given = false;
    std::string path;  // "-" for standard output
};

// What a run (a sort or a copy-all) needs, resolved.
struct ResolvedRun {
    std::filesystem::path dataDirectory;
    ConsoleOptions console;
    SelectionSettings selection;
    TransferOptions transfer;
    ScanOptions scan;
    int fileLimit = 0;  // the most matching files the run takes, 0 for every one
    RunIdentity identity;
    CloneListSetting groups;
};

struct ResolvedSort {
    ResolvedRun run;
    bool dryRun = false;
    bool quiet = false;
    bool firstStartNote = false;  // say once that the defaults are used, and how to choose
    ReportChoice json;
    ReportChoice csv;
    // The preset the tables came from (--preset, else the stored one); ""
    // when not known.
    std::string activePreset;
};

struct ResolvedCopyAll {
    ResolvedRun run;
    bool dryRun = false;
    bool yes = false;  // copy without asking
};

// settings import: the preset to store and where.
struct ResolvedImport {
    std::filesystem::path dataDirectory;
    Preset preset;
};

// settings export: the stored settings and the file to write them to.
struct ResolvedExport {
    ResolvedSettings settings;
    std::string path;
    bool replace = false;  // --force
};

// What the catalog commands need: the data directory alone.
struct ResolvedCatalog {
    std::filesystem::path dataDirectory;
};

template <typename Resolved>
using Resolution = std::variant<Resolved, CliRefusal>;

Resolution<ResolvedSettings> ResolveSettingsShow(const CliOptions& cli,
                                                 const CliCommands& commands);
Resolution<ResolvedCatalog> ResolveCatalog(const CliOptions& cli);
Resolution<ResolvedSort> ResolveSort(const CliOptions& cli, const CliCommands& commands);
Resolution<ResolvedCopyAll> ResolveCopyAll(const CliOptions& cli, const CliCommands& commands);
Resolution<ResolvedImport> ResolveSettingsImport(const CliOptions& cli);
Resolution<ResolvedExport> ResolveSettingsExport(const CliOptions& cli,
                                                 const CliCommands& commands);

}  // namespace varevor

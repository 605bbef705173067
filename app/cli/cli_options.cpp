// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/cli_options.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "app/cli/command_suggestion.h"
#include "app/cli/help_format.h"
#include "app/version/version.h"
#include "settings/presets.h"

namespace varevor {
namespace {

// One line under the usage line; the whole story is the manual page's
// (packaging/varevor-cli.1.scd).
constexpr const char* kDescription =
    "Pick the best dump of every game in a ROM directory and copy it.";

std::string Footer() {
    constexpr std::size_t kDescriptionColumn = 14;
    std::string presets;
    for (const std::string& name : PresetNames()) {
        Preset preset;
        std::string error;
        std::string line = "  " + name;
        if (LoadPreset(name, preset, error) && !preset.description.empty()) {
            line.resize(std::max(line.size() + 2, kDescriptionColumn), ' ');
            line += preset.description;
        }
        presets += line + "\n";
    }
    if (presets.empty()) presets = "  (none installed)\n";
    return "Presets:\n" + presets +
           "\n"
           "Settings and logs live in the data directory: the program's own, else "
           "$XDG_CONFIG_HOME/varevor (settings show names it).\n"
           "Exit status: 0 done, 1 failures, 2 bad usage, 3 answered no, 130 cancelled.\n"
           "The whole story: man varevor-cli.\n"
           "\n"
           "Examples:\n"
           "  $ varevor-cli sort -n --report ~/roms/incoming ~/roms/best\n"
           "      Score everything, page the report, copy nothing.\n"
           "  $ varevor-cli sort ~/roms/incoming ~/roms/best\n"
           "      Copy the best file of every game.\n"
           "  $ varevor-cli sort -n --recursive --preset no-intro ~/roms ~/roms-best\n"
           "      Score a tree of one folder per system by a preset.\n"
           "  $ varevor-cli help sort\n"
           "      The options of one command.";
}

// Source and destination as words after the command, or as options; the
// same directory given both ways is one too many.
std::optional<int> TakeDirectoryWords(CliOptions& o, std::string& source, std::string& destination,
                                      const char* command) {
    if ((!o.sourceWord.empty() && !source.empty()) ||
        (!o.destinationWord.empty() && !destination.empty())) {
        std::cerr << "Error: " << command
                  << ": give each directory once, as a word or with --source/--destination\n";
        return kExitBadUsage;
    }
    if (!o.sourceWord.empty()) source = o.sourceWord;
    if (!o.destinationWord.empty()) destination = o.destinationWord;
    return std::nullopt;
}

// The options of the program itself, before any command.
void DefineProgramOptions(CLI::App& app, CliOptions& o) {
    // Subcommands take the formatter of their parent when they are made.
    app.formatter(std::make_shared<WrappingHelpFormatter>(HelpWidth()));
    app.description(kDescription);
    app.require_subcommand(1);
    app.fallthrough();
    app.set_version_flag("--version", std::string("varevor-cli ") + kVersion,
                         "Print the version and exit");
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");
    app.add_option("--data-dir", o.dataDir, "Where settings and logs are kept")->type_name("DIR");
    CLI::Option* quiet =
        app.add_flag("-q,--quiet", o.quiet, "Only errors, warnings and the question; no notes");
    app.add_flag("-v,--verbose", o.verbose, "Name every file as it is put in place")
        ->excludes(quiet);
    app.add_option("--color", o.color, "Colour: auto (on a terminal), always or never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}).description(""));
}

// How files reach the destination: the options sort and copy-all share.
void AddTransferOptions(CLI::App* command, CliOptions& o) {
    command
        ->add_option("--mode", o.modeName, "copy, hardlink, symlink or reflink (default: stored)")
        ->type_name("MODE")
        ->check(CLI::IsMember({"copy", "hardlink", "symlink", "reflink"}).description(""));
    // A bare flag is the quick check; "=content" compares the bytes.
    CLI::Option* skip = command
                            ->add_flag("--skip-identical", o.skipIdentical,
                                       "Skip identical files; HOW: quick, or content")
                            ->transform(CLI::Validator(
                                [](std::string& value) {
                                    if (value == "true") value = "quick";
                                    return value == "quick" || value == "content"
                                               ? std::string()
                                               : "takes =quick or =content, not " + value;
                                },
                                "", ""))
                            ->option_text("[=HOW]");
    command->add_flag("--no-skip-identical", o.copyIdentical, "Transfer identical files again")
        ->excludes(skip);
}

// The directories given as words instead of --source and --destination.
void AddDirectoryWords(CLI::App* command, CliOptions& o) {
    command->add_option("SOURCE", o.sourceWord, "The source directory, or --source")
        ->type_name("DIR");
    command
        ->add_option("DESTINATION", o.destinationWord,
                     "The destination directory, or --destination")
        ->type_name("DIR");
}

// Sort's directories, the question, the dry run and the preset.
void AddSortRunOptions(CLI::App* sort, CliOptions& o, CliCommands& commands) {
    sort->group("Commands");
    sort->add_option("--source", o.source, "Source directory (default: the stored one)")
        ->type_name("DIR");
    sort->add_option("--destination", o.destination,
                     "Existing destination (default: the stored one)")
        ->type_name("DIR");
    sort->add_flag("--report", o.report, "Show the results and the summary, then ask");
    sort->add_flag("-y,--yes", o.yes, "Copy without asking (harmless without --report)");
    sort->add_flag("-n,--dry-run", o.dryRun, "Write the log, results and summary; copy nothing");
    commands.presetOption =
        sort->add_option("--preset", o.preset, "Score by this preset (a name or a file)")
            ->type_name("PRESET");
}

// How far sort looks and how it takes archives.
void AddSortScanOptions(CLI::App* sort, CliOptions& o, CliCommands& commands) {
    CLI::Option* recursive = sort->add_flag("--recursive", o.recursive,
                                            "Include subfolders: every folder below the source");
    sort->add_flag("--no-recursive", o.noRecursive, "Only the source's own files and game folders")
        ->excludes(recursive);
    sort->add_flag("--folders-are-games", o.foldersAreGames, "Take every folder for one game");
    sort->add_option("--archives", o.archivesName, "Open merged archives: merged, or whole")
        ->type_name("MODE")
        ->check(CLI::IsMember({"merged", "whole"}).description(""));
    sort->add_option("--repack", o.repackName, "Extract members as one-file zips: zip, or none")
        ->type_name("HOW")
        ->check(CLI::IsMember({"none", "zip"}).description(""));
    commands.cloneListOption = sort->add_option("--clone-list", o.cloneList,
                                                "Clone list: auto, none, a list's name or a file")
                                   ->type_name("LIST");
}

// The timings and the reports sort writes besides its own files.
void AddSortReportOptions(CLI::App* sort, CliOptions& o, CliCommands& commands) {
    sort->add_flag("--timings", o.timings, "Print each stage's time and the peak memory");
    commands.jsonOption =
        sort->add_option("--json", o.jsonReport, "Write the JSON report to FILE (-: stdout)")
            ->type_name("FILE");
    commands.csvOption =
        sort->add_option("--csv", o.csvReport, "Write the CSV report to FILE (-: stdout)")
            ->type_name("FILE");
}

void DefineSort(CLI::App& app, CliOptions& o, CliCommands& commands) {
    commands.sort = app.add_subcommand(
        "sort",
        "Sort the source directory and copy the best file of every game. Writes varevor.log to "
        "the data directory, and results.txt with --report or --dry-run.");
    CLI::App* sort = commands.sort;
    AddSortRunOptions(sort, o, commands);
    AddSortScanOptions(sort, o, commands);
    AddSortReportOptions(sort, o, commands);
    AddTransferOptions(sort, o);
    AddDirectoryWords(sort, o);
}

void DefineCopyAll(CLI::App& app, CliOptions& o, CliCommands& commands) {
    commands.copyAll = app.add_subcommand(
        "copy-all", "Copy every file of the source directory, unscored, after asking.");
    CLI::App* copyAll = commands.copyAll;
    copyAll->group("Commands");
    copyAll->add_option("--source", o.copySource, "Source directory (default: the stored one)")
        ->type_name("DIR");
    copyAll
        ->add_option("--destination", o.copyDestination,
                     "Existing destination (default: the stored one)")
        ->type_name("DIR");
    copyAll->add_flag("-y,--yes", o.yes, "Copy without asking");
    copyAll->add_flag("-n,--dry-run", o.dryRun, "Print the summary and copy nothing");
    AddTransferOptions(copyAll, o);
    AddDirectoryWords(copyAll, o);
}

// settings import and settings export: preset files in and out of the
// stored settings.
void DefineImportExport(CliCommands& commands, CliOptions& o) {
    commands.import = commands.settings->add_subcommand(
        "import", "Store a preset's tables and choices as the settings.");
    commands.import->group("Commands");
    commands.import
        ->add_option("PRESET", o.importFile,
                     "A preset's name or a preset file (a path or NAME.toml)")
        ->type_name("PRESET")
        ->required();
    commands.exportTo = commands.settings->add_subcommand(
        "export", "Write the stored tables and choices as a preset file.");
    commands.exportTo->group("Commands");
    commands.exportTo->add_option("FILE", o.exportFile, "The preset file to write")
        ->type_name("FILE")
        ->required();
    commands.exportTo->add_flag("--force", o.force, "Replace FILE when it exists");
}

// What runs learnt of the collections (the archives' listings), kept in the
// data directory.
void DefineCatalog(CLI::App& app, CliCommands& commands) {
    commands.catalog =
        app.add_subcommand("catalog", "Show or clear the catalog of what runs have read.");
    commands.catalog->group("Commands");
    commands.catalog->require_subcommand(1);
    commands.catalogShow = commands.catalog->add_subcommand(
        "show", "Print the catalog's place, size, entries and collections.");
    commands.catalogShow->group("Commands");
    commands.catalogClear = commands.catalog->add_subcommand(
        "clear", "Remove the catalog; the next run reads every archive afresh.");
    commands.catalogClear->group("Commands");
}

void DefineSettingsAndHelp(CLI::App& app, CliOptions& o, CliCommands& commands) {
    commands.settings =
        app.add_subcommand("settings", "Show, import or export the stored settings.");
    commands.settings->group("Commands");
    commands.settings->require_subcommand(1);
    commands.show = commands.settings->add_subcommand(
        "show", "Print every setting, the data directory and the transfer mode.");
    commands.show->group("Commands");
    commands.showPresetOption =
        commands.show
            ->add_option("--preset", o.showPreset, "Print a preset's settings (a name or a file)")
            ->type_name("PRESET");
    commands.showCloneListOption =
        commands.show
            ->add_option("--clone-list", o.cloneList,
                         "Print them with this clone list, as sort takes it")
            ->type_name("LIST");

    DefineImportExport(commands, o);
    DefineCatalog(app, commands);

    commands.help = app.add_subcommand("help", "Print the help of a command: help sort.");
    commands.help->group("Commands");
    commands.help->add_option("COMMAND", o.helpTopic, "The command, e.g. sort or settings show")
        ->type_name("");
}

// The innermost command the parse entered that needs a command after it
// and got none ("varevor-cli", "varevor-cli settings"); null when there is
// none such. `name` gets its name as typed, "varevor-cli settings".
const CLI::App* CommandLackingCommand(const CLI::App& app, std::string& name) {
    const CLI::App* current = &app;
    name = app.get_name();
    for (;;) {
        const std::vector<const CLI::App*> parsed =
            current->get_subcommands([](const CLI::App* command) { return command->parsed(); });
        if (parsed.empty()) break;
        current = parsed.front();
        name += " " + current->get_name();
    }
    return current->get_require_subcommand_min() > 0 ? current : nullptr;
}

}  // namespace

CliCommands DefineCommandLine(CLI::App& app, CliOptions& o) {
    DefineProgramOptions(app, o);
    CliCommands commands;
    DefineSort(app, o, commands);
    DefineCopyAll(app, o, commands);
    DefineSettingsAndHelp(app, o, commands);
    CLI::App* const sort = commands.sort;
    // The presets and examples close the program's help and the help of
    // sort, which uses them; set after the commands, which would inherit
    // them otherwise.
    app.footer(Footer());
    sort->footer(Footer());
    return commands;
}

std::optional<int> ParseCommandLine(CLI::App& app, const CliCommands& commands, CliOptions& o,
                                    int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const UnknownCommand unknown = FindUnknownCommand(args);
    if (!unknown.word.empty()) {
        const std::string nearest = NearestName(unknown.word, unknown.expected);
        std::cerr << "Error: \"" << unknown.word << "\" is no command of varevor-cli"
                  << (nearest.empty() ? "" : " - did you mean \"" + nearest + "\"?") << "\n"
                  << "Run with --help for more information.\n";
        return kExitBadUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::RequiredError& error) {
        // No command: the list of commands, on stderr, since nothing was
        // asked for and stdout may be a script's; usage errors exit 2.
        std::string name;
        if (const CLI::App* command = CommandLackingCommand(app, name)) {
            std::cerr << CommandList(*command, name);
            return kExitBadUsage;
        }
        app.exit(error);
        return kExitBadUsage;
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kExitSuccess : kExitBadUsage;
    }
    if (commands.sort->parsed()) {
        if (auto code = TakeDirectoryWords(o, o.source, o.destination, "sort")) return code;
    }
    if (commands.copyAll->parsed()) {
        if (auto code = TakeDirectoryWords(o, o.copySource, o.copyDestination, "copy-all")) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace varevor

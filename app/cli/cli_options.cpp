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

// Paragraphs are wrapped to the terminal when printed: one paragraph per
// line here; lines that start with a blank are printed as they are.
constexpr const char* kDescription =
    "varevor-cli - pick the best dump of every game in a ROM directory and copy it.\n"
    "\n"
    "Settings come from \"varevor.dat\" and \"varevor.toml\" in the data directory (the "
    "defaults when they are missing); edit them with the desktop program, or use a preset "
    "(--preset, listed below) instead. The command line never writes those files. Without "
    "\"varevor.dat\" a note says the defaults are used, except where the stored settings do "
    "not count (--preset, copy-all). Every sort writes \"varevor.log\" to the data directory; "
    "\"results.txt\" is written only with --report or --dry-run.\n"
    "\n"
    "Messages go to stderr as \"Title: text\"; before anything is copied, and at the end of "
    "a dry run, a summary on stderr counts the games, the chosen, excluded, below-cutoff and "
    "outranked files, the bytes to copy, and names the destination, the report, the log and "
    "the settings used. While a run works, a progress line (\"n of N\", and the time left on "
    "long stages) is shown on stderr when it is a terminal; with TERM=dumb it uses no escape "
    "sequences.\n"
    "\n"
    "--report prints the report on stdout, through $PAGER (else \"less -FRX\"; PAGER=cat or a "
    "blank PAGER for none) when stdout is a terminal, and then asks on the terminal itself "
    "(/dev/tty) whether to copy, whatever stdin and stderr are. A report sent into a pipe or a "
    "file is followed by no question: without --yes nothing is copied (exit 2). Without any "
    "terminal, --report needs --yes (or --dry-run) and fails before the run otherwise. A pager "
    "that exits non-zero, is killed or reads nothing showed the report to nobody: an error "
    "names it, and nothing is asked or copied (exit 1). Ctrl-C, SIGTERM and SIGHUP while the "
    "pager runs end it (SIGKILL a second after SIGTERM) and the run.\n"
    "\n"
    "Ctrl-C, SIGTERM and SIGHUP cancel a run where the desktop program's Cancel button "
    "would: between stages, and after every fifth file of the artwork search and of the "
    "copy; copy-all stops after the file it is copying. A cancel never leaves a partial "
    "file. One run at a time may use a data directory.\n"
    "\n"
    "Data directory: the program's own directory when it can be written and the program is "
    "not installed in a system directory (such as /usr/bin); otherwise "
    "$XDG_CONFIG_HOME/varevor (~/.config/varevor when XDG_CONFIG_HOME is not set). "
    "--data-dir names another. \"varevor-cli settings show\" prints the one in use.\n"
    "\n"
    "The destination directory must exist and be writable: a missing one is refused (not "
    "created) before anything is scored, also on a dry run.\n"
    "\n"
    "--mode chooses how the chosen files reach the destination: copy (the default), "
    "hardlink, symlink (to the absolute source path) or reflink (a copy-on-write clone where "
    "the file system can make one, else a full copy). A hard link to another file system "
    "fails for that file. --skip-identical leaves a destination file alone when it already "
    "is what the mode would make: for copy and reflink the same size and modification time "
    "(copies keep the source's), its bytes compared where the times differ, or always with "
    "--skip-identical=content; for hardlink the same file, for symlink a link to the same "
    "path.\n"
    "\n"
    "Without --recursive a sort looks at the files of the source directory and at its game "
    "folders (a folder holding a sheet or file of its own name, e.g. \"Game (USA)/Game "
    "(USA).cue\", is one game); other folders are passed over. --recursive walks every folder "
    "below the source (links to folders are not followed): each folder's games are chosen among "
    "themselves, and the log, the reports and the summary name every file by its path below the "
    "source. The desktop program's \"Include subfolders\" choice in varevor.toml is the default; "
    "--no-recursive overrides it. At the end of the log, of results.txt and of the closing lines, "
    "\"Passed over:\" counts what the sort did not look at: files whose extension is not "
    "enabled (with the three most common extensions), folders not entered, folders that could "
    "not be read, and the files sheets name (which travel with their sheet).\n"
    "\n"
    "--archives merged takes apart every archive (zip, 7z, rar, tar and the like, of an "
    "extension the table takes) that holds two or more files that can be ROMs: each of those "
    "files is a candidate of its own, named \"Archive.7z :: member\" in the log and the "
    "reports, and a winner is extracted into the destination under its own name, or with "
    "--repack zip as a one-file zip named after it. Notes, pictures and other files that are "
    "no ROM are never candidates. An archive holding one file is copied whole, as with "
    "--archives whole (the default without a sidecar or a preset that says merged). Members "
    "are always extracted, also with --mode hardlink, symlink or reflink, and the closing "
    "message says so. A member that cannot be extracted (a damaged archive, an encrypted "
    "member) is named and counts as a file that could not be copied.\n"
    "\n"
    "--json and --csv write their report after the run, through a temporary file and a "
    "rename; \"-\" writes it to stdout. Before the run does anything, a report path is "
    "refused (exit 2) when it lies inside the source or the destination directory, names "
    "varevor.log, results.txt, varevor.dat or varevor.toml of the data directory or the other "
    "report, or names anything but a regular file (a link, a directory, a device).\n"
    "\n"
    "Exit status: 0 success; 1 one or more files could not be copied (or the source "
    "directory or a folder below it could not be read, the destination is missing or not "
    "writable, another run holds the data directory, stdout could not be written, the pager "
    "failed, varevor.log could not be written, or a --json/--csv report could not be "
    "written); 2 bad usage (also a refused report path or preset name, and --report without "
    "--yes where the question cannot be asked); 3 the question before the copy was answered "
    "no; 130 cancelled by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP (also when the signal arrives "
    "after the work is done, while the reports are written).";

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
           "Examples:\n"
           "  $ varevor-cli sort -n --report ~/roms/incoming ~/roms/best\n"
           "      Score everything, page the report, copy nothing.\n"
           "  $ varevor-cli sort ~/roms/incoming ~/roms/best\n"
           "      Copy the best file of every game.\n"
           "  $ varevor-cli sort --report ~/roms/incoming ~/roms/best\n"
           "      Page the report, then ask on the terminal before copying.\n"
           "  $ varevor-cli sort --preset no-intro --mode hardlink --json run.json SRC DST\n"
           "      Link the choices of the no-intro preset, with a report for scripts.\n"
           "  $ varevor-cli sort -n --recursive ~/roms ~/roms-best\n"
           "      Score a tree of one folder per system, copy nothing.\n"
           "  $ varevor-cli settings show --preset goodtools\n"
           "      Print a preset's tables.\n"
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
    app.add_option("--data-dir", o.dataDir,
                   "Directory of varevor.dat, varevor.log and results.txt (default: see \"Data "
                   "directory\" above)")
        ->type_name("DIR");
    CLI::Option* quiet = app.add_flag("-q,--quiet", o.quiet,
                                      "No progress line, no summary and no closing message when "
                                      "all went well; errors, warnings and the question remain");
    app.add_flag("-v,--verbose", o.verbose, "Name every file as the copy stage puts it in place")
        ->excludes(quiet);
}

// How files reach the destination: the options sort and copy-all share.
void AddTransferOptions(CLI::App* command, CliOptions& o) {
    command
        ->add_option("--mode", o.modeName,
                     "How files reach the destination: copy, hardlink, symlink or reflink "
                     "(default: the desktop program's choice in varevor.toml, else copy)")
        ->type_name("MODE")
        ->check(CLI::IsMember({"copy", "hardlink", "symlink", "reflink"}).description(""));
    // A bare flag is the quick check; "=content" compares the bytes.
    CLI::Option* skip =
        command
            ->add_flag("--skip-identical", o.skipIdentical,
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
    command
        ->add_flag("--no-skip-identical", o.copyIdentical,
                   "Copy or link identical files again, whatever varevor.toml says")
        ->excludes(skip);
}

// The directories given as words instead of --source and --destination.
void AddDirectoryWords(CLI::App* command, CliOptions& o) {
    command->add_option("SOURCE", o.sourceWord, "The source directory, instead of --source")
        ->type_name("DIR");
    command
        ->add_option("DESTINATION", o.destinationWord,
                     "The destination directory, instead of --destination")
        ->type_name("DIR");
}

// Sort's directories, the question, the dry run and the preset.
void AddSortRunOptions(CLI::App* sort, CliOptions& o, CliCommands& commands) {
    sort->group("Commands");
    sort->add_option("--source", o.source, "Source directory (default: the stored one)")
        ->type_name("DIR");
    sort->add_option("--destination", o.destination,
                     "Destination directory, which must exist (default: the stored one)")
        ->type_name("DIR");
    CLI::Option* report = sort->add_flag(
        "--report", o.report,
        "Write results.txt, show it (through the pager on a terminal) and the summary, then "
        "ask on the terminal before copying");
    sort->add_flag("-y,--yes", o.yes, "With --report: copy without asking")->needs(report);
    sort->add_flag("-n,--dry-run", o.dryRun,
                   "Run every stage up to varevor.log, results.txt and the summary, and copy "
                   "nothing");
    std::string presetHelp =
        "Score and select by this preset instead of the stored settings (the stored directories "
        "still apply); nothing is written to the settings files. Presets:";
    for (const std::string& name : PresetNames()) presetHelp += " " + name;
    commands.presetOption = sort->add_option("--preset", o.preset, presetHelp)->type_name("PRESET");
}

// How far sort looks and how it takes archives.
void AddSortScanOptions(CLI::App* sort, CliOptions& o, CliCommands& commands) {
    CLI::Option* recursive = sort->add_flag(
        "--recursive", o.recursive,
        "Walk every folder below the source; each folder's games are chosen among themselves "
        "(default: the desktop program's \"Include subfolders\" in varevor.toml, else off)");
    sort->add_flag("--no-recursive", o.noRecursive,
                   "Look at the source's own files and game folders only, whatever varevor.toml "
                   "says")
        ->excludes(recursive);
    sort->add_flag("--folders-are-games", o.foldersAreGames,
                   "Take every folder for one game, named by the folder, instead of only those "
                   "that hold a file of their own name (default: folders = \"games\" in "
                   "varevor.toml)");
    sort->add_option("--archives", o.archivesName,
                     "How archives are taken: merged (an archive of several ROMs gives one "
                     "candidate per ROM, the winner extracted) or whole (every archive is one "
                     "file, copied as it is) (default: the preset's choice, else [scan] archives "
                     "in varevor.toml, else whole)")
        ->type_name("MODE")
        ->check(CLI::IsMember({"merged", "whole"}).description(""));
    sort->add_option("--repack", o.repackName,
                     "How a chosen member of a merged archive is written: none (the member's "
                     "own file) or zip (a one-file zip named after it) (default: [transfer] "
                     "repack in varevor.toml, else none)")
        ->type_name("HOW")
        ->check(CLI::IsMember({"none", "zip"}).description(""));
    commands.cloneListOption =
        sort->add_option("--clone-list", o.cloneList,
                         "Which clone list joins the regional titles of a game: auto (the list "
                         "named as each folder, else the one its names clearly match), none, a "
                         "list's set name or a list file (default: the preset's choice, else "
                         "[groups] clone_list in varevor.toml, else none)")
            ->type_name("LIST");
}

// The timings and the reports sort writes besides its own files.
void AddSortReportOptions(CLI::App* sort, CliOptions& o, CliCommands& commands) {
    sort->add_flag("--timings", o.timings,
                   "Print how long every stage took and the peak memory, on stderr");
    commands.jsonOption =
        sort->add_option("--json", o.jsonReport,
                         "Write every candidate (its name and folder below the source), its "
                         "points, result and what happened to it, and what was passed over, as "
                         "JSON to this file (\"-\": stdout); see above for the paths that are "
                         "refused")
            ->type_name("FILE");
    commands.csvOption = sort->add_option("--csv", o.csvReport, "The same report as CSV (RFC 4180)")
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
        "copy-all", "Copy every regular file of the source directory, unscored.");
    CLI::App* copyAll = commands.copyAll;
    copyAll->group("Commands");
    copyAll->add_option("--source", o.copySource, "Source directory (default: the stored one)")
        ->type_name("DIR");
    copyAll
        ->add_option("--destination", o.copyDestination,
                     "Destination directory, which must exist (default: the stored one)")
        ->type_name("DIR");
    AddTransferOptions(copyAll, o);
    AddDirectoryWords(copyAll, o);
}

// What runs learnt of the collections (the archives' listings), kept in the
// data directory.
void DefineCatalog(CLI::App& app, CliCommands& commands) {
    commands.catalog = app.add_subcommand(
        "catalog", "Inspect or clear the catalog of what runs read from the collections.");
    commands.catalog->group("Commands");
    commands.catalog->require_subcommand(1);
    commands.catalogShow = commands.catalog->add_subcommand(
        "show", "Print where the catalog is, its entries, its size and the collections it covers.");
    commands.catalogShow->group("Commands");
    commands.catalogClear = commands.catalog->add_subcommand(
        "clear", "Remove the catalog; the next run reads every archive afresh.");
    commands.catalogClear->group("Commands");
}

void DefineSettingsAndHelp(CLI::App& app, CliOptions& o, CliCommands& commands) {
    commands.settings = app.add_subcommand("settings", "Inspect the stored settings.");
    commands.settings->group("Commands");
    commands.settings->require_subcommand(1);
    commands.show = commands.settings->add_subcommand(
        "show", "Print every setting, the data directory and the transfer mode.");
    commands.show->group("Commands");
    commands.showPresetOption =
        commands.show
            ->add_option("--preset", o.showPreset, "Print the settings of this preset instead")
            ->type_name("PRESET");
    commands.showCloneListOption =
        commands.show
            ->add_option("--clone-list", o.cloneList,
                         "Print the settings with this clone list, as sort --clone-list takes it")
            ->type_name("LIST");

    DefineCatalog(app, commands);

    commands.help = app.add_subcommand("help", "Print the help of a command: help sort.");
    commands.help->group("Commands");
    commands.help->add_option("COMMAND", o.helpTopic, "The command, e.g. sort or settings show")
        ->type_name("");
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

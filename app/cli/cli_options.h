// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's commands and options, their help, and the parse: what
// the user asked for, or the exit code of a parse that already answered
// (--help, --version, a usage error with its message).

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace varevor {

struct CliOptions {
    std::string dataDir;
    bool quiet = false;
    bool verbose = false;
    std::string color = "auto";  // --color: auto, always or never

    // sort
    std::string source;
    std::string destination;
    bool report = false;
    bool yes = false;
    bool dryRun = false;
    std::string preset;
    bool timings = false;
    std::string jsonReport;
    std::string csvReport;
    bool recursive = false;        // --recursive
    bool noRecursive = false;      // --no-recursive
    bool foldersAreGames = false;  // --folders-are-games
    std::string archivesName;      // --archives: "merged" or "whole" when given
    std::string repackName;        // --repack: "zip" or "none" when given
    std::string cloneList;         // --clone-list: auto, none, a list's name or a file

    // copy-all
    std::string copySource;
    std::string copyDestination;

    // sort and copy-all
    std::string modeName;
    std::string skipIdentical;  // "quick" or "content" when given
    bool copyIdentical = false;

    // settings show
    std::string showPreset;

    // settings import FILE, settings export FILE
    std::string importFile;
    std::string exportFile;
    bool force = false;  // export: replace an existing file

    // The directories given as words after "sort" or "copy-all"; moved
    // into the fields above by the parse.
    std::string sourceWord;
    std::string destinationWord;
    // help COMMAND...
    std::vector<std::string> helpTopic;
};

struct CliCommands {
    CLI::App* sort = nullptr;
    CLI::App* copyAll = nullptr;
    CLI::App* settings = nullptr;
    CLI::App* show = nullptr;
    CLI::App* import = nullptr;
    CLI::App* exportTo = nullptr;
    CLI::App* catalog = nullptr;
    CLI::App* catalogShow = nullptr;
    CLI::App* catalogClear = nullptr;
    CLI::App* help = nullptr;
    // Options whose presence counts even with an empty value.
    const CLI::Option* presetOption = nullptr;
    const CLI::Option* showPresetOption = nullptr;
    const CLI::Option* jsonOption = nullptr;
    const CLI::Option* csvOption = nullptr;
    const CLI::Option* cloneListOption = nullptr;
    const CLI::Option* showCloneListOption = nullptr;
};

enum CliExitCode {
    kExitSuccess = 0,
    kExitFailed = 1,
    kExitBadUsage = 2,
    kExitDeclined = 3,
    kExitCancelled = 130,
};

// Declares every command and option of varevor-cli on `app`, bound to the
// members of `options`.
CliCommands DefineCommandLine(CLI::App& app, CliOptions& options);

// Parses the arguments. Returns the exit code when the program has nothing
// more to do: --help and --version printed (0), or a usage error reported on
// stderr (2). Directories given as words after "sort" or "copy-all" are
// moved into the options.
std::optional<int> ParseCommandLine(CLI::App& app, const CliCommands& commands, CliOptions& options,
                                    int argc, char** argv);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli help COMMAND...: the help of the command the words name.

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/command_suggestion.h"
#include "app/cli/commands.h"
#include "app/cli/help_format.h"

namespace varevor {

int RunHelp(CLI::App& app, const std::vector<std::string>& topic) {
    CLI::App* target = &app;
    std::string path = app.get_name();
    for (const std::string& word : topic) {
        CLI::App* next = nullptr;
        try {
            next = target->get_subcommand(word);
        } catch (const CLI::OptionNotFound&) {
        }
        if (next == nullptr) {
            std::vector<std::string> names;
            for (const CLI::App* command : target->get_subcommands({})) {
                if (command->get_name() != "help") names.push_back(command->get_name());
            }
            const std::string nearest = NearestName(word, names);
            std::cerr << "Error: no help on \"" << word << "\""
                      << (nearest.empty() ? "" : " - did you mean \"" + nearest + "\"?") << "\n";
            return kExitBadUsage;
        }
        path += " " + target->get_name();
        target = next;
    }
    if (target == &app) {
        std::cout << CommandList(app, app.get_name());
    } else {
        // The usage line names the whole command, "varevor-cli settings show";
        // asked of the formatter, since the help of the app that parsed
        // "help" would be the help command's own.
        const std::string name = path.substr(path.find(' ') + 1) + " " + target->get_name();
        std::cout << target->get_formatter()->make_help(target, name, CLI::AppFormatMode::Normal);
    }
    return kExitSuccess;
}

}  // namespace varevor

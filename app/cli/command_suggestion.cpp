// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/command_suggestion.h"

#include <algorithm>
#include <limits>

namespace varevor {
namespace {

const std::vector<std::string> kCommands = {"sort", "copy-all", "settings", "catalog", "help"};
const std::vector<std::string> kSettingsCommands = {"show", "import", "export"};
const std::vector<std::string> kCatalogCommands = {"show", "clear"};
// Options that take the next word as their value, wherever they stand
// before a command.
const std::vector<std::string> kOptionsWithValues = {"--data-dir", "--preset", "--color"};

bool TakesValue(const std::string& arg) {
    return std::find(kOptionsWithValues.begin(), kOptionsWithValues.end(), arg) !=
           kOptionsWithValues.end();
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment: three rows of the table suffice.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

std::string NearestName(std::string_view word, const std::vector<std::string>& names) {
    std::string nearest;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < best) {
            best = distance;
            nearest = name;
        }
    }
    const bool slip = best <= 2 && best * 2 < std::max(word.size(), nearest.size());
    return slip ? nearest : std::string();
}

UnknownCommand FindUnknownCommand(const std::vector<std::string>& args) {
    const std::vector<std::string>* level = &kCommands;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--") break;
        if (TakesValue(arg)) {
            ++k;
            continue;
        }
        if (!arg.empty() && arg[0] == '-') continue;
        if (std::find(level->begin(), level->end(), arg) == level->end()) return {arg, *level};
        // Only "settings" and "catalog" have commands of their own; after
        // any other command the words are its arguments.
        if (level != &kCommands || (arg != "settings" && arg != "catalog")) break;
        level = arg == "settings" ? &kSettingsCommands : &kCatalogCommands;
    }
    return {};
}

}  // namespace varevor

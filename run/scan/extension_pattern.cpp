// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/extension_pattern.h"

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/wildcard.h"

namespace varevor {

// The extension comes without its dot and may have at most NAME_FIELD_LEN characters, since text
// has room for just two more, the "*." in front.
ExtensionPattern::ExtensionPattern(std::string_view extension) {
    text[0] = '*';
    text[1] = '.';
    for (std::size_t i = 0; i < extension.size(); ++i) {
        text[2 + i] = static_cast<char>(FoldCase(extension[i]));
        if (extension[i] == '*' || extension[i] == '?') wildcards = true;
    }
    length = extension.size() + 2;
}

bool ExtensionPattern::Matches(std::string_view name) const {
    if (!wildcards) {
        // Skipping the star leaves the suffix: "nes" is kept as "*.NES" with length 5, and the 4
        // characters ".NES" are compared with the end of the name.
        const std::string_view suffix(text + 1, length - 1);
        return name.size() >= suffix.size() &&
               EqualsFolded(name.substr(name.size() - suffix.size()), suffix);
    }
    char folded[FILE_NAME_FIELD_LEN];
    const std::size_t n = name.size() < sizeof folded ? name.size() : sizeof folded - 1;
    return WildcardMatch(std::string_view(text, length), FoldInto(name.substr(0, n), folded));
}

std::vector<ExtensionPattern> EnabledPatterns(const OptionSettings& options) {
    std::vector<ExtensionPattern> patterns;
    for (int slot = 0; slot < SETTINGS_ROWS; ++slot) {
        // Disabled slots leave no gap, so a position in the result is not a slot number. An empty
        // extension in an enabled slot gives "*.", which takes just names ending in a dot.
        if (options.extEnabled[slot] != 0)
            patterns.emplace_back(FieldText(options.extension[slot]));
    }
    return patterns;
}

bool MatchesAny(const std::vector<ExtensionPattern>& patterns, std::string_view name) {
    for (const ExtensionPattern& pattern : patterns) {
        if (pattern.Matches(name)) return true;
    }
    return false;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The extension slots of the options table as the scan matches them: each
// enabled slot's pattern prepared once, in slot order.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/settings_model.h"
#include "engine/text_field.h"

namespace varevor {

// A slot's pattern, prepared once: "*.EXT" folded to upper case, or, for an
// extension without wildcards, just the folded ".EXT" suffix.
struct ExtensionPattern {
    char text[NAME_FIELD_LEN + 2];
    std::size_t length = 0;
    bool wildcards = false;

    explicit ExtensionPattern(std::string_view extension);
    bool Matches(std::string_view name) const;
};

// The patterns of the enabled slots, in slot order.
std::vector<ExtensionPattern> EnabledPatterns(const OptionSettings& options);

// Whether any of `patterns` takes `name`.
bool MatchesAny(const std::vector<ExtensionPattern>& patterns, std::string_view name);

}  // namespace varevor

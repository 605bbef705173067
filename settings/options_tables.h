// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options tables (extensions, regions, options, texts and their
// switches) as one value, and the rules every set of them keeps: the
// options panel refuses to accept tables that break one
// (app/panels/options_rules.h), and a preset that breaks one is refused
// (settings/presets.h).

#include <cstdint>
#include <string>

#include "engine/settings_model.h"

namespace varevor {

// Everything the options panel edits.
struct OptionsPanelValues {
    OptionSettings options{};  // extension, region and option tables, sumPoints
    TextSettings text{};       // text table, caseSensitive
    int32_t wildCardFlag = 0;
    int32_t wildCardFlag2 = 0;
    int32_t wildCardFlag3 = 0;
};

// The options panel's part of the selection settings, and back.
OptionsPanelValues CurrentOptionsValues(const SelectionSettings& settings);
void StoreOptionsValues(const OptionsPanelValues& values, SelectionSettings& settings);
// What the options panel holds on a first start.
OptionsPanelValues DefaultOptionsValues();

enum OptionsRuleBits : int {
    RULE_DUPLICATE_EXTENSION = 0x01,
    RULE_DUPLICATE_REGION = 0x02,
    RULE_DUPLICATE_OPTION = 0x04,
    RULE_INCLUDE_AND_EXCLUDE = 0x08,
    RULE_DUPLICATE_TEXT = 0x10,
    RULE_EMPTY_TEXT = 0x20,
    RULE_TEXT_CASE = 0x40,
};

// The rules the tables break, as OptionsRuleBits; 0 for none.
int ValidateOptions(const OptionsPanelValues& values);
// The accept button's error text for a set of broken rules.
std::string AcceptOptionsErrorText(int bits);

}  // namespace varevor

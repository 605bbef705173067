// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options_tables.h"

#include <string>
#include <string_view>

#include "engine/case_fold.h"
#include "engine/text_field.h"

namespace varevor {
namespace {

// Moves the options tables between the selection settings and one value, checks that value against
// the table rules, and turns broken rules into text. ValidateOptions compares rows in pairs and
// gathers the rules they break as bits in one int; AcceptOptionsErrorText takes that int and picks
// the texts for it. A row counts for the region, option and text rules once its include or exclude
// switch is set, so unused rows do not collide, however alike their codes are.
bool Active(const int32_t* include, const int32_t* exclude, int row) {
    return include[row] != 0 || exclude[row] != 0;
}

// The copy gives FoldInto a buffer as long as the text to write its result into.
std::string UpperCased(std::string_view text) {
    std::string upper(text);
    FoldInto(text, upper.data());
    return upper;
}

constexpr const char* kAcceptDuplicateExtension =
    "One or more of the same file extensions have been enabled of the same type.  Please do not "
    "include duplicates.\n\n";
constexpr const char* kAcceptDuplicateRegion =
    "One or more of the same region code has been included/excluded.  Include/exclude only one of "
    "the duplicates.\n\n";
constexpr const char* kAcceptDuplicateOption =
    "One or more of the same option code has been included/excluded.  Include/exclude only one of "
    "the duplicates.\n\n";
constexpr const char* kDuplicateText =
    "One or more of the same text tag has been included/excluded.  Include/exclude only one of the "
    "duplicates.\n\n";
constexpr const char* kEmptyText =
    "You cannot include/exclude a text type (Expanded window) with no text.  Uncheck "
    "include/exclude in the appropriate text box.\n\n";
constexpr const char* kTextCase =
    "Due to the case sensitive option being disabled, you cannot have two or more filename text "
    "strings (Expanded window) with the same letters,\nregardless of case, be included/excluded at "
    "the same time.  Either enable case sensitivity or do not include/exclude more than one "
    "similar "
    "string.\n\n";
constexpr const char* kAcceptIncludeAndExclude =
    "You cannot both include and exclude an item.  Choose one or the other\n\n";

struct Message {
    int bit;
    const char* text;
};

// The texts come out in the order of the array, not of the bit values: bits 0x18 give the
// duplicate text paragraph first and the include and exclude paragraph after it. No bits give an
// empty text.
std::string Collect(int bits, const Message (&messages)[7]) {
    std::string text;
    for (const Message& message : messages) {
        if ((bits & message.bit) != 0) text += message.text;
    }
    return text;
}

}  // namespace

// Must carry the same fields as StoreOptionsValues, or a trip through the panel would lose the one
// left out.
OptionsPanelValues CurrentOptionsValues(const SelectionSettings& settings) {
    OptionsPanelValues values;
    values.options = settings.optionStruct;
    values.text = settings.textOptionStruct;
    values.wildCardFlag = settings.wildCardFlag;
    values.wildCardFlag2 = settings.wildCardFlag2;
    values.wildCardFlag3 = settings.wildCardFlag3;
    return values;
}

OptionsPanelValues DefaultOptionsValues() {
    // What a first start installs. The wildcard switches start off.
    OptionsPanelValues values;
    values.options = DefaultOptionSettings();
    values.text = DefaultTextSettings();
    return values;
}

void StoreOptionsValues(const OptionsPanelValues& values, SelectionSettings& settings) {
    settings.optionStruct = values.options;
    settings.textOptionStruct = values.text;
    settings.wildCardFlag = values.wildCardFlag;
    settings.wildCardFlag2 = values.wildCardFlag2;
    settings.wildCardFlag3 = values.wildCardFlag3;
}

// Looks at every ordered pair of rows, so each clash is met twice; setting a bit again changes
// nothing, and the result tells which rules are broken but not by which rows.
int ValidateOptions(const OptionsPanelValues& values) {
    const OptionSettings& o = values.options;
    const TextSettings& t = values.text;
    const bool caseSensitive = t.caseSensitive != 0;
    int bits = 0;
    for (int i = 0; i < SETTINGS_ROWS; ++i) {
        for (int j = 0; j < SETTINGS_ROWS; ++j) {
            if (j == i) continue;
            // Only enabled extensions are compared, and two enabled rows that are both empty count
            // as duplicates too.
            if (o.extEnabled[i] != 0 && o.extEnabled[j] != 0 &&
                FieldText(o.extension[i]) == FieldText(o.extension[j])) {
                bits |= RULE_DUPLICATE_EXTENSION;
            }
            if (Active(o.regionInclude, o.regionExclude, i) &&
                Active(o.regionInclude, o.regionExclude, j) &&
                FieldText(o.regionCode[i]) == FieldText(o.regionCode[j])) {
                bits |= RULE_DUPLICATE_REGION;
            }
            if (Active(o.optionInclude, o.optionExclude, i) &&
                Active(o.optionInclude, o.optionExclude, j) &&
                FieldText(o.optionCode[i]) == FieldText(o.optionCode[j])) {
                bits |= RULE_DUPLICATE_OPTION;
            }
            const bool textPair =
                Active(t.textInclude, t.textExclude, i) && Active(t.textInclude, t.textExclude, j);
            const std::string_view tagI = FieldText(t.textTag[i]);
            const std::string_view tagJ = FieldText(t.textTag[j]);
            if (textPair && tagI == tagJ) bits |= RULE_DUPLICATE_TEXT;
            // Tests j alone; since i runs over the rows as well, each row gets its turn as j.
            if (Active(t.textInclude, t.textExclude, j) && tagJ.empty()) bits |= RULE_EMPTY_TEXT;
            // Tags equal as they stand are already a duplicate, so this is for those that differ
            // in case alone: "Beta" and "beta", both active, set RULE_TEXT_CASE, but not when case
            // counts.
            if (!caseSensitive && textPair && tagI != tagJ &&
                UpperCased(tagI) == UpperCased(tagJ)) {
                bits |= RULE_TEXT_CASE;
            }
        }
        // Each row is checked against itself here, outside the pair loop; rows from DEFAULT_ROW on
        // are not held to this rule.
        if (i < DEFAULT_ROW) {
            if ((o.regionInclude[i] != 0 && o.regionExclude[i] != 0) ||
                (o.optionInclude[i] != 0 && o.optionExclude[i] != 0) ||
                (t.textInclude[i] != 0 && t.textExclude[i] != 0)) {
                bits |= RULE_INCLUDE_AND_EXCLUDE;
            }
        }
    }
    return bits;
}

std::string AcceptOptionsErrorText(int bits) {
    static constexpr Message kMessages[7] = {
        {RULE_DUPLICATE_EXTENSION, kAcceptDuplicateExtension},
        {RULE_DUPLICATE_REGION, kAcceptDuplicateRegion},
        {RULE_DUPLICATE_OPTION, kAcceptDuplicateOption},
        {RULE_DUPLICATE_TEXT, kDuplicateText},
        {RULE_EMPTY_TEXT, kEmptyText},
        {RULE_TEXT_CASE, kTextCase},
        {RULE_INCLUDE_AND_EXCLUDE, kAcceptIncludeAndExclude},
    };
    return Collect(bits, kMessages);
}

}  // namespace varevor

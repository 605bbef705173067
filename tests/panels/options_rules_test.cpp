// SPDX-License-Identifier: GPL-3.0-or-later
// The Options panel's rules as pure functions: whether two sets of the
// panel's values mean the same settings, and the error texts of the accept
// and rank order buttons for every set of broken rules.

#include "app/panels/options_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "settings/options_tables.h"

namespace {

// Values that mean the same settings compare equal, whatever bytes a
// switch or a text field holds beyond what it means.
TEST(OptionsRules, SameOptionsValuesComparesMeaning) {
    const varevor::OptionsPanelValues defaults = varevor::DefaultOptionsValues();
    varevor::OptionsPanelValues same = defaults;
    same.options.regionInclude[0] = 7;      // on either way
    same.options.regionCode[0][150] = 'x';  // after the text's end
    same.options.sumPoints =
        defaults.options.sumPoints == 1 ? 1 : 2;  // "highest counts" either way
    EXPECT_TRUE(varevor::SameOptionsValues(defaults, same));

    varevor::OptionsPanelValues points = defaults;
    points.options.regionPoints[0] += 1;
    varevor::OptionsPanelValues code = defaults;
    code.text.textTag[3][0] = 'Q';
    varevor::OptionsPanelValues sum = defaults;
    sum.options.sumPoints = defaults.options.sumPoints == 1 ? 0 : 1;
    varevor::OptionsPanelValues wildcard = defaults;
    wildcard.wildCardFlag3 = wildcard.wildCardFlag3 != 0 ? 0 : 1;
    for (const varevor::OptionsPanelValues& other : {points, code, sum, wildcard}) {
        EXPECT_FALSE(varevor::SameOptionsValues(defaults, other));
    }
}

// Each rule's sentence on accepting and on asking for the rank order; the
// texts come in this order, whichever rules are broken together.
struct RuleTexts {
    int bit;
    const char* accept;
    const char* rankOrder;
};

const RuleTexts kRuleTexts[] = {
    {varevor::RULE_DUPLICATE_EXTENSION,
     "One or more of the same file extensions have been enabled of the same type.  Please do not "
     "include duplicates.\n\n",
     "One or more of the same file extensions have been enabled of the same type.  Please do not "
     "include duplicates.\n"},
    {varevor::RULE_DUPLICATE_REGION,
     "One or more of the same region code has been included/excluded.  Include/exclude only one "
     "of the duplicates.\n\n",
     "One or more of the same region code has been included.  Include only one of the "
     "duplicates.\n"},
    {varevor::RULE_DUPLICATE_OPTION,
     "One or more of the same option code has been included/excluded.  Include/exclude only one "
     "of the duplicates.\n\n",
     "One or more of the same option code has been included.  Include only one of the "
     "duplicates.\n"},
    {varevor::RULE_DUPLICATE_TEXT,
     "One or more of the same text tag has been included/excluded.  Include/exclude only one of "
     "the duplicates.\n\n",
     "One or more of the same text tag has been included/excluded.  Include/exclude only one of "
     "the duplicates.\n\n"},
    {varevor::RULE_EMPTY_TEXT,
     "You cannot include/exclude a text type (Expanded window) with no text.  Uncheck "
     "include/exclude in the appropriate text box.\n\n",
     "You cannot include/exclude a text type (Expanded window) with no text.  Uncheck "
     "include/exclude in the appropriate text box.\n\n"},
    {varevor::RULE_TEXT_CASE,
     "Due to the case sensitive option being disabled, you cannot have two or more filename text "
     "strings (Expanded window) with the same letters,\nregardless of case, be included/excluded "
     "at the same time.  Either enable case sensitivity or do not include/exclude more than one "
     "similar string.\n\n",
     "Due to the case sensitive option being disabled, you cannot have two or more filename text "
     "strings (Expanded window) with the same letters,\nregardless of case, be included/excluded "
     "at the same time.  Either enable case sensitivity or do not include/exclude more than one "
     "similar string.\n\n"},
    {varevor::RULE_INCLUDE_AND_EXCLUDE,
     "You cannot both include and exclude an item.  Choose one or the other\n\n",
     "You cannot both include and exclude an item.  Choose one or the other\n"},
};

TEST(OptionsRules, EveryBrokenRuleIsSaidInItsOwnWordsAndOrder) {
    for (int bits = 0; bits < 0x80; ++bits) {
        std::string accept;
        std::string rankOrder;
        for (const RuleTexts& rule : kRuleTexts) {
            if ((bits & rule.bit) == 0) continue;
            accept += rule.accept;
            rankOrder += rule.rankOrder;
        }
        EXPECT_EQ(varevor::AcceptOptionsErrorText(bits), accept) << "rules " << bits;
        EXPECT_EQ(varevor::RankOrderErrorText(bits), rankOrder) << "rules " << bits;
    }
}

// The rank order reads as the user reads file names: the codes as they
// stand in a name, the DEFAULT rows and the rows of names without a code
// in words, never the DEFAULT rows' stored code.
TEST(OptionsRules, RankOrderNamesEachPairingAsTheUserReadsIt) {
    varevor::OptionsPanelValues values{};
    const auto row = [](int32_t(&include)[varevor::SETTINGS_ROWS],
                        char(&code)[varevor::SETTINGS_ROWS][varevor::NAME_FIELD_LEN],
                        int32_t(&points)[varevor::SETTINGS_ROWS], int index, const char* text,
                        int32_t value) {
        include[index] = 1;
        varevor::SetFieldText(code[index], text);
        points[index] = value;
    };
    varevor::OptionSettings& o = values.options;
    row(o.regionInclude, o.regionCode, o.regionPoints, 0, "U", 400);
    row(o.regionInclude, o.regionCode, o.regionPoints, 1, "", 300);
    row(o.regionInclude, o.regionCode, o.regionPoints, varevor::DEFAULT_ROW, "DEFAULT", 200);
    row(o.optionInclude, o.optionCode, o.optionPoints, 0, "!", 40);
    row(o.optionInclude, o.optionCode, o.optionPoints, 1, "", 30);
    row(o.optionInclude, o.optionCode, o.optionPoints, varevor::DEFAULT_ROW, "DEFAULT", 20);
    EXPECT_EQ(varevor::BuildRankOrderLines(values),
              (std::vector<std::string>{"440: (U) [!]", "430: (U)",
                                        "420: (U) with any other dump code", "340: [!]",
                                        "330: no region or dump code", "320: any other dump code",
                                        "240: any other region with [!]", "230: any other region",
                                        "220: any other region with any other dump code"}));
}

}  // namespace

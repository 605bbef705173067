// SPDX-License-Identifier: GPL-3.0-or-later
// Names compared as text (the release rules' namesAsText): set keys, tag
// matching with the code tables, wildcards, disc releases and revisions see
// a name after canonical composition and Unicode case folding; with the
// switch off, and for names that are not valid UTF-8, the byte rules stay.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "engine/tag_scoring.h"
#include "engine/text_scoring.h"
#include "engine/unicode_name.h"
#include "engine/wildcard.h"
#include "engine_test_support.h"

namespace {

using varevor::DEFAULT_ROW;
using varevor_test::EngineTest;
using varevor_test::SetText;
using Settings = varevor::SelectionSettings;

// One title in three spellings: "é" as one code point, as "e" and a
// combining acute accent, and in upper case.
const std::string kComposed = "Pok\xC3\xA9mon Pinball (USA).gb";
const std::string kDecomposed = "Poke\xCC\x81mon Pinball (Japan).gb";
const std::string kUpper = "POK\xC3\x89MON PINBALL (Europe).gb";
// Letters beyond ASCII in UTF-8, for names that need them.
const std::string kSharpS = "\xC3\x9F";            // "ß", "ss" when case-folded
const std::string kCedilla = "\xC3\xA7";           // "ç" as one code point
const std::string kCapitalCedilla = "\xC3\x87";    // "Ç"
const std::string kCombiningCedilla = "\xCC\xA7";  // after "c": "ç" decomposed

class NamesAsTextTest : public EngineTest {
protected:
    std::vector<int> SetNumbers(const std::vector<std::string>& names) {
        candidates.clear();
        for (const std::string& name : names) candidates.push_back(varevor::Candidate{name});
        varevor::NumberSets(settings.releaseRules, candidates, records);
        std::vector<int> sets;
        for (const varevor::RomRecord& record : records) sets.push_back(record.setNumber);
        return sets;
    }
};

TEST_F(NamesAsTextTest, OneTitleInEverySpellingIsOneSetOnlyAsText) {
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "games kept apart" : "today's set keys");
        settings.releaseRules.keepGamesApart = apart;
        settings.releaseRules.gameTags = {"C"};
        settings.releaseRules.namesAsText = false;
        EXPECT_EQ(SetNumbers({kComposed, kDecomposed, kUpper}), (std::vector<int>{1, 2, 3}));
        settings.releaseRules.namesAsText = true;
        EXPECT_EQ(SetNumbers({kComposed, kDecomposed, kUpper}), (std::vector<int>{1, 1, 1}));
        // A set still ends at a directory.
        candidates[2].directory = "gb";
        varevor::NumberSets(settings.releaseRules, candidates, records);
        EXPECT_EQ(records[2].setNumber, 2);
    }
}

// ASCII and other names side by side, in the order of their text keys: a
// set ends exactly where the set key changes, whichever kind of name stands
// on either side ("Strasse" and "Straße" are one title), also after two
// ASCII names in a row.
TEST_F(NamesAsTextTest, SetsEndWhereTheKeyChangesBetweenAnyKindsOfName) {
    std::vector<std::string> names = {
        "Strasse (A).zip",
        "Strasse (E).zip",
        "Stra" + kSharpS + "e (G).zip",
        "STRASSE (U).zip",
        "Stra" + kSharpS + "e (J).zip",
        "Strasse 2 (E).zip",
        "Strasse 2 (U).zip",
        "Stra" + kSharpS + "e 2 (W).zip",
        kComposed,
        "Pokemon Pinball (USA).gb",
        kDecomposed,
        kUpper,
        "Caf\xE9 (E).zip",
        "caf\xE9 (U).zip",
        "Caf\xC3\xA9 (U).zip",
        "Cafe (U).zip",
        "Zoo (U).zip",
    };
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return varevor::CompareAsText(a, b) < 0;
    });
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "games kept apart" : "today's set keys");
        settings.releaseRules.keepGamesApart = apart;
        settings.releaseRules.namesAsText = true;
        const std::vector<int> sets = SetNumbers(names);
        for (std::size_t i = 1; i < names.size(); ++i) {
            SCOPED_TRACE(names[i - 1] + " | " + names[i]);
            const bool sameKey = varevor::SetKeyOf(settings.releaseRules, names[i - 1]) ==
                                 varevor::SetKeyOf(settings.releaseRules, names[i]);
            EXPECT_EQ(sets[i] == sets[i - 1], sameKey);
        }
        EXPECT_EQ(std::set<int>(sets.begin(), sets.end()).size(), 8u)
            << "Strasse, Strasse 2, Pokemon, Pokémon, Cafe, Café, the Latin-1 café, Zoo";
    }
}

TEST(NamesAsText, SetKeysAsBytesAndAsText) {
    const struct {
        std::string a;
        std::string b;
        bool sameAsBytes;
        bool sameAsText;
    } cases[] = {
        {kComposed, kDecomposed, false, true},
        {kComposed, kUpper, false, true},
        {"Game (U).zip", "GAME (E).zip", true, true},
        // Full case folding: "ß" is "ss".
        {"Stra" + kSharpS + "enkampf (G).zip", "STRASSENKAMPF (E).zip", false, true},
        {"Pok\xC3\xA9mon Pinball (USA).gb", "Pokemon Pinball (USA).gb", false, false},
        // Latin-1 names are no UTF-8: bytes, a..z folded, as before.
        {"Caf\xE9 (E).zip", "caf\xE9 (U).zip", true, true},
        {"Caf\xE9 (E).zip", "CAF\xC9 (U).zip", false, false},
        {"Caf\xE9 (E).zip", "Caf\xC3\xA9 (U).zip", false, false},
        // One byte that is no UTF-8 makes the whole name bytes, title too.
        {"Poke\xCC\x81mon (E) [\xFF].gb", "Pok\xC3\xA9mon (U).gb", false, false},
    };
    for (const bool apart : {false, true}) {
        varevor::ReleaseRules rules;
        rules.keepGamesApart = apart;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.a + " | " + c.b + (apart ? " (apart)" : ""));
            rules.namesAsText = false;
            EXPECT_EQ(varevor::InSameSet(rules, c.a.c_str(), c.b.c_str()) == 1, c.sameAsBytes);
            rules.namesAsText = true;
            EXPECT_EQ(varevor::InSameSet(rules, c.a.c_str(), c.b.c_str()) == 1, c.sameAsText);
            EXPECT_EQ(varevor::SetKeyOf(rules, c.a) == varevor::SetKeyOf(rules, c.b), c.sameAsText);
        }
    }
}

TEST(NamesAsText, GameTagsMatchAsComposedText) {
    // The game tag composed, the name's tag decomposed: one tag as text.
    const std::vector<std::string> tags = {"Fran" + kCedilla + "ais"};
    const std::string tagged = "Tintin (E) (Franc" + kCombiningCedilla + "ais).zip";
    const std::string plain = "TINTIN (E).zip";
    EXPECT_EQ(varevor::SeparatingSetKey(tagged, tags), varevor::SeparatingSetKey(plain, tags));
    EXPECT_NE(varevor::SeparatingSetKey(tagged, tags, true),
              varevor::SeparatingSetKey(plain, tags, true));
    // Case counts in the game tags, as text too.
    EXPECT_EQ(varevor::SeparatingSetKey(tagged, {"FRAN" + kCapitalCedilla + "AIS"}, true),
              varevor::SeparatingSetKey(plain, tags, true));
}

struct TagCase {
    const char* label;
    void (*setup)(Settings&);
    std::string name;
    int asBytes;  // points with the switch off
    int asText;   // points with it on
};

// Region row 6 and option row 6 take the code under test with 7 points.
void RegionCode(Settings& s, const char* code) {
    SetText(s.optionStruct.regionCode[6], code);
    s.optionStruct.regionInclude[6] = 1;
    s.optionStruct.regionPoints[6] = 7;
}

TEST(NamesAsText, RegionAndOptionTagsMatchTheirCodesAsComposedText) {
    const TagCase cases[] = {
        {"composed code, decomposed tag",
         [](Settings& s) { RegionCode(s, "C\xC3\xB4te d'Ivoire"); },
         "Game (Co\xCC\x82te d'Ivoire).zip", 0, 7},
        {"decomposed code, composed tag",
         [](Settings& s) { RegionCode(s, "Co\xCC\x82te d'Ivoire"); },
         "Game (C\xC3\xB4te d'Ivoire).zip", 0, 7},
        // Case counts in the region table (the case option is the text
        // table's), as text too: "europe" does not take "(Europe)".
        {"case counts", [](Settings& s) { RegionCode(s, "europe"); }, "Game (Europe).zip", 0, 0},
        {"same spelling", [](Settings& s) { RegionCode(s, "Europe"); }, "Game (Europe).zip", 7, 7},
        // "?" is one character as text, one byte as bytes.
        {"question mark, composed",
         [](Settings& s) {
             RegionCode(s, "C?te*");
             s.wildCardFlag = 1;
         },
         "Game (C\xC3\xB4te d'Ivoire).zip", 0, 7},
        {"question mark, decomposed",
         [](Settings& s) {
             RegionCode(s, "C?te*");
             s.wildCardFlag = 1;
         },
         "Game (Co\xCC\x82te d'Ivoire).zip", 0, 7},
        {"star over accents",
         [](Settings& s) {
             RegionCode(s, "*\xC3\xB4*");
             s.wildCardFlag = 1;
         },
         "Game (Co\xCC\x82te d'Ivoire).zip", 0, 7},
        // An ASCII tag meets a code that composes to ASCII: the Kelvin sign
        // is "K" in canonical composition.
        {"code that composes to ASCII", [](Settings& s) { RegionCode(s, "\xE2\x84\xAA"); },
         "Game (K).zip", 0, 7},
        // A Latin-1 name is no UTF-8 and keeps byte matching.
        {"Latin-1 name, UTF-8 code", [](Settings& s) { RegionCode(s, "C\xC3\xB4te d'Ivoire"); },
         "Game (C\xF4te d'Ivoire).zip", 0, 0},
        {"Latin-1 name, Latin-1 code", [](Settings& s) { RegionCode(s, "C\xF4te d'Ivoire"); },
         "Game (C\xF4te d'Ivoire).zip", 7, 7},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + ": " + c.name);
        Settings settings = varevor::DefaultSelectionSettings();
        c.setup(settings);
        int exclude = 0;
        EXPECT_EQ(varevor::GetRegionRank(settings, c.name.c_str(), &exclude), c.asBytes);
        settings.releaseRules.namesAsText = true;
        EXPECT_EQ(varevor::GetRegionRank(settings, c.name.c_str(), &exclude), c.asText);
        EXPECT_EQ(exclude, 0);
    }

    // The option table alike, and an exclusion by a code that matches as
    // text only.
    Settings settings = varevor::DefaultSelectionSettings();
    SetText(settings.optionStruct.optionCode[6], "T+Fran" + kCedilla + "ais");
    settings.optionStruct.optionExclude[6] = 1;
    const std::string name = "Tintin (E) [T+Franc" + kCombiningCedilla + "ais].zip";
    int exclude = 0;
    varevor::GetOptionRank(settings, name.c_str(), &exclude);
    EXPECT_EQ(exclude, 0);
    settings.releaseRules.namesAsText = true;
    varevor::GetOptionRank(settings, name.c_str(), &exclude);
    EXPECT_NE(exclude, 0);
}

TEST(NamesAsText, TextTagsFoldCaseAsTextWhereCaseDoesNotCount) {
    const struct {
        std::string tag;
        bool caseSensitive;
        std::string name;
        bool asBytes;
        bool asText;
    } cases[] = {
        {"pok\xC3\xA9mon", false, "POKE\xCC\x81MON Pinball (USA).gb", false, true},
        {"POK\xC3\x89MON", false, kComposed, false, true},
        {"stra" + kSharpS + "e", false, "STRASSE Fighter (E).zip", false, true},
        {"Pok\xC3\xA9mon", true, "Poke\xCC\x81mon Pinball (Japan).gb", false, true},
        {"pok\xC3\xA9mon", true, kComposed, false, false},
        {"pinball", false, kComposed, true, true},
        // A Latin-1 title: bytes, a..z folded.
        {"CAF\xE9", false, "caf\xE9 Racer (E).zip", true, true},
        {"caf\xC3\xA9", false, "CAF\xE9 Racer (E).zip", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag + " in " + c.name + (c.caseSensitive ? " (case counts)" : ""));
        Settings settings = varevor::DefaultSelectionSettings();
        SetText(settings.textOptionStruct.textTag[0], c.tag);
        settings.textOptionStruct.textInclude[0] = 1;
        settings.textOptionStruct.textPoints[0] = 5;
        settings.textOptionStruct.caseSensitive = c.caseSensitive ? 1 : 0;
        int exclude = 0;
        EXPECT_EQ(varevor::GetTextRank(settings, c.name.c_str(), &exclude) == 5, c.asBytes);
        settings.releaseRules.namesAsText = true;
        EXPECT_EQ(varevor::GetTextRank(settings, c.name.c_str(), &exclude) == 5, c.asText);
    }
}

TEST(NamesAsText, QuestionMarkIsOneCharacterOfText) {
    const struct {
        std::string pattern;
        std::string text;
        bool asBytes;
        bool asText;
    } cases[] = {
        {"Pok?mon", "Pok\xC3\xA9mon", false, true},
        {"Pok??mon", "Pok\xC3\xA9mon", true, false},
        {"?", "\xE2\x82\xAC", false, true},  // a three-byte character
        {"??", "\xE2\x82\xAC", false, false},
        {"*??", "\xE2\x82\xAC", true, false},    // "*" swallows no half character
        {"*?", "\xF0\x9F\x8E\xAE", true, true},  // a four-byte character
        {"*\xC3\xA9*", "Pok\xC3\xA9mon", true, true},
        {"*\xC3\xA9", "Pok\xC3\xA8\xC3\xA9", true, true},
        {"Pok*n", "Pok\xC3\xA9mon", true, true},
        {"Pok*x", "Pok\xC3\xA9mon", false, false},
        {"", "", true, true},
        {"?", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " | " + c.text);
        EXPECT_EQ(varevor::WildcardMatch(c.pattern, c.text), c.asBytes);
        EXPECT_EQ(varevor::WildcardMatchText(c.pattern, c.text), c.asText);
    }
}

TEST(NamesAsText, DiscsAndRevisionsOfOneReleaseAgreeAsText) {
    const std::string disc1 = "Pok\xC3\xA9mon Stadium (USA) (Disc 1).chd";
    const std::string disc2 = "POKE\xCC\x81MON STADIUM (USA) (Disc 2).chd";
    std::string release1;
    std::string release2;
    ASSERT_TRUE(varevor::DiscRelease(disc1, release1));
    ASSERT_TRUE(varevor::DiscRelease(disc2, release2));
    EXPECT_NE(release1, release2);
    ASSERT_TRUE(varevor::DiscRelease(disc1, release1, true));
    ASSERT_TRUE(varevor::DiscRelease(disc2, release2, true));
    EXPECT_EQ(release1, release2);

    // The later revision of one release, whichever spelling it has.
    const std::string revised = "Pok\xC3\xA9mon Snap (USA) (Rev 1).zip";
    const std::string original = "POKE\xCC\x81MON SNAP (USA).zip";
    EXPECT_EQ(varevor::CompareAsTieBreak(revised, original), 0);
    EXPECT_GT(varevor::CompareAsTieBreak(revised, original, true), 0);
    EXPECT_LT(varevor::CompareAsTieBreak(original, revised, true), 0);
}

}  // namespace

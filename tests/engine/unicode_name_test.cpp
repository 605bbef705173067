// SPDX-License-Identifier: GPL-3.0-or-later
// Names compared as text: one title in composed, decomposed and upper-case
// spelling is one title; names that are no UTF-8 keep the byte rules.

#include "engine/unicode_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/case_fold.h"

namespace varevor {
namespace {

// The key up to the first "(": the title without its tags.
std::string TitleKey(const std::string& name) {
    const TextKey key = TextComparisonKey(name);
    EXPECT_TRUE(key.validUtf8) << name;
    return key.key.substr(0, key.key.find('('));
}

TEST(UnicodeName, OneTitleInEverySpellingHasOneKey) {
    const std::vector<std::string> spellings = {
        "Pok\xC3\xA9mon Pinball (USA).gb",      // "é" as one code point
        "Poke\xCC\x81mon Pinball (Japan).gb",   // "e" and a combining acute accent
        "POK\xC3\x89MON PINBALL (Europe).gb",   // upper case
        "pok\xC3\xA9mon pinball (Germany).gb",  // lower case
    };
    const std::string expected = TitleKey(spellings[0]);
    EXPECT_EQ(expected, "POK\xC3\xA9MON PINBALL ");
    for (const std::string& name : spellings) EXPECT_EQ(TitleKey(name), expected) << name;
    // The byte rules fold ASCII only and tell all four apart.
    EXPECT_FALSE(EqualsFolded("Pok\xC3\xA9mon Pinball ", "POK\xC3\x89MON PINBALL "));
}

struct PairCase {
    std::string a;
    std::string b;
    int order;  // the sign of CompareAsText(a, b)
};

TEST(UnicodeName, ComparesNamesAsText) {
    const std::vector<PairCase> cases = {
        {"Pok\xC3\xA9mon Pinball (USA).gb", "Poke\xCC\x81mon Pinball (USA).gb", 0},
        {"Pok\xC3\xA9mon Pinball (USA).gb", "POK\xC3\x89MON PINBALL (USA).GB", 0},
        // Full case folding: "ß" is "ss", the Kelvin sign is "k".
        {"Stra\xC3\x9F"
         "e (G).sms",
         "STRASSE (G).sms", 0},
        {"\xE2\x84\xAA"
         "ing (U).sms",
         "king (U).sms", 0},
        {"Pokemon Pinball (USA).gb", "Pok\xC3\xA9mon Pinball (USA).gb", -1},
        // ASCII names keep the byte rules' order: "_" before letters as
        // upper case puts it.
        {"aero_blasters (U).pce", "AEROBLASTERS (U).pce", 1},
        // Bytes that are no UTF-8 compare as bytes with ASCII case folded.
        {"Caf\xE9 (E).gb", "CAF\xE9 (E).gb", 0},
        {"Caf\xE9 (E).gb", "Caf\xC3\xA9 (E).gb", 1},
        {"Caf\xC9 (E).gb", "Caf\xE9 (E).gb", -1},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        const int order = CompareAsText(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        const int reverse = CompareAsText(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
        EXPECT_EQ(EqualAsText(c.a, c.b), c.order == 0);
    }
}

TEST(UnicodeName, ReportsNamesThatAreNoUtf8) {
    const std::vector<std::string> invalid = {
        "Caf\xE9 (E).gb",  // Latin-1
        "\xFF\xFE"
        "Game (U).nes",
        "Game \xC3 (U).nes",          // a sequence cut short
        "Game \xC0\x80 (U).nes",      // an overlong form
        "Game \xED\xA0\x80.nes",      // a surrogate
        "Game \xF4\x90\x80\x80.nes",  // above U+10FFFF
    };
    for (const std::string& name : invalid) {
        const TextKey key = TextComparisonKey(name);
        EXPECT_FALSE(key.validUtf8) << name;
        EXPECT_FALSE(IsUtf8Text(name)) << name;
        // Exactly the byte rules' folded name.
        std::string folded(name.size(), '\0');
        EXPECT_EQ(key.key, std::string(FoldInto(name, folded.data()))) << name;
        EXPECT_EQ(ComposedText(name), name);
    }
    EXPECT_TRUE(TextComparisonKey("").validUtf8);
    EXPECT_TRUE(IsUtf8Text(""));
    EXPECT_TRUE(IsUtf8Text("Pok\xC3\xA9mon \xF0\x9F\x8E\xAE"));
}

// Where case counts, a text is composed and keeps its case; an ASCII text
// is used as it is, without a copy.
TEST(UnicodeName, ComposesWithoutFoldingWhereCaseCounts) {
    EXPECT_EQ(ComposedText("POKE\xCC\x81MON"), "POK\xC3\x89MON");
    EXPECT_EQ(ComposedText("Poke\xCC\x81mon"), "Pok\xC3\xA9mon");
    std::string storage;
    const std::string ascii = "Aero Blasters (U)";
    const std::string_view asIs = TextForm(ascii, false, storage);
    EXPECT_EQ(asIs.data(), ascii.data());
    EXPECT_EQ(TextForm(ascii, true, storage), "AERO BLASTERS (U)");
    EXPECT_EQ(TextForm("Poke\xCC\x81mon", false, storage), "Pok\xC3\xA9mon");
    EXPECT_EQ(TextForm("Poke\xCC\x81mon", true, storage), "POK\xC3\xA9MON");
    // A text of more code points than any file name holds is composed whole too.
    std::string decomposed;
    std::string composed;
    for (int k = 0; k < 3000; ++k) {
        decomposed += "e\xCC\x81";
        composed += "\xC3\xA9";
    }
    EXPECT_EQ(ComposedText(decomposed), composed);
}

// For names of ASCII only the key is the byte rules' folded name, so their
// order and grouping do not change.
TEST(UnicodeName, AsciiNamesKeepTheirByteKeys) {
    const std::vector<std::string> names = {
        "1941 - Counter Attack (J) (SGX) [a1][h1] (no SGX).pce",
        "7WizardS V0.8 by Undine (PD).pce",
        "Aero Blasters (U) [h1].pce",
        "15-in-1 Mega Collection - Backtracking Ten Years (J) [b3].pce",
        "a_b`c^d[e]f\\g{h}|~.pce",
    };
    for (const std::string& name : names) {
        std::string folded(name.size(), '\0');
        const TextKey key = TextComparisonKey(name);
        EXPECT_TRUE(key.validUtf8);
        EXPECT_EQ(key.key, std::string(FoldInto(name, folded.data()))) << name;
    }
}

// Sorting by CompareAsText needs a strict weak order, also over a mix of
// valid and invalid names: checked on every triple.
TEST(UnicodeName, OrderIsConsistentOverValidAndInvalidNames) {
    const std::vector<std::string> names = {
        "Caf\xE9", "CAF\xC3\x89", "cafe\xCC\x81",    "Cafe", "caf\xC3\xA9s", "Caf\xFF",
        "CAFE",    "caf_",        "Caf\xC3\x89\xFF",
    };
    const auto less = [](const std::string& a, const std::string& b) {
        return CompareAsText(a, b) < 0;
    };
    for (const std::string& a : names) {
        EXPECT_FALSE(less(a, a)) << a;
        for (const std::string& b : names) {
            EXPECT_FALSE(less(a, b) && less(b, a)) << a << " | " << b;
            for (const std::string& c : names) {
                EXPECT_TRUE(!(less(a, b) && less(b, c)) || less(a, c))
                    << a << " | " << b << " | " << c;
                const bool abEqual = !less(a, b) && !less(b, a);
                const bool bcEqual = !less(b, c) && !less(c, b);
                EXPECT_TRUE(!(abEqual && bcEqual) || (!less(a, c) && !less(c, a)));
            }
        }
    }
}

}  // namespace
}  // namespace varevor

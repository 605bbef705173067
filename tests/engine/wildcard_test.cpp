// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-string wildcard matching: "*" is any run of bytes (the empty run
// too), "?" exactly one byte, every other byte must be equal, case included.

#include "engine/wildcard.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_test_support.h"

namespace {

class WildcardTest : public varevor_test::EngineTest {};

struct WildcardCase {
    const char* pattern;
    const char* text;
    int expected;
};

const WildcardCase kWildcardCases[] = {
    // Empty pattern and empty text.
    {"", "", 1},
    {"", "U", 0},
    {"*", "", 1},
    {"**", "", 1},
    {"?", "", 0},
    {"?*", "", 0},
    {"*?", "", 0},
    // Plain bytes must cover the whole text, case counts.
    {"U", "U", 1},
    {"U", "u", 0},
    {"u", "U", 0},
    {"U", "UU", 0},
    {"UU", "U", 0},
    {"b", "b1", 0},
    {"PD", "PD", 1},
    // "?" takes exactly one byte.
    {"U?", "US", 1},
    {"U?", "U", 0},
    {"U?", "USA", 0},
    {"?", "a", 1},
    {"??", "a", 0},
    {"?S?", "USA", 1},
    // "*" takes any run.
    {"*", "anything at all", 1},
    {"*U", "EU", 1},
    {"*U", "UE", 0},
    {"U*", "U", 1},
    {"U*", "USA", 1},
    {"*U*", "U", 1},
    {"*U*", "EUR", 1},
    {"*U*", "E", 0},
    {"*S*A*", "USA", 1},
    {"a*", "b1", 0},
    {"b*", "b1", 1},
    {"*b*", "b1", 1},
    {"a*b", "ab", 1},
    {"a*b", "axxb", 1},
    {"a*b", "axxbc", 0},
    {"*.zip", "Game (U).zip", 1},
    {"*.zip", "Game.zip.bak", 0},
    {"*Demo*", "Game Demo", 1},
    {"Demo", "Game Demo", 0},
    // A failed try after a "*" must give the "*" one more byte and retry.
    {"*ab", "aab", 1},
    {"*aab", "aaab", 1},
    {"*a?c", "abxabc", 1},
    {"*abc", "abcabd", 0},
    {"x*ab*cd", "xaabacd", 1},
    {"x*ab*cd", "xaabacdx", 0},
    // In the text "*" and "?" are plain bytes; there is no escape.
    {"a", "*", 0},
    {"*", "*", 1},
    {"?", "*", 1},
    {"a\\*", "a*", 0},
    {"a\\*", "a\\bc", 1},
    // Bytes above 0x7F are compared as bytes.
    {"\xE9", "\xE9", 1},
    {"\xE9", "\xC9", 0},
    {"?", "\xE9", 1},
};

TEST_F(WildcardTest, MatchesTableOfPatterns) {
    for (const WildcardCase& c : kWildcardCases) {
        SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\" text \"" + c.text + "\"");
        EXPECT_EQ(varevor::wildcmp(c.pattern, c.text), c.expected);
        EXPECT_EQ(varevor::WildcardMatch(c.pattern, c.text), c.expected == 1);
    }
}

TEST_F(WildcardTest, LongTextsNeedNoFixedBuffer) {
    // Names up to 255 bytes reach the matcher; nothing may be cut.
    const std::string text = std::string(250, 'x') + "USA";
    EXPECT_EQ(varevor::wildcmp("*USA", text.c_str()), 1);
    EXPECT_EQ(varevor::wildcmp("*US", text.c_str()), 0);
    EXPECT_EQ(varevor::wildcmp((std::string(250, '?') + "USA").c_str(), text.c_str()), 1);
    EXPECT_EQ(varevor::wildcmp((std::string(251, '?') + "USA").c_str(), text.c_str()), 0);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 check that tells a file name that is text from one that is not,
// and the replacement that makes any name text.

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a table of byte strings, from plain text to broken sequences, through the UTF-8 check, the
// replacement and the hex writer. The replaced text goes through the check again, so a replacement
// has to leave valid UTF-8.
struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
    std::string replaced;
};

TEST(Utf8Text, ValidTextIsKeptAndEveryBadByteReplaced) {
    // U+FFFD in UTF-8. It stands once per bad byte, not once per broken sequence: the three bytes
    // of the surrogate row become three of them.
    const std::string r = "\xEF\xBF\xBD";
    const Utf8Case cases[] = {
        {"empty", "", true, ""},
        {"ascii", "Game (U).zip", true, "Game (U).zip"},
        {"two bytes", "Pok\xC3\xA9mon", true, "Pok\xC3\xA9mon"},
        {"four bytes", "\xF0\x9F\x8E\xAE", true, "\xF0\x9F\x8E\xAE"},
        {"latin-1 byte", "Pok\xE9mon", false, "Pok" + r + "mon"},
        {"lone 0xFF", "\xFF", false, r},
        {"cut short", "a\xC3", false, "a" + r},
        {"overlong slash", "\xC0\xAF", false, r + r},
        {"surrogate", "\xED\xA0\x80", false, r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, r + r + r + r},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(varevor::IsValidUtf8(c.bytes), c.valid) << c.what;
        EXPECT_EQ(varevor::ReplaceInvalidUtf8(c.bytes), c.replaced) << c.what;
        EXPECT_TRUE(varevor::IsValidUtf8(varevor::ReplaceInvalidUtf8(c.bytes))) << c.what;
        const std::string hex = varevor::HexBytes(c.bytes);
        ASSERT_EQ(hex.size(), 2 * c.bytes.size()) << c.what;
        for (std::size_t k = 0; k < c.bytes.size(); ++k)
            EXPECT_EQ(std::stoi(hex.substr(2 * k, 2), nullptr, 16),
                      static_cast<unsigned char>(c.bytes[k]))
                << c.what;
    }
    // The length is given because the text starts with a NUL byte, where a plain C string would
    // end; the four bytes are 00, FF, 20 and 41.
    EXPECT_EQ(varevor::HexBytes(std::string("\x00\xFF A", 4)), "00ff2041");
}

}  // namespace

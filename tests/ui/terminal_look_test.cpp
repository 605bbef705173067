// SPDX-License-Identifier: GPL-3.0-or-later
// The console's look: when output is coloured and what is coloured, and the
// progress line's bytes and rate.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/ui/progress_text.h"
#include "app/ui/terminal_colour.h"

namespace varevor_test {
namespace {

using varevor::ColourChoice;

// auto colours a terminal unless NO_COLOR is set to something (an empty
// one does not count) or TERM is dumb; always wins over both; never never.
TEST(TerminalColour, ChoiceTerminalAndEnvironment) {
    const struct {
        const char* what;
        ColourChoice choice;
        bool terminal;
        const char* noColor;  // null: unset
        const char* term;
        bool coloured;
    } cases[] = {
        {"auto on a terminal", ColourChoice::Auto, true, nullptr, "xterm", true},
        {"auto into a pipe", ColourChoice::Auto, false, nullptr, "xterm", false},
        {"auto with NO_COLOR", ColourChoice::Auto, true, "1", "xterm", false},
        {"auto with NO_COLOR of any word", ColourChoice::Auto, true, "no", "xterm", false},
        {"auto with an empty NO_COLOR", ColourChoice::Auto, true, "", "xterm", true},
        {"auto on a dumb terminal", ColourChoice::Auto, true, nullptr, "dumb", false},
        {"auto without TERM", ColourChoice::Auto, true, nullptr, nullptr, true},
        {"always into a pipe", ColourChoice::Always, false, nullptr, nullptr, true},
        {"always wins over NO_COLOR", ColourChoice::Always, false, "1", "dumb", true},
        {"never on a terminal", ColourChoice::Never, true, nullptr, "xterm", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::UseColour(c.choice, c.terminal, c.noColor, c.term), c.coloured)
            << c.what;
    }
    EXPECT_EQ(varevor::ColourChoiceNamed("always"), ColourChoice::Always);
    EXPECT_EQ(varevor::ColourChoiceNamed("auto"), ColourChoice::Auto);
    EXPECT_EQ(varevor::ColourChoiceNamed("never"), ColourChoice::Never);
    EXPECT_FALSE(varevor::ColourChoiceNamed("yes").has_value());
}

// Error and Warning stand out; other titles and the rest of a text do not.
TEST(TerminalColour, WhatIsColoured) {
    EXPECT_EQ(varevor::ColouredTitle("Error"), "\033[1;31mError\033[0m");
    EXPECT_EQ(varevor::ColouredTitle("Warning"), "\033[1;33mWarning\033[0m");
    EXPECT_EQ(varevor::ColouredTitle("Copy Complete"), "Copy Complete");
    EXPECT_EQ(varevor::ColourWillCopy("WILL COPY | a\nOutranked | b\nWILL COPY | c WILL COPY"),
              "\033[1;32mWILL COPY\033[0m | a\nOutranked | b\n\033[1;32mWILL COPY\033[0m | c "
              "\033[1;32mWILL COPY\033[0m");
    EXPECT_EQ(varevor::ColourWillCopy("no mark here, WILL COP"), "no mark here, WILL COP");
}

// The bytes so far and the rate, as rsync shows them; one decimal from a
// KiB on, and the next unit where rounding would reach 1024.
TEST(ProgressText, BytesAndRate) {
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t kMiB = kKiB * kKiB;
    constexpr std::uint64_t kGiB = kMiB * kKiB;
    const struct {
        std::uint64_t bytes;
        double seconds;
        const char* text;
    } cases[] = {
        {0, 0.0, "0 B"},
        {0, 2.0, "0 B  0 B/s"},
        {1023, 0.0, "1023 B"},
        {1024, 0.0, "1.0 KiB"},
        {1536, 1.0, "1.5 KiB  1.5 KiB/s"},
        {kMiB - 1, 0.0, "1.0 MiB"},
        {kGiB + kGiB / 5, 0.0, "1.2 GiB"},
        // 1.2 GiB in 27.1 s: 45.3 MiB a second.
        {kGiB + kGiB / 5, 1.2 * 1024 / 45.3, "1.2 GiB  45.3 MiB/s"},
        {500 * kMiB, 0.5, "500.0 MiB  1000.0 MiB/s"},
        {3 * kMiB, -1.0, "3.0 MiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::TransferText(c.bytes, c.seconds), c.text)
            << c.bytes << " bytes in " << c.seconds << " s";
    }
}

}  // namespace
}  // namespace varevor_test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which naming convention a folder's names follow, told from their tags:
// No-Intro and Redump names carry region lists and revisions in
// parentheses ("(USA)", "(Japan, USA)", "(Rev 1)", "(En,Fr,De)"); GoodTools
// names carry country codes and dump codes ("(U)", "(UEB)", "[!]", "[b1]").
// Used to suggest the preset that scores such names.

#include <string>
#include <string_view>
#include <vector>

namespace varevor {

enum class NamingConvention { Unclear, NoIntro, GoodTools };

// The convention that a strong majority of the names follow: at least two
// thirds of them carry its tags, hardly any (one in twenty) the other's,
// and at least three carry any. Unclear otherwise: mixed folders, names
// without tags, too few names.
NamingConvention DetectNamingConvention(const std::vector<std::string>& names);

// How the convention is called in a sentence ("No-Intro"), and the preset
// that scores its names ("no-intro"); empty for Unclear.
std::string_view ConventionTitle(NamingConvention convention);
std::string_view ConventionPreset(NamingConvention convention);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rules about releases rather than single files: which names are the discs
// of one release, which tags mark a different game, and how files of equal
// points are told apart. They live beside the fixed-layout records because
// the settings file has no room for them; the sidecar file and the presets
// carry them.

#include <string>
#include <string_view>
#include <vector>

namespace varevor {

struct ReleaseRules {
    // When one disc of a multi-disc release wins its set, every disc of that
    // release is chosen with it.
    bool wholeDiscReleases = true;
    // Sets are keyed so that different games stay apart: a name without tags
    // is keyed up to its extension instead of its first ".", the key ends at
    // the first "(" or "[" whichever comes first, and the tags that match
    // one of gameTags become part of the key.
    bool keepGamesApart = false;
    // Wildcard patterns ("*", "?") of tag texts, without their brackets,
    // that mark a different game ("C" for "[C]", "32X" for "(32X)").
    std::vector<std::string> gameTags;
    // Among files of a set with equal points: the name with fewer tags (a
    // revision tag not counted), then the later revision or version of one
    // release (names that agree up to the revision tag), then the sort
    // order. Off: the sort order alone.
    bool preferPlainRelease = false;
    // Names are compared as text rather than bytes: the sort order, the set
    // keys, the disc releases, the tie-breaks' releases and the matching of
    // tags with the code tables see a name after canonical composition
    // (NFC), and fold letter case with Unicode case folding where they fold
    // it at all. "Pokémon" spelled with "é" as one code point, as "e" with
    // a combining accent, or as "POKÉMON" is one title. Off: only the ASCII
    // letters a..z fold, and names compare as bytes. A name that is not
    // valid UTF-8 compares as bytes either way.
    bool namesAsText = false;

    bool operator==(const ReleaseRules& other) const {
        return wholeDiscReleases == other.wholeDiscReleases &&
               keepGamesApart == other.keepGamesApart && gameTags == other.gameTags &&
               preferPlainRelease == other.preferPlainRelease && namesAsText == other.namesAsText;
    }
    bool operator!=(const ReleaseRules& other) const { return !(*this == other); }
};

// Whether a name is compared as text under namesAsText (asText): it is
// valid UTF-8. Any other name keeps the byte rules.
bool NameComparedAsText(bool asText, std::string_view name);

// A part of a name as its comparison key: the text key (TextComparisonKey)
// when the name is compared as text, else the part with a..z folded to
// A..Z. nameAsText is NameComparedAsText of the whole name, so that every
// part of one name follows the same rules.
std::string NamePartKey(std::string_view part, bool nameAsText);

// The disc tag of a name: a tag such as "(Disc 1)", "(Disc 2 of 3)",
// "(CD2)", "(Disk B)" or "(Side A)". release receives the name without that
// tag (and the blank before it), case-folded (as text under asText): names
// whose release texts are equal are discs of one release. Returns false,
// leaving release alone, when the name has no disc tag.
bool DiscRelease(std::string_view name, std::string& release, bool asText = false);

// The set key under keepGamesApart, case-folded, with the tags that mark a
// different game appended. Under asText the key is a text key, and a tag
// matches a game tag after canonical composition of both (case counts).
std::string SeparatingSetKey(std::string_view name, const std::vector<std::string>& gameTags,
                             bool asText = false);

// Positive when name a is the better pick of two files of equal points by
// the tie-break rules, negative when b is, 0 when the rules do not decide.
// Under asText, names agree up to their revision tag when they agree as
// text.
int CompareAsTieBreak(std::string_view a, std::string_view b, bool asText = false);

// Number of "(...)" and "[...]" tags in a name.
int CountTags(std::string_view name);

}  // namespace varevor

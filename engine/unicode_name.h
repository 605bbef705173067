// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names compared as text: two names are the same text when they agree
// after canonical composition (NFC) and Unicode case folding, so a title
// spelled with "é" as one code point, as "e" with a combining accent, or in
// upper case is one title. Names that are not valid UTF-8 are bytes, not
// text, and compare as the byte rules do (ASCII letters without case).

#include <string>
#include <string_view>

namespace varevor {

struct TextKey {
    // Equal keys mean equal names; keys compare byte by byte.
    std::string key;
    // False when the name is not valid UTF-8: the key is then the name with
    // only its ASCII letters folded.
    bool validUtf8 = true;
};

// The comparison key of a name: NFC composition and Unicode case folding,
// and then ASCII a..z written as A..Z. That last step keeps an ASCII name's
// key exactly the byte rules' folded name (FoldInto in engine/case_fold.h),
// so names without other letters sort as they always have; nothing else
// folds to A..Z, so it joins no names that folding kept apart.
TextKey TextComparisonKey(std::string_view name);

// Orders names by their keys: negative, zero or positive. A strict weak
// order over any mix of valid and invalid names (a valid name's key is
// valid UTF-8 and an invalid one's is not, so the two never tie).
int CompareAsText(std::string_view a, std::string_view b);

inline bool EqualAsText(std::string_view a, std::string_view b) { return CompareAsText(a, b) == 0; }

// Whether every byte is below 0x80: such a text is its own composition, and
// its key needs no library call.
bool IsAscii(std::string_view text);

// Whether the text is valid UTF-8 (an ASCII text is).
bool IsUtf8Text(std::string_view text);

// The text in canonical composition (NFC), letter case as it is: for the
// comparisons where case counts. A text that is not valid UTF-8 is
// returned as it is.
std::string ComposedText(std::string_view text);

// A text ready to be compared as text: composed, and case-folded as
// TextComparisonKey does when foldCase. ASCII text that needs no folding is
// returned as it is; anything else is written to storage, and the result
// views it.
std::string_view TextForm(std::string_view text, bool foldCase, std::string& storage);

}  // namespace varevor

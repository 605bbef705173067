// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/release_rules.h"

#include <cctype>
#include <cstdint>

#include "engine/case_fold.h"
#include "engine/unicode_name.h"
#include "engine/wildcard.h"

namespace varevor {

namespace {

// A tag of a name: its text between the brackets, and where the whole tag,
// brackets included, begins and ends.
struct Tag {
    std::string_view text;
    std::size_t begin;
    std::size_t end;
};

// Calls visit for every "(...)" and "[...]" tag in order; returns true as
// soon as visit does.
template <typename Visit>
bool ForEachTag(std::string_view name, Visit visit) {
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t open = name.find_first_of("([", pos);
        if (open == std::string_view::npos) return false;
        const char close = name[open] == '(' ? ')' : ']';
        const std::size_t shut = name.find(close, open + 1);
        if (shut == std::string_view::npos) return false;
        if (visit(Tag{name.substr(open + 1, shut - open - 1), open, shut + 1})) return true;
        pos = shut + 1;
    }
    return false;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsDiscTag(std::string_view tagText) {
    const std::string tag = Lower(tagText);
    std::string_view rest;
    for (const std::string_view word : {"disc", "disk", "cd", "side"}) {
        if (StartsWith(tag, word)) {
            rest = std::string_view(tag).substr(word.size());
            break;
        }
    }
    if (rest.empty() || rest.size() == tag.size()) return false;
    if (rest.front() == ' ') rest.remove_prefix(1);
    const std::size_t of = rest.find(" of ");
    if (of != std::string_view::npos) {
        if (!AllDigits(rest.substr(of + 4))) return false;
        rest = rest.substr(0, of);
    }
    const bool letter = rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z';
    return letter || AllDigits(rest);
}

std::string FoldedCopy(std::string_view text) {
    std::string out(text.size(), '\0');
    FoldInto(text, out.data());
    return out;
}

// The name without the tag [begin, end) and the blank in front of it.
std::string WithoutTag(std::string_view name, const Tag& tag, bool nameAsText) {
    const std::size_t begin =
        tag.begin > 0 && name[tag.begin - 1] == ' ' ? tag.begin - 1 : tag.begin;
    std::string rest(name.substr(0, begin));
    rest += name.substr(tag.end);
    return NamePartKey(rest, nameAsText);
}

// One dot-separated part of a revision: its number and what follows it
// ("1", "2b", "A").
struct VersionPart {
    int64_t number = -1;  // -1: the part starts with a letter
    std::string suffix;
};
using Version = std::vector<VersionPart>;

// Reads "Rev 1", "Rev A", "REV-E", "REV01", "v1.1", "V 2", "Version 1.2".
bool ParseRevision(std::string_view tagText, Version& version) {
    const std::string tag = Lower(tagText);
    std::string_view rest(tag);
    bool needsDigit = true;
    if (StartsWith(rest, "rev")) {
        rest.remove_prefix(3);
        if (!rest.empty() && (rest.front() == ' ' || rest.front() == '-' || rest.front() == '.')) {
            rest.remove_prefix(1);
        }
        needsDigit = false;
    } else if (StartsWith(rest, "version ")) {
        rest.remove_prefix(8);
    } else if (StartsWith(rest, "v")) {
        rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    } else {
        return false;
    }
    if (rest.empty()) return false;
    if (needsDigit && !std::isdigit(static_cast<unsigned char>(rest.front()))) return false;
    if (!needsDigit && !std::isdigit(static_cast<unsigned char>(rest.front())) && rest.size() > 1) {
        return false;  // "Rev A" is a revision, "Revenge" is not
    }
    for (const char c : rest) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') return false;
    }
    version.clear();
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t dot = rest.find('.', start);
        const std::string_view part = rest.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        VersionPart parsed;
        std::size_t digits = 0;
        while (digits < part.size() && std::isdigit(static_cast<unsigned char>(part[digits]))) {
            ++digits;
        }
        if (digits > 0) {
            parsed.number = 0;
            for (std::size_t i = 0; i < digits && parsed.number < 1000000000; ++i) {
                parsed.number = parsed.number * 10 + (part[i] - '0');
            }
        }
        parsed.suffix = std::string(part.substr(digits));
        version.push_back(parsed);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

int CompareVersions(const Version& a, const Version& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].number != b[i].number) return a[i].number < b[i].number ? -1 : 1;
        const int suffix = a[i].suffix.compare(b[i].suffix);
        if (suffix != 0) return suffix < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The first revision tag of a name; prefix receives the name in front of
// it, case-folded and without the blank before it. A name without one is
// the original release: an empty version, and the whole name as prefix.
void SplitRevision(std::string_view name, bool asText, Version& version, std::string& prefix) {
    const bool nameAsText = NameComparedAsText(asText, name);
    version.clear();
    const bool found = ForEachTag(name, [&](const Tag& tag) {
        if (name[tag.begin] != '(' || !ParseRevision(tag.text, version)) return false;
        const std::size_t end =
            tag.begin > 0 && name[tag.begin - 1] == ' ' ? tag.begin - 1 : tag.begin;
        prefix = NamePartKey(name.substr(0, end), nameAsText);
        return true;
    });
    if (!found) prefix = NamePartKey(name, nameAsText);
}

// Whether a name without a revision tag is the same release as one whose
// name, up to its revision tag, is prefix: it starts with that prefix and
// a further tag or the extension follows.
bool SameReleaseUpTo(const std::string& prefix, const std::string& plain) {
    if (plain.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string_view rest = std::string_view(plain).substr(prefix.size());
    return rest.substr(0, 2) == " (" || rest.substr(0, 2) == " [" || rest.substr(0, 1) == ".";
}

}  // namespace

bool NameComparedAsText(bool asText, std::string_view name) { return asText && IsUtf8Text(name); }

std::string NamePartKey(std::string_view part, bool nameAsText) {
    return nameAsText ? TextComparisonKey(part).key : FoldedCopy(part);
}

bool DiscRelease(std::string_view name, std::string& release, bool asText) {
    return ForEachTag(name, [&](const Tag& tag) {
        if (!IsDiscTag(tag.text)) return false;
        release = WithoutTag(name, tag, NameComparedAsText(asText, name));
        return true;
    });
}

std::string SeparatingSetKey(std::string_view name, const std::vector<std::string>& gameTags,
                             bool asText) {
    const bool nameAsText = NameComparedAsText(asText, name);
    std::size_t cut = name.find_first_of("([");
    if (cut == std::string_view::npos) {
        cut = name.rfind('.');
        if (cut == std::string_view::npos) cut = name.size();
    }
    std::string key = NamePartKey(name.substr(0, cut), nameAsText);
    if (gameTags.empty()) return key;
    std::string tagStorage;
    std::string patternStorage;
    ForEachTag(name, [&](const Tag& tag) {
        const std::string_view text = nameAsText ? TextForm(tag.text, false, tagStorage) : tag.text;
        for (const std::string& pattern : gameTags) {
            const bool matches =
                nameAsText ? WildcardMatchText(TextForm(pattern, false, patternStorage), text)
                           : WildcardMatch(pattern, text);
            if (!matches) continue;
            // A unit separator cannot stand in a title, so "Game\x1fC" is no
            // other game's key.
            key += '\x1f';
            key += NamePartKey(tag.text, nameAsText);
            break;
        }
        return false;
    });
    return key;
}

int CountTags(std::string_view name) {
    int count = 0;
    ForEachTag(name, [&count](const Tag&) {
        ++count;
        return false;
    });
    return count;
}

int CompareAsTieBreak(std::string_view a, std::string_view b, bool asText) {
    Version versionA;
    Version versionB;
    std::string prefixA;
    std::string prefixB;
    SplitRevision(a, asText, versionA, prefixA);
    SplitRevision(b, asText, versionB, prefixB);
    // A revision tag is no variant: "Game (USA) (Rev 1)" is as plain as
    // "Game (USA)", and the later revision of the two wins below.
    const int tagsA = CountTags(a) - (versionA.empty() ? 0 : 1);
    const int tagsB = CountTags(b) - (versionB.empty() ? 0 : 1);
    if (tagsA != tagsB) return tagsA < tagsB ? 1 : -1;
    // Revisions of one release: the names agree up to the revision tag;
    // what follows it (a disc ring code, say) may differ.
    bool sameRelease = false;
    if (!versionA.empty() && !versionB.empty()) {
        sameRelease = prefixA == prefixB;
    } else if (!versionA.empty()) {
        sameRelease = SameReleaseUpTo(prefixA, prefixB);
    } else if (!versionB.empty()) {
        sameRelease = SameReleaseUpTo(prefixB, prefixA);
    }
    return sameRelease ? CompareVersions(versionA, versionB) : 0;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/select/sort_names.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "engine/unicode_name.h"
#include "run/select/collection_folders.h"

namespace varevor {
namespace {

// The first eight bytes of a name, case-folded, as one big-endian number:
// comparing two prefixes orders names as the full comparison does, unless
// they are equal, when the full comparison decides. A NUL pads short names,
// and a name that ends sorts before any longer one with the same start.
uint64_t FoldedPrefix(const char* name) {
    uint64_t prefix = 0;
    int i = 0;
    for (; i < 8 && name[i] != '\0'; ++i) prefix = (prefix << 8) | FoldCase(name[i]);
    return prefix << (8 * (8 - i));
}

// The same for a comparison key, which may hold any byte.
uint64_t KeyPrefix(std::string_view key) {
    uint64_t prefix = 0;
    std::size_t i = 0;
    for (; i < 8 && i < key.size(); ++i)
        prefix = (prefix << 8) | static_cast<unsigned char>(key[i]);
    return i == 0 ? 0 : prefix << (8 * (8 - i));
}

// The comparison keys of names compared as text (TextComparisonKey). An
// ASCII name's key is the name with a..z folded, read from the name as it
// is compared; only the other names get a key made, once, so that a
// collection of ASCII names costs no more time or memory than by bytes.
class TextKeys {
public:
    // The keys of candidates [begin, begin + count), asked for by their
    // place in that range.
    TextKeys(const std::vector<Candidate>& candidates, std::size_t begin, std::size_t count)
        : candidates_(candidates), begin_(begin), keyOf_(count, -1) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& name = candidates[begin + i].name;
            if (IsAscii(name)) continue;
            keyOf_[i] = static_cast<int32_t>(keys_.size());
            keys_.push_back(TextComparisonKey(name).key);
        }
    }

    uint64_t Prefix(std::size_t i) const {
        return keyOf_[i] < 0 ? FoldedPrefix(candidates_[begin_ + i].name.c_str())
                             : KeyPrefix(Key(i));
    }

    // Negative, 0 or positive as the key of name a sorts before, with or
    // after that of name b.
    int Compare(std::size_t a, std::size_t b) const {
        const bool foldX = keyOf_[a] < 0;
        const bool foldY = keyOf_[b] < 0;
        if (foldX && foldY) return CompareKeys<true, true>(Key(a), Key(b));
        if (foldX) return CompareKeys<true, false>(Key(a), Key(b));
        if (foldY) return CompareKeys<false, true>(Key(a), Key(b));
        return CompareKeys<false, false>(Key(a), Key(b));
    }

private:
    // Compares two keys byte by byte, folding a..z on the side that is an
    // ASCII name rather than a made key.
    template <bool foldX, bool foldY>
    static int CompareKeys(std::string_view x, std::string_view y) {
        const std::size_t common = x.size() < y.size() ? x.size() : y.size();
        for (std::size_t k = 0; k < common; ++k) {
            const int cx = foldX ? FoldCase(x[k]) : static_cast<unsigned char>(x[k]);
            const int cy = foldY ? FoldCase(y[k]) : static_cast<unsigned char>(y[k]);
            if (cx != cy) return cx - cy;
        }
        if (x.size() == y.size()) return 0;
        return x.size() < y.size() ? -1 : 1;
    }

    // The made key, or the ASCII name itself (to be folded).
    std::string_view Key(std::size_t i) const {
        return keyOf_[i] < 0 ? std::string_view(candidates_[begin_ + i].name)
                             : std::string_view(keys_[static_cast<std::size_t>(keyOf_[i])]);
    }

    const std::vector<Candidate>& candidates_;
    std::size_t begin_;
    std::vector<int32_t> keyOf_;  // index into keys_, -1 for an ASCII name
    std::vector<std::string> keys_;
};

// One collection folder's candidates [begin, end) as a sort sees them:
// each by its place in the folder, `order` holding those places sorted.
// Every candidate of a folder has the folder's directory, so the names
// alone decide.
struct FolderSort {
    const std::vector<Candidate>& candidates;
    std::size_t begin;
    std::vector<int32_t> order;  // places in the folder, 0 first

    FolderSort(const std::vector<Candidate>& candidates, const FolderRange& folder)
        : candidates(candidates), begin(folder.begin), order(folder.end - folder.begin) {
        std::iota(order.begin(), order.end(), 0);
    }
    std::size_t size() const { return order.size(); }
    const std::string& NameAt(std::size_t i) const { return candidates[begin + i].name; }
};

// Names compared as text: the comparisons read the keys (their first eight
// bytes as a number first), made once per name, never fold a name twice.
void OrderAsText(const ReleaseRules& rules, FolderSort& folder) {
    const std::size_t count = folder.size();
    const TextKeys names(folder.candidates, folder.begin, count);
    std::vector<std::string> sets;
    if (rules.keepGamesApart) {
        sets.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            sets[i] = SeparatingSetKey(folder.NameAt(i), rules.gameTags, true);
        }
    }
    std::vector<uint64_t> prefixes(count);
    for (std::size_t i = 0; i < count; ++i) {
        prefixes[i] = rules.keepGamesApart ? KeyPrefix(sets[i]) : names.Prefix(i);
    }
    std::stable_sort(folder.order.begin(), folder.order.end(), [&](int32_t a, int32_t b) {
        if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
        if (rules.keepGamesApart) {
            const int bySet = sets[a].compare(sets[b]);
            if (bySet != 0) return bySet < 0;
        }
        return names.Compare(a, b) < 0;
    });
}

// Names of one set must stand together, and a tag that marks another game
// can sort in between ("Game (U) [!]", "Game (U) [C]", "Game (U) [a1]"):
// order by set key first.
void OrderBySetKey(const ReleaseRules& rules, FolderSort& folder) {
    std::vector<std::string> keys(folder.size());
    for (std::size_t i = 0; i < folder.size(); ++i) {
        keys[i] = SeparatingSetKey(folder.NameAt(i), rules.gameTags);
    }
    std::stable_sort(folder.order.begin(), folder.order.end(), [&](int32_t a, int32_t b) {
        const int byKey = keys[a].compare(keys[b]);
        if (byKey != 0) return byKey < 0;
        return Comparison_Function(folder.NameAt(a).c_str(), folder.NameAt(b).c_str()) < 0;
    });
}

// Names by their bytes, case aside, the first eight bytes as a number first.
void OrderByName(FolderSort& folder) {
    std::vector<uint64_t> prefixes(folder.size());
    for (std::size_t i = 0; i < folder.size(); ++i) {
        prefixes[i] = FoldedPrefix(folder.NameAt(i).c_str());
    }
    std::stable_sort(folder.order.begin(), folder.order.end(), [&](int32_t a, int32_t b) {
        if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
        return Comparison_Function(folder.NameAt(a).c_str(), folder.NameAt(b).c_str()) < 0;
    });
}

void OrderFolder(const ReleaseRules& rules, FolderSort& folder) {
    if (rules.namesAsText) {
        OrderAsText(rules, folder);
    } else if (rules.keepGamesApart) {
        OrderBySetKey(rules, folder);
    } else {
        OrderByName(folder);
    }
}

}  // namespace

std::vector<int32_t> NameOrder(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                               const std::vector<FolderRange>& folders) {
    std::vector<int32_t> order(candidates.size());
    ForEachFolder(folders.size(), [&](std::size_t f) {
        FolderSort folder(candidates, folders[f]);
        OrderFolder(rules, folder);
        for (std::size_t k = 0; k < folder.size(); ++k) {
            order[folder.begin + k] = static_cast<int32_t>(folder.begin) + folder.order[k];
        }
    });
    return order;
}

void SortFileNames(const ReleaseRules& rules, std::vector<Candidate>& candidates) {
    if (candidates.size() <= 1) return;
    // The directories of a tree come one after the other, each sorted
    // within itself: the folders are sorted apart, on the cores. Indices are
    // sorted, not the candidates; then every candidate is moved once.
    const std::vector<FolderRange> folders = GatherFolders(candidates);
    ApplyOrder(candidates, NameOrder(rules, candidates, folders));
}

}  // namespace varevor

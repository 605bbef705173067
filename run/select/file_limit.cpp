// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/select/file_limit.h"

#include <cstdint>

#include "engine/grouping.h"
#include "run/escape_text.h"
#include "run/select/sort_names.h"

namespace varevor {
namespace {

std::string Count(long long count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    AppendOnOneLine(out, text);
    out += '"';
}

// Where the cut falls: after the last whole set that ends within `limit`.
std::size_t CutIndex(const std::vector<RomRecord>& records, std::size_t limit) {
    std::size_t cut = limit;
    while (cut > 0 && records[cut].setNumber == records[cut - 1].setNumber) --cut;
    return cut == 0 ? limit : cut;
}

void Describe(const std::vector<Candidate>& candidates, const std::vector<RomRecord>& records,
              std::size_t cut, LeftOutByLimit& leftOut) {
    const std::size_t count = candidates.size();
    leftOut.files = static_cast<int>(count - cut);
    leftOut.games = records[count - 1].setNumber - records[cut - 1].setNumber +
                    (records[cut].setNumber == records[cut - 1].setNumber ? 1 : 0);
    std::size_t i = cut;
    if (candidates[cut].directory == candidates[cut - 1].directory) {
        leftOut.cutFolder = candidates[cut].directory;
        int32_t lastSet = 0;
        for (; i < count && candidates[i].directory == leftOut.cutFolder; ++i) {
            if (leftOut.firstNames.size() < LEFT_OUT_NAMES_KEPT)
                leftOut.firstNames.push_back(DisplayName(candidates[i]));
            if (records[i].setNumber != lastSet) ++leftOut.cutGames;
            lastSet = records[i].setNumber;
            ++leftOut.cutFiles;
        }
    }
    while (i < count) {
        const std::string& folder = candidates[i].directory;
        int files = 0;
        for (; i < count && candidates[i].directory == folder; ++i) ++files;
        leftOut.folders.emplace_back(folder, files);
    }
}

}  // namespace

LeftOutByLimit KeepWholeSets(const ReleaseRules& rules, std::vector<Candidate>& candidates,
                             int limit) {
    LeftOutByLimit leftOut;
    leftOut.limit = limit;
    if (limit <= 0 || candidates.size() <= static_cast<std::size_t>(limit)) return leftOut;
    SortFileNames(rules, candidates);
    std::vector<RomRecord> records;
    NumberSets(rules, candidates, records);
    const std::size_t cut = CutIndex(records, static_cast<std::size_t>(limit));
    Describe(candidates, records, cut, leftOut);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(cut), candidates.end());
    return leftOut;
}

std::string LeftOutText(const LeftOutByLimit& leftOut, std::size_t foldersNamed) {
    if (leftOut.files == 0) return {};
    std::string text = Count(leftOut.files, "matching file", "matching files") + " of " +
                       Count(leftOut.games, "game", "games") + " beyond the limit of " +
                       std::to_string(leftOut.limit) +
                       " files a run takes, neither scored nor copied: ";
    if (leftOut.cutGames > 0) {
        text += "in ";
        if (leftOut.cutFolder.empty()) {
            text += "the source";
        } else {
            AppendQuoted(text, leftOut.cutFolder);
        }
        text += " the " + Count(leftOut.cutGames, "game", "games") + " from ";
        AppendQuoted(text, leftOut.firstNames.front());
        text += " on (";
        for (std::size_t k = 0; k < leftOut.firstNames.size(); ++k) {
            if (k > 0)
                text += k + 1 == leftOut.firstNames.size() &&
                                leftOut.cutFiles == static_cast<int>(k + 1)
                            ? " and "
                            : ", ";
            AppendQuoted(text, leftOut.firstNames[k]);
        }
        const int more = leftOut.cutFiles - static_cast<int>(leftOut.firstNames.size());
        if (more > 0) text += " and " + Count(more, "more file", "more files");
        text += ")";
        if (!leftOut.folders.empty()) text += "; ";
    }
    if (leftOut.folders.empty()) return text;
    text += leftOut.folders.size() == 1 ? "the folder " : "the folders ";
    const std::size_t named = foldersNamed == 0 || foldersNamed > leftOut.folders.size()
                                  ? leftOut.folders.size()
                                  : foldersNamed;
    for (std::size_t k = 0; k < named; ++k) {
        if (k > 0) text += k + 1 == named && named == leftOut.folders.size() ? " and " : ", ";
        AppendQuoted(text, leftOut.folders[k].first);
        text += " (" + Count(leftOut.folders[k].second, "file", "files") + ")";
    }
    if (named < leftOut.folders.size()) {
        text += " and " + Count(static_cast<long long>(leftOut.folders.size() - named),
                                "more folder", "more folders");
    }
    return text;
}

}  // namespace varevor

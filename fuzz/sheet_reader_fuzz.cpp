// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a disc sheet or a playlist. The first byte picks the reader
// (its value modulo 4: cue, gdi, ccd, m3u), the rest is the text. Checks
// what the readers promise: a refusal with a reason or a list of plain,
// distinct names beside the list, within the bounds, taken from the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/case_fold.h"
#include "engine/disc_sheet.h"
#include "engine/listed_file_name.h"
#include "engine/playlist.h"

namespace {

using namespace varevor;

void Fail() { std::abort(); }

// A reason is a short line fit for a log.
void CheckRefusal(const std::string& refusal) {
    if (refusal.empty() || refusal.size() > 1024) Fail();
    for (const char c : refusal) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) Fail();
    }
}

void CheckNames(const std::vector<std::string>& names, std::string_view ownName,
                std::string_view text, bool fromText) {
    if (names.empty() || names.size() > MAX_LISTED_FILES) Fail();
    std::unordered_set<std::string> seen;
    for (const std::string& name : names) {
        if (!ListedNameProblem(name).empty()) Fail();
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) Fail();
        if (EqualsFolded(name, ownName)) Fail();
        if (!seen.insert(name).second) Fail();
        if (fromText && text.find(name) == std::string_view::npos) Fail();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const char* const kListNames[] = {"Snatcher (USA).cue", "Snatcher (USA).gdi",
                                             "Snatcher (USA).ccd", "Snatcher (USA).m3u"};
    const int reader = data[0] % 4;
    const std::string_view listName = kListNames[reader];

    if (reader == 3) {
        const PlaylistReading reading = ReadPlaylist(listName, text);
        if (reading.Refused()) {
            CheckRefusal(reading.refusal);
            if (!reading.entries.empty()) Fail();
        } else {
            CheckNames(reading.entries, listName, text, true);
        }
        return 0;
    }

    const DiscSheetReading reading = ReadDiscSheet(listName, text);
    if (reading.Refused()) {
        CheckRefusal(reading.refusal);
        if (!reading.references.empty()) Fail();
        return 0;
    }
    std::vector<std::string> names;
    for (const SheetReference& reference : reading.references) {
        names.push_back(reference.name);
        // Only the CloneCD subchannel may be absent.
        if (!reference.required && !(reader == 2 && reference.name == "Snatcher (USA).sub")) Fail();
    }
    CheckNames(names, listName, text, reader != 2);
    if (reader == 2 && (names.size() != 2 || names[0] != "Snatcher (USA).img")) Fail();
    return 0;
}

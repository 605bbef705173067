// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary settings records and arbitrary file names through the scorers,
// the sort, grouping and best-of-set selection. Checks what the program
// promises about the marks and the list of chosen files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "run/select/sort_names.h"

namespace {

using namespace varevor;

// Input layout: the three records and nine single settings first (as far as
// the input reaches), then names separated by line feeds; a name keeps any
// byte but "/" and NUL and at most 255 of them. Every name also carries art
// points taken from its first byte.
constexpr std::size_t kSettingsBytes =
    sizeof(OptionSettings) + sizeof(ArtSettings) + sizeof(TextSettings) + 6 * 4;

std::size_t Take(void* target, std::size_t size, const uint8_t*& data, std::size_t& left) {
    const std::size_t n = size < left ? size : left;
    std::memcpy(target, data, n);
    data += n;
    left -= n;
    return n;
}

void Fail() { std::abort(); }

// Two chosen files may share a set only as discs of one release.
bool DiscsOfOneRelease(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                       int a, int b) {
    std::string first;
    std::string second;
    return settings.releaseRules.wholeDiscReleases && DiscRelease(candidates[a].name, first) &&
           DiscRelease(candidates[b].name, second) && first == second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    SelectionSettings settings = DefaultSelectionSettings();
    OptionSettings& options = settings.optionStruct;
    std::size_t left = size;
    if (size >= kSettingsBytes) {
        Take(&options, sizeof options, data, left);
        Take(&settings.artOptionStruct, sizeof settings.artOptionStruct, data, left);
        Take(&settings.textOptionStruct, sizeof settings.textOptionStruct, data, left);
        for (int32_t* flag :
             {&settings.pointCutoff, &settings.ignorePCFlag, &settings.wildCardFlag,
              &settings.wildCardFlag2, &settings.wildCardFlag3, &options.sumPoints}) {
            Take(flag, 4, data, left);
        }
    } else {
        // Short inputs keep the defaults but still vary the switches.
        if (left > 0) {
            const uint8_t bits = *data;
            settings.wildCardFlag = bits & 1;
            settings.wildCardFlag2 = bits & 2;
            settings.wildCardFlag3 = bits & 4;
            options.sumPoints = (bits & 8) ? 1 : 0;
            settings.artOptionStruct.artInTotal = bits & 16;
            settings.ignorePCFlag = bits & 32;
            settings.pointCutoff = (bits & 64) ? 10 : -5;
            settings.textOptionStruct.caseSensitive = bits & 128;
            ++data;
            --left;
            if (left > 0) {
                // The release rules that leave the name order alone.
                settings.releaseRules.wholeDiscReleases = (*data & 1) != 0;
                settings.releaseRules.preferPlainRelease = (*data & 2) != 0;
                ++data;
                --left;
            }
        }
    }

    std::vector<Candidate> candidates;
    std::string name;
    for (std::size_t i = 0; i <= left && candidates.size() < 2000; ++i) {
        const bool end = i == left || data[i] == '\n';
        if (!end) {
            const char c = static_cast<char>(data[i]);
            if (c != '/' && c != '\0' &&
                name.size() < static_cast<std::size_t>(MAX_FILE_NAME_LEN)) {
                name += c;
            }
            continue;
        }
        if (!name.empty()) candidates.push_back({name});
        name.clear();
    }
    const int count = static_cast<int>(candidates.size());

    SortFileNames(settings.releaseRules, candidates);
    if (static_cast<int>(candidates.size()) != count) Fail();
    for (int i = 1; i < count; ++i) {
        const char* previous = candidates[i - 1].name.c_str();
        if (Comparison_Function(previous, candidates[i].name.c_str()) > 0) Fail();
    }
    std::vector<RomRecord> records;
    ParseFilenames(settings, candidates, records);
    if (static_cast<int>(records.size()) != count) Fail();
    for (int i = 0; i < count; ++i) {
        records[i].artPoints = static_cast<int8_t>(candidates[i].name[0]) % 7 - 1;
    }
    const std::vector<int32_t> winners = FindBestRoms(settings, candidates, records);
    const int chosen = static_cast<int>(winners.size());

    int willCopy = 0;
    for (int i = 0; i < count; ++i) {
        const RomRecord& rom = records[i];
        if (i > 0 && rom.setNumber < records[i - 1].setNumber) Fail();
        switch (rom.resultCode) {
            case RESULT_EXCLUDED:
                if (rom.excludeFlag != EXCLUDE_BY_TAG || rom.totalPoints != 0) Fail();
                break;
            case RESULT_LOW_POINTS:
                if (rom.excludeFlag != EXCLUDE_LOW_POINTS) Fail();
                break;
            case RESULT_OUTRANKED:
            case RESULT_WILL_COPY:
                if (rom.excludeFlag != EXCLUDE_NONE) Fail();
                willCopy += rom.resultCode == RESULT_WILL_COPY;
                break;
            default:
                Fail();
        }
    }
    if (chosen < 0 || chosen != willCopy) Fail();
    for (int s = 0; s < chosen; ++s) {
        const int index = winners[s];
        if (index < 0 || index >= count) Fail();
        if (records[index].resultCode != RESULT_WILL_COPY) Fail();
        if (s == 0) continue;
        const int previous = winners[s - 1];
        if (index <= previous) Fail();
        if (records[index].setNumber == records[previous].setNumber &&
            !DiscsOfOneRelease(settings, candidates, index, previous)) {
            Fail();
        }
    }
    return 0;
}

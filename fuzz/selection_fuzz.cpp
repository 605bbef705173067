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

#include "engine/candidates.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "run/sort_names.h"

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
bool DiscsOfOneRelease(int a, int b) {
    std::string first;
    std::string second;
    return g_releaseRules.wholeDiscReleases && DiscRelease(fileNameArray[a], first) &&
           DiscRelease(fileNameArray[b], second) && first == second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ClearAllSettings();
    InitOptions();
    std::size_t left = size;
    if (size >= kSettingsBytes) {
        Take(&optionStruct, sizeof optionStruct, data, left);
        Take(&artOptionStruct, sizeof artOptionStruct, data, left);
        Take(&textOptionStruct, sizeof textOptionStruct, data, left);
        for (int32_t* flag : {&g_pointCutoff, &g_ignorePCFlag, &g_wildCardFlag, &g_wildCardFlag2,
                              &g_wildCardFlag3, &optionStruct.sumPoints}) {
            Take(flag, 4, data, left);
        }
    } else {
        // Short inputs keep the defaults but still vary the switches.
        if (left > 0) {
            const uint8_t bits = *data;
            g_wildCardFlag = bits & 1;
            g_wildCardFlag2 = bits & 2;
            g_wildCardFlag3 = bits & 4;
            optionStruct.sumPoints = (bits & 8) ? 1 : 0;
            artOptionStruct.artInTotal = bits & 16;
            g_ignorePCFlag = bits & 32;
            g_pointCutoff = (bits & 64) ? 10 : -5;
            textOptionStruct.caseSensitive = bits & 128;
            ++data;
            --left;
            if (left > 0) {
                // The release rules that leave the name order alone.
                g_releaseRules.wholeDiscReleases = (*data & 1) != 0;
                g_releaseRules.preferPlainRelease = (*data & 2) != 0;
                ++data;
                --left;
            }
        }
    }

    int count = 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i <= left && count < 2000; ++i) {
        const bool end = i == left || data[i] == '\n';
        if (!end) {
            const char c = static_cast<char>(data[i]);
            if (c != '/' && c != '\0' && length < static_cast<std::size_t>(MAX_FILE_NAME_LEN)) {
                fileNameArray[count][length++] = c;
            }
            continue;
        }
        if (length > 0) {
            fileNameArray[count][length] = '\0';
            ++count;
        }
        length = 0;
    }

    SortFileNames(count);
    for (int i = 1; i < count; ++i) {
        if (Comparison_Function(fileNameArray[i - 1], fileNameArray[i]) > 0) Fail();
    }
    ParseFilenames(count);
    for (int i = 0; i < count; ++i) {
        romStructArray[i].artPoints = static_cast<int8_t>(fileNameArray[i][0]) % 7 - 1;
    }
    for (int i = 0; i < MAX_ROM_FILES && i < count + 2; ++i) goodRomArray[i] = -7;
    const int chosen = FindBestRoms(count);

    int willCopy = 0;
    for (int i = 0; i < count; ++i) {
        const RomRecord& rom = romStructArray[i];
        if (i > 0 && rom.setNumber < romStructArray[i - 1].setNumber) Fail();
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
        const int index = goodRomArray[s];
        if (index < 0 || index >= count) Fail();
        if (romStructArray[index].resultCode != RESULT_WILL_COPY) Fail();
        if (s == 0) continue;
        const int previous = goodRomArray[s - 1];
        if (index <= previous) Fail();
        if (romStructArray[index].setNumber == romStructArray[previous].setNumber &&
            !DiscsOfOneRelease(index, previous)) {
            Fail();
        }
    }
    return 0;
}

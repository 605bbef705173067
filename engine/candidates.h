// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The working tables of one sorting run: candidate names, one scoring
// record per name, and the chosen file of every set.

#include <cstdint>

namespace varevor {

constexpr int MAX_ROM_FILES = 50000;
// A candidate name field holds any name a Linux file system allows
// (NAME_MAX is 255 bytes) and its terminator, so a name is never cut.
constexpr int FILE_NAME_FIELD_LEN = 256;
constexpr int MAX_FILE_NAME_LEN = FILE_NAME_FIELD_LEN - 1;

constexpr int32_t NO_MATCH_POINTS = -1000000;

enum ExcludeFlag : int32_t {
    EXCLUDE_NONE = 0,
    EXCLUDE_BY_TAG = 1,
    EXCLUDE_LOW_POINTS = 2,
};

enum ResultCode : int32_t {
    RESULT_EXCLUDED = 1,
    RESULT_LOW_POINTS = 2,
    RESULT_OUTRANKED = 3,
    RESULT_WILL_COPY = 4,
};

struct RomRecord {
    int32_t setNumber;
    int32_t regionPoints;
    int32_t optionPoints;
    int32_t textPoints;
    int32_t excludeFlag;
    int32_t artPoints;
    int32_t resultCode;
    int32_t totalPoints;
};
static_assert(sizeof(RomRecord) == 32, "RomRecord is eight 32-bit ints");

extern char fileNameArray[MAX_ROM_FILES][FILE_NAME_FIELD_LEN];
extern RomRecord romStructArray[MAX_ROM_FILES];
extern int32_t goodRomArray[MAX_ROM_FILES];

// The ten-character report label of a result code ("Unknown   " for any
// value that is not a result code).
const char* ResultLabel(int32_t resultCode);

}  // namespace varevor

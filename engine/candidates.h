// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a sorting run works on: the candidates, one scoring record per
// candidate, and the chosen candidates of the sets.

#include <cstdint>
#include <string>
#include <vector>

namespace varevor {

// A run takes at most this many candidates; the scan counts and reports the
// names beyond it.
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

// One file that may be chosen: its name, which is what is scored and
// matched against artwork, and where it lives (today always an entry of the
// source directory, so the name is all there is).
struct Candidate {
    std::string name;
};

// What selection makes of a list of candidates: one record per candidate,
// in the same order, and the chosen candidates by index, one per set that
// keeps an eligible file (with the other discs of a chosen release).
struct Selection {
    std::vector<RomRecord> records;
    std::vector<int32_t> winners;
};

// The ten-character report label of a result code ("Unknown   " for any
// value that is not a result code).
const char* ResultLabel(int32_t resultCode);

}  // namespace varevor

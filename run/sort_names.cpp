#include "run/sort_names.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/candidates.h"
#include "engine/grouping.h"

namespace varevor {
namespace {

int32_t sortOrder[MAX_ROM_FILES];

}  // namespace

void SortFileNames(int count) {
    if (count <= 1) return;
    // Sort indices, not the 256-byte fields, then move every name once.
    std::iota(sortOrder, sortOrder + count, 0);
    std::stable_sort(sortOrder, sortOrder + count, [](int32_t a, int32_t b) {
        return Comparison_Function(fileNameArray[a], fileNameArray[b]) < 0;
    });

    // Apply the permutation in place by following its cycles: position k
    // receives the name that stood at sortOrder[k].
    char held[FILE_NAME_FIELD_LEN];
    for (int start = 0; start < count; ++start) {
        if (sortOrder[start] < 0 || sortOrder[start] == start) continue;
        std::memcpy(held, fileNameArray[start], FILE_NAME_FIELD_LEN);
        int k = start;
        while (true) {
            const int from = sortOrder[k];
            sortOrder[k] = -1;
            if (from == start) {
                std::memcpy(fileNameArray[k], held, FILE_NAME_FIELD_LEN);
                break;
            }
            std::memcpy(fileNameArray[k], fileNameArray[from], FILE_NAME_FIELD_LEN);
            k = from;
        }
    }
}

}  // namespace varevor

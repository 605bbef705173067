// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/candidates.h"

namespace varevor {

std::string RelativePath(const Candidate& candidate) {
    return candidate.directory.empty() ? candidate.name : candidate.directory + "/" + candidate.name;
}

const char* ResultLabel(int32_t resultCode) {
    switch (resultCode) {
        case RESULT_EXCLUDED:
            return "Excluded  ";
        case RESULT_LOW_POINTS:
            return "Low Points";
        case RESULT_OUTRANKED:
            return "Outranked ";
        case RESULT_WILL_COPY:
            return "WILL COPY ";
        default:
            return "Unknown   ";
    }
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/candidates.h"

namespace varevor {

std::string RelativePath(const Candidate& candidate) {
    const std::string& name =
        candidate.kind == CandidateKind::ArchiveMember ? candidate.container : candidate.name;
    return candidate.directory.empty() ? name : candidate.directory + "/" + name;
}

std::string DisplayName(const Candidate& candidate) {
    if (candidate.kind != CandidateKind::ArchiveMember) return RelativePath(candidate);
    return RelativePath(candidate) + MEMBER_SEPARATOR + candidate.name;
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

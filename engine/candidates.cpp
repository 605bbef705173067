// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/candidates.h"

namespace varevor {

CandidateExtraView Candidate::Extra() const {
    if (!extra_) return {};
    const CandidateExtra& extra = *extra_;
    return {extra.container,      extra.memberSize,
            extra.memberModified, CompanionNames(extra.companions),
            extra.scannedBytes,   extra.problem};
}

Candidate::Candidate(const Candidate& other)
    : name(other.name),
      directory(other.directory),
      kind(other.kind),
      extra_(other.extra_ ? std::make_unique<CandidateExtra>(*other.extra_) : nullptr) {}

Candidate& Candidate::operator=(const Candidate& other) {
    if (this != &other) *this = Candidate(other);
    return *this;
}

CandidateExtra& Candidate::EditExtra() {
    if (!extra_) extra_ = std::make_unique<CandidateExtra>();
    return *extra_;
}

std::string RelativePath(const Candidate& candidate) {
    const std::string_view name = candidate.kind == CandidateKind::ArchiveMember
                                      ? candidate.Extra().container
                                      : std::string_view(candidate.name);
    if (candidate.directory.empty()) return std::string(name);
    std::string path = candidate.directory;
    path += '/';
    path += name;
    return path;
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

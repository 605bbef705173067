// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/candidate_copy.h"

#include <optional>
#include <vector>

#include "engine/listed_file_name.h"

namespace varevor {
namespace {

// The higher, the more it says about the whole.
int Weight(CopyResult result) {
    switch (result) {
        case CopyResult::Failed:
            return 5;
        case CopyResult::Copied:
            return 4;
        case CopyResult::Cloned:
            return 3;
        case CopyResult::Linked:
            return 2;
        case CopyResult::Skipped:
            return 1;
        case CopyResult::AlreadyInPlace:
            break;
    }
    return 0;
}

}  // namespace

CopyResult CombinedResult(CopyResult whole, CopyResult part) {
    return Weight(part) > Weight(whole) ? part : whole;
}

CopyResult MadeResult(TransferMode mode) {
    switch (mode) {
        case TransferMode::HardLink:
        case TransferMode::SymbolicLink:
            return CopyResult::Linked;
        case TransferMode::Reflink:
            return CopyResult::Cloned;
        case TransferMode::Copy:
            break;
    }
    return CopyResult::Copied;
}

namespace {

CopyStatus TrackFailure(const std::string& track, const CopyStatus& status) {
    return CopyStatus{CopyResult::Failed, "its track file " + QuotedName(track) +
                                              " could not be copied: " + status.error};
}

bool Refused(const std::optional<CopyStatus>& kept) {
    return kept && kept->result == CopyResult::Failed;
}

}  // namespace

CopyStatus PutDiscInPlace(FileCopier& copier, const Candidate& disc) {
    if (!disc.Extra().problem.empty())
        return CopyStatus{CopyResult::Failed, std::string(disc.Extra().problem)};
    // Where entries in the destination are kept, one of other data under a
    // name of the disc refuses it before any of its files is put in place;
    // those found to hold the disc's data already are not looked at again.
    std::vector<std::optional<CopyStatus>> kept;
    for (const std::string& track : disc.Extra().companions) {
        kept.push_back(copier.KeptEntry(track));
        if (Refused(kept.back())) return TrackFailure(track, *kept.back());
    }
    const std::optional<CopyStatus> keptSheet = copier.KeptEntry(disc.name);
    if (Refused(keptSheet)) return *keptSheet;
    CopyResult whole = CopyResult::AlreadyInPlace;
    for (std::size_t k = 0; k < disc.Extra().companions.size(); ++k) {
        const CopyStatus status = kept[k] ? *kept[k] : copier.Copy(disc.Extra().companions[k]);
        if (status.cancelled) return status;
        if (status.result == CopyResult::Failed)
            return TrackFailure(disc.Extra().companions[k], status);
        whole = CombinedResult(whole, status.result);
    }
    const CopyStatus sheet = keptSheet ? *keptSheet : copier.Copy(disc.name);
    if (sheet.result == CopyResult::Failed) return sheet;
    return CopyStatus{CombinedResult(whole, sheet.result), {}};
}

}  // namespace varevor

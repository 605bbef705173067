// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/candidate_copy.h"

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

CopyStatus PutDiscInPlace(FileCopier& copier, const Candidate& disc) {
    if (!disc.problem.empty()) return CopyStatus{CopyResult::Failed, disc.problem};
    CopyResult whole = CopyResult::AlreadyInPlace;
    for (const std::string& track : disc.companions) {
        const CopyStatus status = copier.Copy(track);
        if (status.cancelled) return status;
        if (status.result == CopyResult::Failed) {
            return CopyStatus{CopyResult::Failed, "its track file " + QuotedName(track) +
                                                      " could not be copied: " + status.error};
        }
        whole = CombinedResult(whole, status.result);
    }
    const CopyStatus sheet = copier.Copy(disc.name);
    if (sheet.result == CopyResult::Failed) return sheet;
    return CopyStatus{CombinedResult(whole, sheet.result), {}};
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many of the files a transfer is about to put in place are already
// there, so that the summary and the question before the copy count what
// will be written and what will be skipped. The verdicts are the cheap
// ones the copy itself takes first (see SkipLookahead): for a copy or
// clone with the quick check, the same size and modification time; for a
// hard link, the source file itself; for a symbolic link, a link with the
// very target a new one would have. Bytes are never read here: with the
// content check the copy compares them and its closing message counts
// what it skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/transfer_mode.h"

namespace varevor {

struct IdenticalCount {
    int files = 0;
    std::uint64_t bytes = 0;  // their sizes in the source
};

// The files of `paths` (each the same path below both directories) that
// the transfer would skip as already identical; none without skipIdentical.
IdenticalCount CountAlreadyIdentical(const std::string& source, const std::string& destination,
                                     const std::vector<std::string>& paths,
                                     const TransferOptions& transfer);

// The same for the chosen candidates (by index) that are single files:
// those are put in the destination under their path below the source.
IdenticalCount CountIdenticalChosen(const std::vector<Candidate>& candidates,
                                    const std::vector<int32_t>& winners, const std::string& source,
                                    const std::string& destination,
                                    const TransferOptions& transfer);

}  // namespace varevor

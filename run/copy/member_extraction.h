// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The winning members of merged archives on their way into the destination:
// every archive is read once, for all of its winners together (a solid
// archive is then decompressed once), the first time one of them is put in
// place. Members are always extracted, whatever the transfer mode: a link
// to a file inside an archive cannot be made.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/transfer_mode.h"
#include "run/archive/archive_members.h"
#include "run/copy/directory_copiers.h"
#include "run/copy/file_copy.h"

namespace varevor {

class ScannedSources;

class MemberExtractions {
public:
    // `winners` are indices into `candidates`; only those that are archive
    // members without a problem are extracted here. `cancelled` is asked
    // before every block of member data.
    MemberExtractions(const std::vector<Candidate>& candidates, const std::vector<int32_t>& winners,
                      std::string destination, TransferOptions options,
                      std::function<bool()> cancelled);

    struct Outcome {
        CopyStatus status;
        bool cancelled = false;  // the pass was stopped before this member was written
        // Written, but its archive records no checksum that could check it.
        bool unverified = false;
    };

    // What became of the winner `candidate`, a member without a problem:
    // written (Copied), left alone as already identical (Skipped), or failed
    // with the reason. The pass over its archive, through the copiers'
    // pair of its directory, is made the first time one of its winners is
    // asked for.
    Outcome PutInPlace(DirectoryCopiers& copiers, int32_t candidate);

    // Whether the winner `candidate` was written (or found identical, or
    // failed) by a pass already made: after a cancel, what is in place is
    // still counted.
    bool Settled(int32_t candidate) const;

    // From now on, a member whose destination entry is a file of `guard`'s
    // scan, or whose destination directory is one of its directories (but
    // the archive's own), fails before its archive is read. Null for none.
    // Where the guard keeps destination entries, a member whose name is
    // taken is written beside the entry and compared with it: the same
    // bytes are left alone as skipped, others fail with DIFFERENT_ENTRY_KEPT
    // (at once, without reading the archive, where the entry is no file or
    // of another size than the member's).
    void Protect(const ScannedSources* guard) { guard_ = guard; }

    // Whether the winner `candidate` was written without a check of its
    // data (Outcome::unverified).
    bool Unverified(int32_t candidate) const;

private:
    using ArchiveKey = std::pair<std::string, std::string>;  // directory, archive
    void ExtractArchive(DirectoryCopiers::Pair& pair, const ArchiveKey& archive);
    // The members of one archive to write, each under the name it is written
    // to, and the entries beside which some are written.
    struct ArchiveRequests;
    ArchiveRequests PlanRequests(const DirectoryCopiers::Pair& pair,
                                 const std::vector<int32_t>& members, bool sameDirectory,
                                 bool keeps);
    void RecordWrites(int destinationFd, const ArchiveRequests& planned,
                      const std::vector<MemberWriteStatus>& statuses);
    const char* Refused(int fd, bool sameDirectory, const std::string& name) const;
    bool IsUpToDate(const DirectoryCopiers::Pair& pair, const Candidate& member,
                    const std::string& name) const;

    const std::vector<Candidate>& candidates_;
    std::string destination_;
    TransferOptions options_;
    std::function<bool()> cancelled_;
    std::map<ArchiveKey, std::vector<int32_t>> winnersOf_;  // in the order of the winners
    std::map<int32_t, Outcome> outcomes_;                   // of archives already read
    const ScannedSources* guard_ = nullptr;
};

}  // namespace varevor

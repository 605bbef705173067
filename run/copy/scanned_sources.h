// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy stage's last guard against writing over the collection: what the
// run's scan took (its files, the archives of its members, its directories
// and game folders), by device and inode, so that a destination entry about
// to be replaced, or a destination directory about to be written into, can
// be told apart from the source's own whatever path led to it.

#include <sys/stat.h>
#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"

namespace varevor {

// Said of a file the guard refuses.
constexpr const char* SOURCE_FILE_REFUSED =
    "the entry in the destination is a file of the source, which is never replaced";
constexpr const char* SOURCE_DIRECTORY_REFUSED =
    "the destination directory is a folder of the source, which is never written into";
constexpr const char* DIFFERENT_ENTRY_KEPT =
    "a different file of that name is in the destination, which lies inside the source: left as "
    "it is";

class ScannedSources {
public:
    // `candidates` (all of the run's, not only the winners) below `source`;
    // both must outlive the guard. `destinationInsideSource`: the run's
    // destination lies inside its source (run/overlap.h, LiesInside).
    ScannedSources(std::string source, const std::vector<Candidate>& candidates,
                   bool destinationInsideSource = false);

    // Whether an entry already in the destination under a name the stage
    // writes is kept unless it already holds that data. So where the
    // destination lies inside the source: the walk leaves it out, so its
    // files may be the user's own dumps that no scan ever saw, and a
    // different one of a winner's name may be the only copy of its data.
    bool KeepsDestinationEntries() const { return destinationInsideSource_; }

    // Whether `entry` (as fstatat saw it, links not followed) is a file the
    // scan took, or the file one of its links leads to. The files are
    // looked up the first time this is asked: a run that replaces nothing
    // costs nothing.
    bool IsSourceFile(const struct stat& entry) const;

    // Whether writing into the directory behind `directoryFd` writes into the
    // source: it is a directory whose files the scan took, or it is or lies
    // inside a game folder of the scan. Callers leave out the directory
    // paired with itself (source and destination the same), where nothing
    // is ever written.
    bool IsSourceDirectory(int directoryFd) const;

private:
    using Identity = std::pair<dev_t, ino_t>;
    void LookUpFiles() const;
    void LookUpDirectories() const;

    std::string source_;
    const std::vector<Candidate>& candidates_;
    bool destinationInsideSource_ = false;
    mutable std::once_flag filesLookedUp_;
    mutable std::once_flag directoriesLookedUp_;
    mutable std::set<Identity> files_;
    mutable std::set<Identity> collections_;
    mutable std::set<Identity> gameFolders_;
};

}  // namespace varevor

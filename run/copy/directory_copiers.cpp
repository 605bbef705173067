// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/directory_copiers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "run/copy/destination_tree.h"
#include "run/leftover_copies.h"

namespace varevor {

// Hands out one source and destination directory pair at a time, opened on demand below a root
// descriptor that is opened once here. For returns the current pair while the same path is asked
// for, and otherwise closes it and builds the next, so winners grouped by directory cost few
// reopenings. The set of swept paths and the guard outlive the single pairs.
DirectoryCopiers::DirectoryCopiers(std::string source, std::string destination,
                                   TransferOptions options,
                                   std::map<std::string, std::vector<std::string>> expected)
    : source_(std::move(source)),
      destination_(std::move(destination)),
      options_(options),
      expected_(std::move(expected)) {
    rootFd_.Reset(::open(destination_.empty() ? "." : destination_.c_str(),
                         O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Keeps errno now, because For reports it much later, when other calls will have changed it.
    rootError_ = rootFd_.Valid() ? 0 : errno;
    // The root was swept before the stage began.
    swept_.insert(std::string());
}

DirectoryCopiers::~DirectoryCopiers() { Close(); }

void DirectoryCopiers::Close() {
    // The copier goes before the descriptor beside it is closed. Resetting the whole pair leaves
    // destinationFd at -1, so a second Close, as from the destructor, does nothing.
    current_.copier.reset();
    if (current_.destinationFd >= 0) ::close(current_.destinationFd);
    current_ = Pair{};
    hasCurrent_ = false;
}

DirectoryCopiers::Pair& DirectoryCopiers::For(const std::string& relative) {
    if (hasCurrent_ && current_.relative == relative) return current_;
    Close();
    hasCurrent_ = true;
    current_.relative = relative;
    current_.sourcePath = relative.empty() ? source_ : source_ + "/" + relative;
    if (relative.empty()) {
        // The roots as the copy stage has always opened them: the copier
        // says per file when the destination cannot be written.
        current_.copier = std::make_unique<FileCopier>(source_, destination_, options_);
        // A duplicate, since Close closes the pair's descriptor and rootFd_ must last for later
        // directories.
        if (rootFd_.Valid()) current_.destinationFd = ::fcntl(rootFd_.Get(), F_DUPFD_CLOEXEC, 0);
        if (current_.destinationFd < 0) {
            current_.error = std::string("cannot write to the destination directory: ") +
                             std::strerror(rootFd_.Valid() ? errno : rootError_);
        }
    } else if (!rootFd_.Valid()) {
        current_.error =
            std::string("cannot write to the destination directory: ") + std::strerror(rootError_);
    } else {
        current_.destinationFd = OpenDirectoryBelow(rootFd_.Get(), relative, {}, current_.error);
        if (current_.destinationFd >= 0) {
            // insert reports true only for a path not seen before, so coming back to "a" after "b"
            // rebuilds the pair without a second sweep.
            if (swept_.insert(relative).second) RemoveAbandonedCopies(current_.destinationFd);
            current_.copier =
                std::make_unique<FileCopier>(current_.sourcePath, current_.destinationFd, options_);
        }
    }
    if (current_.copier) {
        // The guard is applied as a pair is built; a pair already current keeps the one it was
        // given.
        current_.copier->Protect(guard_);
        const auto expected = expected_.find(relative);
        if (expected != expected_.end()) current_.copier->ExpectFiles(expected->second);
    }
    return current_;
}

}  // namespace varevor

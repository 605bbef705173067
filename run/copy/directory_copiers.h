// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pairs of directories a copy stage puts files through: a directory
// below the source's root and the same path below the destination's, with
// the FileCopier between them, made when first needed.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/file_descriptor.h"
#include "engine/transfer_mode.h"
#include "run/copy/file_copy.h"

namespace varevor {

class ScannedSources;

class DirectoryCopiers {
public:
    // expected: per directory below the root, the files that will be asked
    // for there, in order (see FileCopier::ExpectFiles).
    DirectoryCopiers(std::string source, std::string destination, TransferOptions options,
                     std::map<std::string, std::vector<std::string>> expected);
    ~DirectoryCopiers();
    DirectoryCopiers(const DirectoryCopiers&) = delete;
    DirectoryCopiers& operator=(const DirectoryCopiers&) = delete;

    struct Pair {
        std::string relative;  // "" for the roots, "a/b" below them
        std::string sourcePath;
        int destinationFd = -1;  // the destination directory, O_PATH; -1 on an error
        std::unique_ptr<FileCopier> copier;
        std::string error;  // why the destination directory cannot be had
    };

    // The pair of `relative`: the destination directory made where it is
    // missing, one component at a time and never through a symbolic link
    // (see OpenDirectoryBelow), and the temporary files a killed run left
    // there removed the first time. The destination's root is taken as the
    // user named it, links and all. The pair stays valid until the next call.
    Pair& For(const std::string& relative);

    // Every copier made from now on refuses what `guard` protects
    // (FileCopier::Protect); null for none. It must outlive the pairs.
    void Protect(const ScannedSources* guard) { guard_ = guard; }
    const ScannedSources* Guard() const { return guard_; }

private:
    void Close();

    std::string source_;
    std::string destination_;
    TransferOptions options_;
    std::map<std::string, std::vector<std::string>> expected_;
    FileDescriptor rootFd_;
    int rootError_ = 0;
    Pair current_;
    bool hasCurrent_ = false;
    std::set<std::string> swept_;
    const ScannedSources* guard_ = nullptr;
};

}  // namespace varevor

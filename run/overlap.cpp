// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/overlap.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "run/scan/source_tree.h"

namespace varevor {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<std::string> Resolved(const std::string& path) {
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// "/", "/a", "/a/b" for "/a/b": every directory on the way, as resolved.
std::vector<std::string> Ancestry(const std::string& resolved) {
    std::vector<std::string> paths{"/"};
    for (std::size_t slash = resolved.find('/', 1);; slash = resolved.find('/', slash + 1)) {
        const std::string prefix = resolved.substr(0, slash);
        if (prefix.size() > 1) paths.push_back(prefix);
        if (slash == std::string::npos) break;
    }
    return paths;
}

// The position in `ancestry` of the directory `wanted`, but the last one
// (the path itself); -1 when it is none of them.
int StrictAncestor(const std::vector<std::string>& ancestry, const struct stat& wanted) {
    for (std::size_t k = 0; k + 1 < ancestry.size(); ++k) {
        struct stat info {};
        if (::stat(ancestry[k].c_str(), &info) == 0 && SameFile(info, wanted)) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Goes down from the source (ancestry[from]) to the destination (the last)
// as the walk would: the first directory on the way that the walk takes for
// a game folder makes the destination part of that game; one it does not
// enter hides the destination from the walk.
Overlap WalkDown(const std::vector<std::string>& ancestry, std::size_t from,
                 const OptionSettings& options, const ScanOptions& scan) {
    for (std::size_t k = from + 1; k < ancestry.size(); ++k) {
        bool game = scan.foldersAreGames;
        if (!game) {
            SourceListing listing = ListSource(ancestry[k]);
            game = !listing.failed && HoldsGameOfItsName(options, listing, NameOf(ancestry[k]));
        }
        if (game) {
            // Named below the source, as the walk names it.
            const std::string& top = ancestry[from];
            const std::string below = ancestry[k].substr(top.size() + (top == "/" ? 0 : 1));
            return Overlap{OverlapKind::DestinationGameFolder, below, k + 1 == ancestry.size()};
        }
        if (!scan.recursive) break;
    }
    return Overlap{OverlapKind::DestinationInsideSource, {}, false};
}

}  // namespace

Overlap FindOverlap(const std::string& source, const std::string& destination,
                    const OptionSettings& options, const ScanOptions& scan) {
    const std::optional<std::string> from = Resolved(source);
    const std::optional<std::string> to = Resolved(destination);
    struct stat sourceInfo {};
    struct stat destinationInfo {};
    if (!from || !to || ::stat(from->c_str(), &sourceInfo) != 0 ||
        ::stat(to->c_str(), &destinationInfo) != 0 || SameFile(sourceInfo, destinationInfo)) {
        return Overlap{};
    }
    const std::vector<std::string> down = Ancestry(*to);
    const int sourceAt = StrictAncestor(down, sourceInfo);
    if (sourceAt >= 0) return WalkDown(down, static_cast<std::size_t>(sourceAt), options, scan);
    if (StrictAncestor(Ancestry(*from), destinationInfo) >= 0) {
        return Overlap{OverlapKind::SourceInsideDestination, {}, false};
    }
    return Overlap{};
}

bool LiesInside(const std::string& inner, const std::string& outer) {
    const std::optional<std::string> below = Resolved(inner);
    struct stat outerInfo {};
    return below && ::stat(outer.empty() ? "." : outer.c_str(), &outerInfo) == 0 &&
           StrictAncestor(Ancestry(*below), outerInfo) >= 0;
}

}  // namespace varevor

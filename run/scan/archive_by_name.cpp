// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/archive_by_name.h"

#include "base/directory_listing.h"
#include "engine/archive_names.h"
#include "engine/case_fold.h"
#include "run/scan/scan.h"

namespace varevor {
namespace {

// The name before its extension: an archive's whole archive extension, a
// loose file's last one.
std::string_view StemOf(std::string_view name) {
    // ArchiveExtensionOf leaves out the dot, so one more character is cut: "Game.tar.gz" has 11
    // characters, less 6 for "tar.gz" and 1 for the dot leaves "Game".
    const std::string_view archive = ArchiveExtensionOf(name);
    return archive.empty() ? WithoutLastExtension(name)
                           : name.substr(0, name.size() - archive.size() - 1);
}

}  // namespace

std::string_view WithoutLastExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

bool NamedAsADump(std::string_view stem) {
    const std::size_t open = stem.find(" (");
    // A title must stand before the space, and the closing parenthesis must come after the opening
    // one: " (USA)" and "Game) (USA" both fail.
    return open != std::string_view::npos && open > 0 &&
           stem.find(')', open) != std::string_view::npos;
}

DirectoryStems::DirectoryStems(SourceListing& listing) {
    counts_.reserve(listing.size());
    for (std::size_t k = 0; k < listing.size(); ++k) {
        if (listing.kinds[k] == EntryKind::Directory) continue;
        ++counts_[Folded(StemOf(listing.NameAt(k)))];
    }
}

bool DirectoryStems::TakenWholeByName(const SourceListing& listing, std::size_t k,
                                      std::string_view extension) const {
    const std::string_view name = listing.NameAt(k);
    const std::string_view stem = name.substr(0, name.size() - extension.size() - 1);
    if (!NamedAsADump(stem)) return false;
    // The constructor counted entry k itself, so 1 means no other file shares its stem. The stem
    // must be cut as StemOf cuts it, or the lookup misses and the archive is not taken by name.
    const auto found = counts_.find(Folded(stem));
    return found != counts_.end() && found->second == 1;
}

}  // namespace varevor

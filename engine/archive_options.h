// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a scan takes the archives of a collection, and which container a dump
// is taken from when the collection holds it in more than one: settings of
// their own, kept in the sidecar file and set by the presets.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varevor {

enum class ArchiveMode {
    // Every archive is one candidate named by the archive, copied whole.
    Whole,
    // An archive holding two or more files that can be ROMs is a merged
    // archive: each of those files is a candidate of its own. An archive
    // holding one is taken whole, as with Whole.
    Merged,
};

struct ArchiveOptions {
    ArchiveMode mode = ArchiveMode::Whole;
    // The containers a dump is preferably taken from, best first: archive
    // extensions as ArchiveExtensionOf gives them ("zip", "7z", "tar.gz"),
    // and "" for a loose file. Empty: a dump found in several containers is
    // taken from each of them, as before.
    std::vector<std::string> containers;

    bool operator==(const ArchiveOptions& other) const {
        return mode == other.mode && containers == other.containers;
    }
    bool operator!=(const ArchiveOptions& other) const { return !(*this == other); }
};

// "whole", "merged".
const char* ArchiveModeName(ArchiveMode mode);
// The mode of one of those names; false (mode untouched) for anything else.
bool ParseArchiveMode(std::string_view name, ArchiveMode& mode);

// Whether `container` may stand in a container order: "" or an archive
// extension of ArchiveExtensionOf's list, in any letter case.
bool IsContainerName(std::string_view container);

// Where `container` ("" for a loose file) stands in `order`, letter case
// aside: 0 for the first; order.size() for a container the order leaves
// out, which comes after every one it names.
std::size_t ContainerRank(const std::vector<std::string>& order, std::string_view container);

}  // namespace varevor

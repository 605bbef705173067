// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/archive_options.h"

#include "engine/archive_names.h"
#include "engine/case_fold.h"

namespace varevor {

const char* ArchiveModeName(ArchiveMode mode) {
    return mode == ArchiveMode::Merged ? "merged" : "whole";
}

bool ParseArchiveMode(std::string_view name, ArchiveMode& mode) {
    for (const ArchiveMode m : {ArchiveMode::Whole, ArchiveMode::Merged}) {
        if (name == ArchiveModeName(m)) {
            mode = m;
            return true;
        }
    }
    return false;
}

bool IsContainerName(std::string_view container) {
    // "x." + the extension is a name whose whole extension it must be.
    return container.empty() ||
           ArchiveExtensionOf("x." + std::string(container)).size() == container.size();
}

std::size_t ContainerRank(const std::vector<std::string>& order, std::string_view container) {
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        if (EqualsFolded(order[rank], container)) return rank;
    }
    return order.size();
}

}  // namespace varevor

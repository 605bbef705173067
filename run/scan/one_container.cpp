// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/one_container.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/archive_options.h"

namespace varevor {

int KeepPreferredContainers(std::vector<Candidate>& candidates, std::size_t first,
                            const std::vector<DumpPlace>& places,
                            const std::vector<std::string>& order) {
    if (order.empty()) return 0;
    // The preferred place of every dump: the best container, then the
    // first scanned.
    std::unordered_map<std::string_view, std::size_t> best;
    for (std::size_t p = 0; p < places.size(); ++p) {
        if (places[p].dump.empty()) continue;
        const auto [at, added] = best.emplace(places[p].dump, p);
        if (!added && ContainerRank(order, places[p].container) <
                          ContainerRank(order, places[at->second].container)) {
            at->second = p;
        }
    }
    // The same file may be a candidate more than once (once per extension
    // slot it matches); those candidates all stay.
    std::size_t kept = first;
    for (std::size_t p = 0; p < places.size(); ++p) {
        const DumpPlace& place = places[p];
        if (!place.dump.empty() && places[best.at(place.dump)].file != place.file) continue;
        if (kept != first + p) candidates[kept] = std::move(candidates[first + p]);
        ++kept;
    }
    const int removed = static_cast<int>(first + places.size() - kept);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(kept),
                     candidates.begin() + static_cast<std::ptrdiff_t>(first + places.size()));
    return removed;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an archive: listing never reads past its input or crashes,
// and its answer is either members within the limit or a reason.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "run/archive/archive_reader.h"

namespace {

// Low, so that an input can cross it.
constexpr std::size_t kMemberLimit = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace varevor;
    const ArchiveListing listing = ListArchiveBytes(
        std::string_view(reinterpret_cast<const char*>(data), size), "input", kMemberLimit);
    if (listing.ok() != listing.error.empty()) std::abort();
    if (!listing.ok() && !listing.members.empty()) std::abort();
    if (listing.members.size() > kMemberLimit) std::abort();
    std::unordered_set<std::string_view> regularNames;
    for (const ArchiveMember& member : listing.members) {
        if (member.regularFile && !regularNames.insert(member.name).second) std::abort();
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a one-file zip: where the listing from its last bytes gives
// an answer, libarchive's listing of the same bytes gives that one member,
// with the same name, size and time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "run/archive/archive_reader.h"
#include "run/archive/one_entry_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace varevor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<ArchiveMember> quick = ReadOneEntryZipBytes(bytes);
    if (!quick) return 0;
    const ArchiveListing listing = ListArchiveBytes(bytes, "input");
    if (!listing.ok() || listing.members.size() != 1) std::abort();
    const ArchiveMember& member = listing.members.front();
    if (member.name != quick->name || member.size != quick->size ||
        member.modified != quick->modified || member.regularFile != quick->regularFile ||
        member.encrypted != quick->encrypted) {
        std::abort();
    }
    return 0;
}

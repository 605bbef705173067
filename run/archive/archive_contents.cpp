// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/archive/archive_contents.h"

#include <utility>

#include "engine/archive_names.h"

namespace varevor {

ArchiveContents ReadArchiveContents(const std::string& path) {
    ArchiveContents contents;
    ArchiveListing listing = ListArchive(path);
    if (!listing.ok()) {
        // The listing's text names the archive; the scan's sentence names it
        // itself, so only the reason is kept.
        const std::string named = "cannot read the archive " + path + ": ";
        contents.reason = listing.error.compare(0, named.size(), named) == 0
                              ? listing.error.substr(named.size())
                              : listing.error;
        return contents;
    }
    contents.readable = true;
    for (ArchiveMember& member : listing.members) {
        if (IsListMember(member.name)) contents.holdsListFile = true;
        if (!member.regularFile) continue;
        if (IsPlainMemberName(member.name) && CanBeRomMember(member.name)) {
            contents.roms.push_back(std::move(member));
        } else {
            ++contents.otherMembers;
        }
    }
    return contents;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/archive/archive_contents.h"

#include <optional>
#include <utility>

#include "engine/archive_names.h"
#include "engine/case_fold.h"
#include "run/archive/one_entry_zip.h"

namespace varevor {

// Sorts an archive's listing into the members that can be ROMs and a count of the other regular
// files, noting any sheet or playlist. A one-entry zip is tried through its own reader first, and
// whatever that declines gets a full listing. Both routes end here, so their results are sorted
// alike.
ArchiveContents SortMembers(std::vector<ArchiveMember> members) {
    ArchiveContents contents;
    contents.readable = true;
    for (ArchiveMember& member : members) {
        // Tested before the regular-file filter, so an entry of any kind with such a name sets the
        // flag.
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

ArchiveContents ListArchiveContents(const std::string& path) {
    ArchiveListing listing = ListArchive(path);
    if (!listing.ok()) {
        // The listing's text names the archive; the scan's sentence names it
        // itself, so only the reason is kept.
        ArchiveContents contents;
        const std::string named = "cannot read the archive " + path + ": ";
        // A text shorter than the prefix compares unequal and is kept whole, so substr never
        // starts past its end.
        contents.reason = listing.error.compare(0, named.size(), named) == 0
                              ? listing.error.substr(named.size())
                              : listing.error;
        return contents;
    }
    return SortMembers(std::move(listing.members));
}

std::optional<ArchiveContents> ReadPlainOneFileZip(const std::string& path) {
    if (!EqualsFolded(ArchiveExtensionOf(path), "zip")) return std::nullopt;
    std::optional<ArchiveMember> member = ReadOneEntryZipFile(path);
    // Nothing here is no error: ReadArchiveContents then lists the archive in full, and that
    // listing supplies any reason.
    if (!member) return std::nullopt;
    return SortMembers({std::move(*member)});
}

ArchiveContents ReadArchiveContents(const std::string& path) {
    std::optional<ArchiveContents> plain = ReadPlainOneFileZip(path);
    return plain ? std::move(*plain) : ListArchiveContents(path);
}

}  // namespace varevor

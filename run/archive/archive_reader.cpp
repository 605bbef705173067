// SPDX-License-Identifier: GPL-3.0-or-later
// Listing an archive's members, and the rules for the names that may be
// written. Writing members is in run/archive/archive_members.cpp.
#include "run/archive/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <unordered_set>

#include "run/archive/archive_source.h"

namespace varevor {
namespace {

// Walks an archive's headers into a list of members and settles the names they are written under.
// ListArchive and ListArchiveBytes put the thread under a UTF-8 locale, open an ArchiveSource and
// pass it to ListOpened, which turns each header into an ArchiveMember. A listing is whole or
// refused: Refused starts a fresh one, so members gathered before a problem are dropped. The name
// functions work on text alone.
ArchiveListing Refused(ListingProblem problem, const std::string& label, const std::string& why) {
    ArchiveListing listing;
    listing.problem = problem;
    listing.error = "cannot read the archive " + label + ": " + why;
    return listing;
}

ArchiveMember DescribeMember(archive_entry* entry) {
    ArchiveMember member;
    const char* name = archive_entry_pathname(entry);
    // Copied, because libarchive reuses the entry for the next header. A null name leaves the
    // member's name empty, so a second nameless regular file is refused as a duplicate.
    if (name != nullptr) member.name = std::string(MemberNameInRoot(name));
    if (archive_entry_size_is_set(entry)) {
        member.size = static_cast<std::uint64_t>(archive_entry_size(entry));
    }
    if (archive_entry_mtime_is_set(entry)) member.modified = archive_entry_mtime(entry);
    // A hard link entry of a tar carries no data of its own.
    member.regularFile =
        archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
    member.encrypted = archive_entry_is_encrypted(entry) != 0;
    return member;
}

ArchiveListing ListOpened(ArchiveSource source, const std::string& label, std::size_t memberLimit) {
    if (!source.ok()) {
        const ListingProblem problem = source.cannotOpen() ? ListingProblem::CannotOpen
                                       : source.damaged()  ? ListingProblem::Damaged
                                                           : ListingProblem::NotAnArchive;
        return Refused(problem, label, source.error());
    }
    ArchiveListing listing;
    std::unordered_set<std::string> regularNames;
    archive* a = source.get();
    for (;;) {
        archive_entry* entry = nullptr;
        const int read = archive_read_next_header(a, &entry);
        if (read == ARCHIVE_EOF) break;
        // A warning (an odd extra field, a name that did not convert
        // cleanly) still gives a whole header; anything worse does not.
        if (read != ARCHIVE_OK && read != ARCHIVE_WARN) {
            return Refused(ListingProblem::Damaged, label,
                           "damaged archive: " + ArchiveError(a, "unreadable header"));
        }
        // Tested once a further header has been read, so the limit itself is allowed: with a limit
        // of 2, two members are listed and a third is refused.
        if (listing.members.size() == memberLimit) {
            return Refused(ListingProblem::TooManyMembers, label,
                           "more than " + std::to_string(memberLimit) + " members");
        }
        ArchiveMember member = DescribeMember(entry);
        // Compared after the leading "./" is gone, so "./a.bin" and "a.bin" clash. Directories and
        // links are left out and may repeat a name.
        if (member.regularFile && !regularNames.insert(member.name).second) {
            return Refused(ListingProblem::DuplicateMember, label,
                           "it holds two members named \"" + member.name + "\"");
        }
        listing.members.push_back(std::move(member));
    }
    return listing;
}

}  // namespace

ArchiveListing ListArchive(const std::string& path, std::size_t memberLimit) {
    const ThreadLocaleScope names(ThreadLocaleScope::Names::Utf8);
    return ListOpened(ArchiveSource::OpenFile(path), path, memberLimit);
}

ArchiveListing ListArchiveBytes(std::string_view bytes, const std::string& label,
                                std::size_t memberLimit) {
    const ThreadLocaleScope names(ThreadLocaleScope::Names::Utf8);
    // The bytes are read in place and must stay valid until this returns; the listing holds its
    // own copies of the names.
    return ListOpened(ArchiveSource::OpenBytes(bytes), label, memberLimit);
}

bool IsPlainMemberName(std::string_view name) {
    // The NUL test matters where the name becomes a C string, which would end there and name
    // another file.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string_view MemberNameInRoot(std::string_view stored) {
    // Just one prefix goes: "././a" becomes "./a", which is still no plain name. The result points
    // into `stored`.
    return stored.substr(0, 2) == "./" ? stored.substr(2) : stored;
}

std::string RepackedZipName(std::string_view memberName) {
    // "disc.v1.bin" gives "disc.v1.zip", and ".cue" gives ".cue.zip". "a.cue" and "a.bin" both
    // give "a.zip", so different members can end up with one name.
    const std::size_t dot = memberName.rfind('.');
    // A name that only starts with a dot has no extension to drop.
    const std::string_view base =
        dot == std::string_view::npos || dot == 0 ? memberName : memberName.substr(0, dot);
    return std::string(base) + ".zip";
}

std::string ExtractedName(const Candidate& member, MemberRepack repack) {
    return repack == MemberRepack::Zip ? RepackedZipName(member.name) : member.name;
}

}  // namespace varevor

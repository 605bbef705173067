// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/scan.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/directory_listing.h"
#include "engine/archive_names.h"
#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/wildcard.h"
#include "run/archive/archive_contents.h"
#include "run/leftover_copies.h"
#include "run/scan/archive_candidates.h"
#include "run/scan/extension_pattern.h"
#include "run/scan/one_container.h"
#include "run/scan/sheets_and_playlists.h"

namespace varevor {
bool MatchesExtension(const char* name, const char* extension) {
    const ExtensionPattern pattern(
        std::string_view(extension, strnlen(extension, NAME_FIELD_LEN - 1)));
    return pattern.Matches(std::string_view(name, strnlen(name, MAX_FILE_NAME_LEN)));
}

SourceListing ListSource(const std::string& sourceDirectory) {
    SourceListing listing;
    listing.directory = sourceDirectory;
    ListingFailure failure;
    const bool listed = ListDirectory(
        sourceDirectory.c_str(),
        [&](std::string_view name, EntryKind kind) {
            if (name.size() > static_cast<std::size_t>(MAX_FILE_NAME_LEN)) return;
            if (IsTemporaryCopyName(name)) return;
            listing.offsets.push_back(static_cast<uint32_t>(listing.names.size()));
            listing.kinds.push_back(kind);
            listing.names.insert(listing.names.end(), name.begin(), name.end());
            listing.names.push_back('\0');
        },
        &failure);
    if (!listed) {
        listing = SourceListing{};
        listing.directory = sourceDirectory;
        listing.failed = true;
        listing.error = failure.error;
        return listing;
    }
    // The subdirectories themselves, never a link to one: a link to a
    // directory may lead back up the tree.
    for (std::size_t k = 0; k < listing.size(); ++k) {
        if (listing.kinds[k] == EntryKind::Unknown) {
            struct stat info {};
            const std::string path = listing.PathOf(k);
            if (::lstat(path.c_str(), &info) == 0) {
                listing.kinds[k] = S_ISDIR(info.st_mode)   ? EntryKind::Directory
                                   : S_ISREG(info.st_mode) ? EntryKind::RegularFile
                                                           : EntryKind::Other;
            }
        }
        if (listing.kinds[k] == EntryKind::Directory)
            listing.subdirectories.push_back(static_cast<uint32_t>(k));
    }
    return listing;
}

std::string SourceListing::PathOf(std::size_t k) const {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    return path += NameAt(k);
}

bool SourceListing::IsRegularFile(std::size_t k) {
    // Links and entries of unknown kind are looked at once, and only when
    // asked for: a link counts as the file it leads to.
    if (kinds[k] == EntryKind::Unknown || kinds[k] == EntryKind::Other) {
        struct stat info {};
        // Resolved once: whatever is no regular file (a dangling link too)
        // is marked as a directory so that it is not looked at again.
        kinds[k] = ::stat(PathOf(k).c_str(), &info) == 0 && S_ISREG(info.st_mode)
                       ? EntryKind::RegularFile
                       : EntryKind::Directory;
    }
    return kinds[k] == EntryKind::RegularFile;
}

namespace {

// The extension of a file name as the passed-over count shows it: after the
// last ".", in lower case; "" for a name without one.
std::string ExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string();
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// One directory's scan as it goes: what it has read of its sheets and
// archives, and, with a container order, where each of its candidates'
// dumps lives.
struct DirectoryScan {
    SourceListing& listing;
    const std::string& relative;
    const DirectorySheets& sheets;
    DirectoryArchives& archives;
    ScanResult& result;
    std::vector<DumpPlace> places;  // per candidate of this directory
};

// Entry k, which the slot's pattern takes: a sheet with its tracks, the
// members of a merged archive, or one file (an archive taken whole too).
void TakeEntry(DirectoryScan& scan, std::size_t k) {
    const std::string_view name = scan.listing.NameAt(k);
    const ListFile* sheet = scan.sheets.SheetOf(k);
    const std::string_view archiveExtension =
        scan.archives.looking() && sheet == nullptr ? ArchiveExtensionOf(name) : std::string_view();
    const ArchiveContents* contents =
        archiveExtension.empty() ? nullptr : &scan.archives.ContentsOf(k);
    if (scan.archives.merged() && contents != nullptr && contents->IsMerged()) {
        TakeArchiveMembers(*contents, name, archiveExtension, scan.relative, scan.result,
                           scan.places);
        return;
    }
    if (scan.archives.looking()) {
        scan.places.push_back(sheet != nullptr ? DumpPlace{}
                              : contents == nullptr
                                  ? LooseFilePlace(name)
                                  : WholeArchivePlace(name, archiveExtension, *contents));
    }
    scan.result.candidates.push_back(
        sheet != nullptr ? SheetCandidate(*sheet, scan.listing, std::string(name), scan.relative)
                         : Candidate{std::string(name), scan.relative});
    ++scan.result.stored;
}

// One slot's candidates, in directory order; a matching name that is no
// regular file is skipped and counted.
void TakeSlot(DirectoryScan& scan, const ExtensionPattern& pattern) {
    for (std::size_t k = 0; k < scan.listing.size(); ++k) {
        if (scan.sheets.IsTravelling(k) || !pattern.Matches(scan.listing.NameAt(k))) continue;
        if (!scan.listing.IsRegularFile(k)) {
            ++scan.result.skipped;
            continue;
        }
        TakeEntry(scan, k);
    }
}

// With a container order, a dump found in several files is taken from one;
// the others are counted as passed over.
void KeepOneContainerPerDump(DirectoryScan& scan, std::size_t first,
                             const std::vector<std::string>& order) {
    if (order.empty()) return;
    const int removed = KeepPreferredContainers(scan.result.candidates, first, scan.places, order);
    scan.result.stored -= removed;
    scan.result.passedOver.otherContainers += removed;
}

// What the table does not take is counted, so the run can say so.
void CountPassedOver(const std::vector<ExtensionPattern>& patterns, SourceListing& listing,
                     const DirectorySheets& sheets, ScanResult& result) {
    for (std::size_t k = 0; k < listing.size(); ++k) {
        if (listing.kinds[k] == EntryKind::Directory) continue;
        const std::string_view name = listing.NameAt(k);
        if (sheets.IsTravelling(k) || MatchesAny(patterns, name) || !listing.IsRegularFile(k))
            continue;
        ++result.passedOver.otherFiles;
        ++result.passedOver.extensions[ExtensionOf(name)];
    }
}

}  // namespace

void TakeCandidates(const OptionSettings& options, SourceListing& listing,
                    const std::string& relative, ScanResult& result, const ArchiveOptions& archives,
                    ListingCatalog* catalog) {
    const std::vector<ExtensionPattern> patterns = EnabledPatterns(options);
    const DirectorySheets sheets = TakeSheetsAndPlaylists(patterns, listing, relative, result);
    DirectoryArchives opened(listing, archives, result, catalog);
    DirectoryScan scan{listing, relative, sheets, opened, result, {}};
    const std::size_t first = result.candidates.size();
    for (const ExtensionPattern& pattern : patterns) TakeSlot(scan, pattern);
    KeepOneContainerPerDump(scan, first, archives.containers);
    CountPassedOver(patterns, listing, sheets, result);
}

ScanResult TakeCandidates(const OptionSettings& options, SourceListing& listing,
                          const ArchiveOptions& archives) {
    ScanResult result;
    if (listing.failed) {
        result.failed = true;
        result.error = listing.error;
        return result;
    }
    TakeCandidates(options, listing, std::string(), result, archives);
    return result;
}

}  // namespace varevor

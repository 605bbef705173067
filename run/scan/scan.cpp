// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/scan.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/archive_names.h"
#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/disc_sheet.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/wildcard.h"
#include "base/directory_listing.h"
#include "run/archive/archive_contents.h"
#include "run/leftover_copies.h"
#include "run/scan/list_files.h"
#include "run/scan/one_container.h"

namespace varevor {
namespace {

// A slot's pattern, prepared once: "*.EXT" folded to upper case, or, for an
// extension without wildcards, just the folded ".EXT" suffix.
struct ExtensionPattern {
    char text[NAME_FIELD_LEN + 2];
    std::size_t length = 0;
    bool wildcards = false;

    explicit ExtensionPattern(std::string_view extension) {
        text[0] = '*';
        text[1] = '.';
        for (std::size_t i = 0; i < extension.size(); ++i) {
            text[2 + i] = static_cast<char>(FoldCase(extension[i]));
            if (extension[i] == '*' || extension[i] == '?') wildcards = true;
        }
        length = extension.size() + 2;
    }

    bool Matches(std::string_view name) const {
        if (!wildcards) {
            const std::string_view suffix(text + 1, length - 1);
            return name.size() >= suffix.size() &&
                   EqualsFolded(name.substr(name.size() - suffix.size()), suffix);
        }
        char folded[FILE_NAME_FIELD_LEN];
        const std::size_t n = name.size() < sizeof folded ? name.size() : sizeof folded - 1;
        return WildcardMatch(std::string_view(text, length), FoldInto(name.substr(0, n), folded));
    }
};

}  // namespace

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

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(FoldCase(c));
    return folded;
}

// The name without its last extension.
std::string_view StemOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Where the dump of an archive taken whole lives: an archive holding one
// file that can be a ROM and named after it ("Game (U) [!].zip" holding
// "Game (U) [!].sms") holds that dump; any other is no single dump.
DumpPlace WholeArchivePlace(std::string_view archiveName, std::string_view extension,
                            const ArchiveContents& contents) {
    if (!contents.readable || contents.roms.size() != 1) return DumpPlace{};
    const std::string& member = contents.roms.front().name;
    const std::string_view archiveStem =
        archiveName.substr(0, archiveName.size() - extension.size() - 1);
    if (!EqualsFolded(StemOf(member), archiveStem)) return DumpPlace{};
    return DumpPlace{FoldedName(member), std::string(extension), std::string(archiveName)};
}

}  // namespace

void TakeCandidates(const OptionSettings& options, SourceListing& listing,
                    const std::string& relative, ScanResult& result,
                    const ArchiveOptions& archives) {
    std::vector<ExtensionPattern> patterns;
    for (int slot = 0; slot < SETTINGS_ROWS; ++slot) {
        if (options.extEnabled[slot] != 0)
            patterns.emplace_back(FieldText(options.extension[slot]));
    }
    const auto matchesAny = [&patterns](std::string_view name) {
        for (const ExtensionPattern& pattern : patterns) {
            if (pattern.Matches(name)) return true;
        }
        return false;
    };

    // Sheets and playlists among the names the table takes, read at once.
    std::vector<std::size_t> listFiles;
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const std::string_view name = listing.NameAt(k);
        if ((DiscSheetKindOf(name) != DiscSheetKind::None || IsPlaylistName(name)) &&
            matchesAny(name) && listing.IsRegularFile(k)) {
            listFiles.push_back(k);
        }
    }
    std::vector<ListFile> lists = ReadListFiles(listing, listFiles);
    // The sheets of this directory, and for every entry the one it is (-1
    // for none); entries a sheet takes along, and playlists: by listing index.
    std::vector<ListFile> sheets;
    std::vector<int32_t> sheetAt;
    std::vector<bool> travelling;
    const auto isTravelling = [&travelling](std::size_t k) {
        return k < travelling.size() && travelling[k];
    };
    const auto sheetOf = [&](std::size_t k) -> const ListFile* {
        return k < sheetAt.size() && sheetAt[k] >= 0 ? &sheets[static_cast<std::size_t>(sheetAt[k])]
                                                     : nullptr;
    };
    if (!lists.empty()) {
        travelling.assign(listing.size(), false);
        sheetAt.assign(listing.size(), -1);
        for (ListFile& file : lists) {
            const std::size_t k = file.entry;
            if (file.isPlaylist) {
                travelling[k] = true;
                if (!file.read) {
                    result.problems.push_back("Could not read the playlist " + listing.PathOf(k) +
                                              ": " + file.reason);
                    continue;
                }
                if (file.playlist.Refused()) {
                    result.problems.push_back("The playlist " + listing.PathOf(k) +
                                              " is left out: " + file.playlist.refusal);
                    continue;
                }
                result.playlists.push_back(Playlist{relative, std::string(listing.NameAt(k)),
                                                    std::move(file.playlist.entries)});
                continue;
            }
            for (const uint32_t track : file.companions) {
                if (!travelling[track]) {
                    travelling[track] = true;
                    ++result.passedOver.referencedFiles;
                }
            }
            sheetAt[k] = static_cast<int32_t>(sheets.size());
            sheets.push_back(std::move(file));
        }
    }

    // Archives are looked into only where that can change what is taken:
    // otherwise an archive is a file like any other, never opened.
    const bool merged = archives.mode == ArchiveMode::Merged;
    const bool looking = merged || !archives.containers.empty();
    std::unordered_map<std::size_t, ArchiveContents> opened;  // by entry, each read once
    const auto contentsOf = [&](std::size_t k) -> const ArchiveContents& {
        const auto known = opened.find(k);
        if (known != opened.end()) return known->second;
        ArchiveContents contents = ReadArchiveContents(listing.PathOf(k));
        if (!contents.readable) {
            ++result.unreadableArchives;
            result.problems.push_back(UNREADABLE_ARCHIVE_TEXT + listing.PathOf(k) + ": " +
                                      contents.reason + " - it is taken whole, as one file");
        } else if (merged && contents.IsMerged()) {
            result.passedOver.otherMembers += contents.otherMembers;
        }
        return opened.emplace(k, std::move(contents)).first->second;
    };
    const std::size_t first = result.candidates.size();
    std::vector<DumpPlace> places;  // per candidate of this directory, with a container order

    for (const ExtensionPattern& pattern : patterns) {
        for (std::size_t k = 0; k < listing.size(); ++k) {
            const char* name = listing.NameAt(k);
            const std::string_view view(name);
            if (isTravelling(k) || !pattern.Matches(view)) continue;
            if (!listing.IsRegularFile(k)) {
                ++result.skipped;
                continue;
            }
            const ListFile* sheet = sheetOf(k);
            const std::string_view archiveExtension =
                looking && sheet == nullptr ? ArchiveExtensionOf(view) : std::string_view();
            const ArchiveContents* contents = archiveExtension.empty() ? nullptr : &contentsOf(k);
            if (merged && contents != nullptr && contents->IsMerged()) {
                for (const ArchiveMember& member : contents->roms) {
                    Candidate candidate{member.name, relative};
                    candidate.kind = CandidateKind::ArchiveMember;
                    candidate.container = std::string(view);
                    candidate.memberSize = member.size;
                    candidate.memberModified = member.modified;
                    if (member.encrypted) candidate.problem = "the member is encrypted";
                    places.push_back(DumpPlace{FoldedName(member.name),
                                               std::string(archiveExtension), candidate.container});
                    result.candidates.push_back(std::move(candidate));
                    ++result.stored;
                }
                continue;
            }
            Candidate candidate{std::string(view), relative};
            if (sheet != nullptr) {
                candidate.kind = CandidateKind::DiscSheet;
                candidate.companions.reserve(sheet->companions.size());
                for (const uint32_t track : sheet->companions)
                    candidate.companions.emplace_back(listing.NameAt(track));
                candidate.problem = sheet->problem;
                if (sheet->read) candidate.scannedBytes = sheet->bytes;
            }
            if (looking) {
                places.push_back(sheet != nullptr ? DumpPlace{}
                                 : contents == nullptr
                                     ? DumpPlace{FoldedName(view), std::string(), candidate.name}
                                     : WholeArchivePlace(view, archiveExtension, *contents));
            }
            result.candidates.push_back(std::move(candidate));
            ++result.stored;
        }
    }

    if (!archives.containers.empty()) {
        const int removed =
            KeepPreferredContainers(result.candidates, first, places, archives.containers);
        result.stored -= removed;
        result.passedOver.otherContainers += removed;
    }

    // What the table does not take is counted, so the run can say so.
    for (std::size_t k = 0; k < listing.size(); ++k) {
        if (listing.kinds[k] == EntryKind::Directory) continue;
        const std::string_view name = listing.NameAt(k);
        if (isTravelling(k) || matchesAny(name) || !listing.IsRegularFile(k)) continue;
        ++result.passedOver.otherFiles;
        ++result.passedOver.extensions[ExtensionOf(name)];
    }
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

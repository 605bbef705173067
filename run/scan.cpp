// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/archive_names.h"
#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/disc_sheet.h"
#include "engine/listed_file_name.h"
#include "engine/playlist.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/wildcard.h"
#include "run/archive_contents.h"
#include "run/directory_listing.h"
#include "run/leftover_copies.h"
#include "run/one_container.h"
#include "run/worker_threads.h"
#include "settings/regular_file.h"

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

int SourceListing::DirectoryFd() const {
    if (directoryFd_ == nullptr) {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        directoryFd_ = std::shared_ptr<int>(new int(fd), [](int* held) {
            if (*held >= 0) ::close(*held);
            delete held;
        });
    }
    return *directoryFd_;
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

bool IsPlaylistName(std::string_view name) {
    return name.size() > 4 && EqualsFolded(name.substr(name.size() - 4), ".M3U");
}

// The extension of a file name as the passed-over count shows it: after the
// last ".", in lower case; "" for a name without one.
std::string ExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string();
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A list file (sheet or playlist) of the listing, read whole; reason says
// why it could not be. Sheets are small and there may be thousands: each is
// opened relative to its directory (no path walked again), never blocks
// (O_NONBLOCK: a named pipe is refused, not waited on), is taken only when
// it is a regular file, and is read in one call when its size allows.
bool ReadListFile(const SourceListing& listing, std::size_t k, std::string& text,
                  std::string& reason) {
    const int fd = ::openat(listing.DirectoryFd(), listing.NameAt(k),
                            O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = errno == ENOENT ? "it is gone" : std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool read = false;
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = KindOfNonRegularFile(info.st_mode);
    } else if (static_cast<std::size_t>(info.st_size) > MAX_LISTING_TEXT_BYTES) {
        reason = "it is larger than 1 MiB";
    } else {
        // One byte more than the size: a file that grew meanwhile is read on.
        text.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t have = 0;
        read = true;
        while (true) {
            const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                reason = std::strerror(errno);
                read = false;
                break;
            }
            have += static_cast<std::size_t>(got);
            if (got == 0 || have < text.size()) break;
            if (text.size() > MAX_LISTING_TEXT_BYTES) {
                reason = "it is larger than 1 MiB";
                read = false;
                break;
            }
            text.resize(text.size() * 2);
        }
        text.resize(have);
    }
    ::close(fd);
    return read;
}

// A list file (sheet or playlist) as read: what it names, or why it cannot
// be used. Reading touches nothing the listing holds, so several are read
// at once.
struct ListFileReading {
    bool read = false;
    std::string reason;  // when not read
    DiscSheetReading sheet;
    PlaylistReading playlist;
};

ListFileReading ReadListEntry(const SourceListing& listing, std::size_t k) {
    ListFileReading reading;
    std::string text;
    reading.read = ReadListFile(listing, k, text, reading.reason);
    if (!reading.read) return reading;
    const char* name = listing.NameAt(k);
    if (IsPlaylistName(name)) {
        reading.playlist = ReadPlaylist(name, text);
    } else {
        reading.sheet = ReadDiscSheet(name, text);
    }
    return reading;
}

// Beyond this many list files in one directory, they are read on a few
// threads: each read is a few system calls the kernel can do side by side.
// Below it, starting the threads costs more than it saves.
constexpr std::size_t LIST_FILES_READ_IN_PARALLEL = 64;
// The list files one share of the parallel reading takes at a time.
constexpr std::size_t LIST_FILES_PER_SHARE = 16;

// Reads the list files (listing indices) and returns what each gives, in
// the same order. `meanwhile` runs once beside the reading, on one of the
// threads: work the caller needs only once everything is read.
std::vector<ListFileReading> ReadListFiles(const SourceListing& listing,
                                           const std::vector<std::size_t>& lists,
                                           const std::function<void()>& meanwhile) {
    std::vector<ListFileReading> readings(lists.size());
    if (lists.size() < LIST_FILES_READ_IN_PARALLEL) {
        meanwhile();
        for (std::size_t i = 0; i < lists.size(); ++i)
            readings[i] = ReadListEntry(listing, lists[i]);
        return readings;
    }
    listing.DirectoryFd();  // opened once, before the threads share it
    // Share 0 is `meanwhile`; share s > 0 reads the list files from
    // (s - 1) * LIST_FILES_PER_SHARE on.
    const std::size_t shares = 1 + (lists.size() + LIST_FILES_PER_SHARE - 1) / LIST_FILES_PER_SHARE;
    std::atomic<std::size_t> next{0};
    RunOnThreads(FileSystemThreads(), [&] {
        for (std::size_t share = next++; share < shares; share = next++) {
            if (share == 0) {
                meanwhile();
                continue;
            }
            const std::size_t begin = (share - 1) * LIST_FILES_PER_SHARE;
            const std::size_t end = std::min(lists.size(), begin + LIST_FILES_PER_SHARE);
            for (std::size_t i = begin; i < end; ++i)
                readings[i] = ReadListEntry(listing, lists[i]);
        }
    });
    return readings;
}

// A sheet with the files it names: those there (listing indices) travel
// with it; a missing file it needs (or a sheet that cannot be read) is its
// problem.
struct SheetFiles {
    std::vector<uint32_t> companions;
    std::string problem;
};

SheetFiles ResolveSheetFiles(SourceListing& listing, const ListFileReading& reading,
                             const std::unordered_map<std::string_view, uint32_t>& byName) {
    SheetFiles sheet;
    if (!reading.read) {
        sheet.problem = "the sheet cannot be read: " + reading.reason;
        return sheet;
    }
    if (reading.sheet.Refused()) {
        sheet.problem = "the sheet is refused: " + reading.sheet.refusal;
        return sheet;
    }
    std::string missing;
    sheet.companions.reserve(reading.sheet.references.size());
    for (const SheetReference& reference : reading.sheet.references) {
        const auto found = byName.find(reference.name);
        if (found != byName.end() && listing.IsRegularFile(found->second)) {
            sheet.companions.push_back(found->second);
        } else if (reference.required) {
            missing += (missing.empty() ? "" : ", ") + QuotedName(reference.name);
        }
    }
    if (!missing.empty()) sheet.problem = "the sheet names files that are missing: " + missing;
    return sheet;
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

    // Sheets and playlists among the names the table takes: their files are
    // looked up by name, so the names are indexed, once, when there are any.
    std::vector<std::size_t> lists;
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const std::string_view name = listing.NameAt(k);
        if ((DiscSheetKindOf(name) != DiscSheetKind::None || IsPlaylistName(name)) &&
            matchesAny(name)) {
            lists.push_back(k);
        }
    }
    // The sheets of this directory, and for every entry the one it is (-1
    // for none); entries a sheet takes along, and playlists: by listing index.
    std::vector<SheetFiles> sheets;
    std::vector<int32_t> sheetAt;
    std::vector<bool> travelling;
    const auto isTravelling = [&travelling](std::size_t k) {
        return k < travelling.size() && travelling[k];
    };
    const auto sheetOf = [&](std::size_t k) -> const SheetFiles* {
        return k < sheetAt.size() && sheetAt[k] >= 0 ? &sheets[static_cast<std::size_t>(sheetAt[k])]
                                                     : nullptr;
    };
    if (!lists.empty()) {
        std::vector<std::size_t> files;
        for (const std::size_t k : lists) {
            if (listing.IsRegularFile(k)) files.push_back(k);
        }
        // The names are indexed while the list files are read: only what
        // they name is looked up in it.
        std::unordered_map<std::string_view, uint32_t> byName;
        std::vector<ListFileReading> readings = ReadListFiles(listing, files, [&] {
            byName.reserve(listing.size());
            for (std::size_t k = 0; k < listing.size(); ++k) {
                byName.emplace(listing.NameAt(k), static_cast<uint32_t>(k));
            }
        });
        travelling.assign(listing.size(), false);
        sheetAt.assign(listing.size(), -1);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::size_t k = files[i];
            ListFileReading& reading = readings[i];
            const std::string_view name = listing.NameAt(k);
            if (IsPlaylistName(name)) {
                travelling[k] = true;
                if (!reading.read) {
                    result.problems.push_back("Could not read the playlist " + listing.PathOf(k) +
                                              ": " + reading.reason);
                    continue;
                }
                if (reading.playlist.Refused()) {
                    result.problems.push_back("The playlist " + listing.PathOf(k) +
                                              " is left out: " + reading.playlist.refusal);
                    continue;
                }
                result.playlists.push_back(
                    Playlist{relative, std::string(name), std::move(reading.playlist.entries)});
                continue;
            }
            SheetFiles sheet = ResolveSheetFiles(listing, reading, byName);
            for (const uint32_t track : sheet.companions) {
                if (!travelling[track]) {
                    travelling[track] = true;
                    ++result.passedOver.referencedFiles;
                }
            }
            sheetAt[k] = static_cast<int32_t>(sheets.size());
            sheets.push_back(std::move(sheet));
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
            result.problems.push_back("Could not read the archive " + listing.PathOf(k) + ": " +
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
            const SheetFiles* sheet = sheetOf(k);
            const std::string_view archiveExtension =
                looking && sheet == nullptr ? ArchiveExtensionOf(view) : std::string_view();
            const ArchiveContents* contents = archiveExtension.empty() ? nullptr : &contentsOf(k);
            if (merged && contents != nullptr && contents->IsMerged()) {
                for (const ArchiveMember& member : contents->roms) {
                    if (result.stored >= MAX_ROM_FILES) {
                        ++result.ignored;
                        continue;
                    }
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
            if (result.stored >= MAX_ROM_FILES) {
                ++result.ignored;
                continue;
            }
            Candidate candidate{std::string(view), relative};
            if (sheet != nullptr) {
                candidate.kind = CandidateKind::DiscSheet;
                candidate.companions.reserve(sheet->companions.size());
                for (const uint32_t track : sheet->companions)
                    candidate.companions.emplace_back(listing.NameAt(track));
                candidate.problem = sheet->problem;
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

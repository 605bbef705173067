// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/list_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <future>
#include <utility>

#include "base/file_descriptor.h"
#include "engine/case_fold.h"
#include "engine/disc_sheet.h"
#include "engine/listed_file_name.h"
#include "run/scan/scan.h"
#include "run/worker_threads.h"
#include "settings/regular_file.h"

namespace varevor {

bool IsPlaylistName(std::string_view name) {
    return name.size() > 4 && EqualsFolded(name.substr(name.size() - 4), ".M3U");
}

namespace {

// Beyond this many list files in one directory, they are read on a few
// threads. Below it, starting the threads costs more than it saves.
constexpr std::size_t LIST_FILES_READ_IN_PARALLEL = 64;
// The list files a thread takes at a time.
constexpr std::size_t LIST_FILES_PER_SHARE = 16;

// Reads `name` in `directory` whole into text, with its size; reason says
// why it could not be. Opened relative to its directory (no path walked
// again), never blocking (O_NONBLOCK: a named pipe is refused, not waited
// on), taken only when it is a regular file, and read in one call when its
// size allows.
bool ReadListText(int directory, const char* name, std::string& text, std::uint64_t& bytes,
                  std::string& reason) {
    const int fd = ::openat(directory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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
        bytes = static_cast<std::uint64_t>(info.st_size);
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

// A handle on the directory that one thread reads through. Names are
// looked up relative to it, and a handle that several threads share costs
// them a contended reference count on every look-up.
class DirectoryHandle {
public:
    explicit DirectoryHandle(const std::string& path) : path_(path) {}

    // The open directory, or -1 with error set.
    int Fd() {
        if (!tried_) {
            tried_ = true;
            fd_.Reset(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!fd_.Valid()) error_ = errno;
        }
        return fd_.Get();
    }
    int Error() const { return error_; }

private:
    const std::string& path_;
    FileDescriptor fd_;
    int error_ = 0;
    bool tried_ = false;
};

// The names of a listing, to look a name up among them: open addressing
// over the names' hashes, one array of entry numbers. A directory with
// sheets has thousands of names, and a node-based map costs an allocation
// and a cache miss for each. The names of one directory are distinct.
class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(const SourceListing& listing) : listing_(&listing) {
        std::size_t capacity = 16;
        while (capacity < listing.size() * 2) capacity *= 2;
        slots_.assign(capacity, kEmpty);
        mask_ = capacity - 1;
        for (std::size_t k = 0; k < listing.size(); ++k) {
            std::size_t slot = Hash(listing.NameAt(k)) & mask_;
            while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
            slots_[slot] = static_cast<uint32_t>(k);
        }
    }

    // The entry named exactly `name`; false when there is none.
    bool Find(std::string_view name, uint32_t& entry) const {
        if (slots_.empty()) return false;
        for (std::size_t slot = Hash(name) & mask_; slots_[slot] != kEmpty;
             slot = (slot + 1) & mask_) {
            if (name == listing_->NameAt(slots_[slot])) {
                entry = slots_[slot];
                return true;
            }
        }
        return false;
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    // FNV-1a over the bytes.
    static std::size_t Hash(std::string_view name) {
        uint64_t hash = 1469598103934665603ULL;
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ULL;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }

    const SourceListing* listing_ = nullptr;
    std::vector<uint32_t> slots_;
    std::size_t mask_ = 0;
};

// A sheet or playlist as read, with the kind and size of every file a sheet
// names, before the names are looked up in the listing.
struct Reading {
    bool read = false;
    std::string reason;
    PlaylistReading playlist;
    DiscSheetReading sheet;
    std::uint64_t sheetBytes = 0;
    // Per reference of the sheet: its size when it is a regular file (or a
    // link to one), -1 when it is not there or something else.
    std::vector<std::int64_t> referenceBytes;
};

Reading ReadOne(const SourceListing& listing, std::size_t k, bool isPlaylist,
                DirectoryHandle& directory, std::string& text) {
    Reading reading;
    const int fd = directory.Fd();
    if (fd < 0) {
        reading.reason = std::strerror(directory.Error());
        return reading;
    }
    const char* name = listing.NameAt(k);
    reading.read = ReadListText(fd, name, text, reading.sheetBytes, reading.reason);
    if (!reading.read) return reading;
    if (isPlaylist) {
        reading.playlist = ReadPlaylist(name, text);
        return reading;
    }
    reading.sheet = ReadDiscSheet(name, text);
    // Each file the sheet names is looked at now, beside the other reads:
    // whether it is a regular file, and its size for the run's summary. Its
    // names are plain names in this directory (the sheet reader refuses any
    // other).
    reading.referenceBytes.reserve(reading.sheet.references.size());
    for (const SheetReference& reference : reading.sheet.references) {
        struct stat info {};
        const bool regular =
            ::fstatat(fd, reference.name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
        reading.referenceBytes.push_back(regular ? static_cast<std::int64_t>(info.st_size) : -1);
    }
    return reading;
}

// What a sheet's reading comes to once its names are looked up.
void Resolve(Reading& reading, const NameIndex& byName, ListFile& file) {
    file.read = reading.read;
    file.reason = std::move(reading.reason);
    if (file.isPlaylist) {
        file.playlist = std::move(reading.playlist);
        return;
    }
    if (!file.read) {
        file.problem = "the sheet cannot be read: " + file.reason;
        return;
    }
    file.bytes = reading.sheetBytes;
    if (reading.sheet.Refused()) {
        file.problem = "the sheet is refused: " + reading.sheet.refusal;
        return;
    }
    std::string missing;
    const std::vector<SheetReference>& references = reading.sheet.references;
    file.companions.reserve(references.size());
    for (std::size_t r = 0; r < references.size(); ++r) {
        const SheetReference& reference = references[r];
        uint32_t found = 0;
        if (reading.referenceBytes[r] >= 0 && byName.Find(reference.name, found)) {
            file.companions.push_back(found);
            file.bytes += static_cast<std::uint64_t>(reading.referenceBytes[r]);
        } else if (reference.required) {
            missing += (missing.empty() ? "" : ", ") + QuotedName(reference.name);
        }
    }
    if (!missing.empty()) file.problem = "the sheet names files that are missing: " + missing;
}

}  // namespace

std::vector<ListFile> ReadListFiles(const SourceListing& listing,
                                    const std::vector<std::size_t>& entries) {
    std::vector<ListFile> files(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        files[i].entry = entries[i];
        files[i].isPlaylist = IsPlaylistName(listing.NameAt(entries[i]));
    }
    if (entries.empty()) return files;
    const auto readShare = [&](std::size_t begin, std::size_t end, DirectoryHandle& directory,
                               const std::shared_future<const NameIndex*>& byName) {
        std::string text;
        for (std::size_t i = begin; i < end; ++i) {
            Reading reading = ReadOne(listing, entries[i], files[i].isPlaylist, directory, text);
            Resolve(reading, *byName.get(), files[i]);
        }
    };
    // Only a sheet's names are looked up: playlists alone need no index.
    const bool anySheet = std::any_of(files.begin(), files.end(),
                                      [](const ListFile& file) { return !file.isPlaylist; });
    std::promise<const NameIndex*> indexed;
    const std::shared_future<const NameIndex*> byName = indexed.get_future().share();
    NameIndex index;
    if (entries.size() < LIST_FILES_READ_IN_PARALLEL) {
        if (anySheet) index = NameIndex(listing);
        indexed.set_value(&index);
        DirectoryHandle directory(listing.directory);
        readShare(0, entries.size(), directory, byName);
        return files;
    }
    // Share 0 indexes the names while the other shares read; a share looks
    // its sheets' names up once the index is there. Share 0 is the first
    // one taken, by a thread that waits for nothing, so every wait ends.
    const std::size_t shares =
        1 + (entries.size() + LIST_FILES_PER_SHARE - 1) / LIST_FILES_PER_SHARE;
    std::atomic<std::size_t> next{0};
    RunOnThreads(FileSystemThreads(), [&] {
        DirectoryHandle directory(listing.directory);
        for (std::size_t share = next++; share < shares; share = next++) {
            if (share > 0) {
                const std::size_t begin = (share - 1) * LIST_FILES_PER_SHARE;
                readShare(begin, std::min(entries.size(), begin + LIST_FILES_PER_SHARE), directory,
                          byName);
                continue;
            }
            try {
                if (anySheet) index = NameIndex(listing);
                indexed.set_value(&index);
            } catch (...) {
                indexed.set_exception(std::current_exception());
                throw;
            }
        }
    });
    return files;
}

}  // namespace varevor

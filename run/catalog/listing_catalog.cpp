// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/catalog/listing_catalog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "settings/move_aside.h"

namespace varevor {
namespace {

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// An archive that could not be listed is kept only when the file itself
// can be opened: then its bytes are the reason, and they are in the key.
// A permission or a passing error is not, and must be tried again.
bool WorthKeeping(const ArchiveContents& contents, const std::string& path) {
    if (contents.readable) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

ListingCatalog::ListingCatalog(std::filesystem::path dataDirectory, const std::string& collection)
    : dataDirectory_(std::move(dataDirectory)), collection_(AbsolutePath(collection)) {
    loading_ = std::async(std::launch::async, [this] { Load(); });
}

ListingCatalog::~ListingCatalog() {
    if (loading_.valid()) loading_.wait();
}

ArchiveContents ListingCatalog::ContentsOf(const std::string& path) {
    const std::optional<FileKey> before = KeyOf(path);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        LoadOnce();
        if (before && usable_) {
            const auto known = known_.find({before->device, before->inode});
            if (known != known_.end() && known->second.entry.key == *before) {
                ++served_;
                known->second.taken = true;
                return known->second.entry.contents;
            }
        }
        ++read_;
    }
    CatalogEntry entry;
    entry.contents = ReadArchiveContents(path);
    // Kept only when the file was the same before and after the reading: a
    // file written meanwhile is read again next time.
    const std::optional<FileKey> after = KeyOf(path);
    if (before && after && *before == *after && WorthKeeping(entry.contents, path)) {
        entry.key = *after;
        entry.path = AbsolutePath(path);
        entry.collection = collection_;
        ArchiveContents contents = entry.contents;
        Keep(std::move(entry));
        return contents;
    }
    return entry.contents;
}

void ListingCatalog::Keep(CatalogEntry entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (usable_) fresh_.push_back(std::move(entry));
}

// Under the lock: the loading thread has finished before anything it set
// is read.
void ListingCatalog::LoadOnce() {
    if (loaded_) return;
    loaded_ = true;
    loading_.get();
}

void ListingCatalog::Load() {
    const std::filesystem::path file = CatalogPath(dataDirectory_);
    const std::optional<FileKey> opened = KeyOf(file.string());
    std::string error = database_.Open(file, true);
    std::vector<CatalogEntry> entries;
    if (error.empty()) error = database_.LoadBelow(collection_, entries);
    if (!error.empty() && database_.damaged() && StartAgainAside(file, opened, error)) return;
    if (!error.empty()) {
        notice_ = "Could not use the catalog " + file.string() + ": " + error +
                  " - every archive was read afresh";
        return;
    }
    usable_ = true;
    known_.reserve(entries.size());
    for (CatalogEntry& entry : entries) {
        known_[{entry.key.device, entry.key.inode}] = KnownEntry{std::move(entry), false};
    }
}

// A damaged catalog is moved aside under a free name and a new one
// started; this run reads everything afresh either way.
bool ListingCatalog::StartAgainAside(const std::filesystem::path& file,
                                     const std::optional<FileKey>& damaged,
                                     const std::string& error) {
    std::filesystem::path aside;
    database_.Close();
    // Another run may have moved it aside and started a new one meanwhile:
    // only the file found damaged is moved.
    const std::optional<FileKey> now = KeyOf(file.string());
    if (!damaged || !now || now->device != damaged->device || now->inode != damaged->inode) {
        return false;
    }
    const std::string moved = MoveAsideUnderFreeName(file, file.string() + ".damaged", aside);
    if (!moved.empty()) {
        notice_ = "The catalog " + file.string() + " is damaged (" + error +
                  ") and could not be moved aside (" + moved + ") - every archive was read afresh";
        return true;
    }
    // Its WAL companions belong to the damaged file, never to a new one.
    std::error_code ignored;
    std::filesystem::remove(file.string() + "-wal", ignored);
    std::filesystem::remove(file.string() + "-shm", ignored);
    const std::string started = database_.Open(file, true);
    usable_ = started.empty();
    notice_ = "The catalog " + file.string() + " was damaged (" + error + "): it was moved to " +
              aside.string() +
              (usable_ ? " and a new one started"
                       : ", and a new one could not be started (" + started + ")") +
              " - every archive was read afresh";
    return true;
}

void ListingCatalog::Save() {
    const std::lock_guard<std::mutex> lock(mutex_);
    LoadOnce();
    if (!usable_) return;
    const std::vector<std::string> gone = GonePaths();
    if (fresh_.empty() && gone.empty()) return;
    const std::string error = database_.Store(fresh_, gone);
    fresh_.clear();
    if (!error.empty() && notice_.empty()) {
        notice_ = "Could not save to the catalog " + CatalogPath(dataDirectory_).string() + ": " +
                  error + " - the next run reads these archives afresh";
    }
}

// The entries this run did not take whose file no longer exists: a deleted
// or renamed archive. One that is only out of this run's sight (a folder a
// run without recursion does not enter) is still there and stays.
std::vector<std::string> ListingCatalog::GonePaths() const {
    std::vector<std::string> gone;
    for (const auto& [id, known] : known_) {
        if (known.taken) continue;
        struct stat info {};
        if (::lstat(known.entry.path.c_str(), &info) != 0 && errno == ENOENT) {
            gone.push_back(known.entry.path);
        }
    }
    return gone;
}

std::string ListingCatalog::notice() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return served_ + read_ == 0 ? std::string() : notice_;
}

std::size_t ListingCatalog::served() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return served_;
}

std::size_t ListingCatalog::read() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return read_;
}

}  // namespace varevor

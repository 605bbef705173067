#include "run/art_listing.h"

#include <system_error>

#include "engine/case_fold.h"
#include "engine/text_field.h"
#include "run/art_index.h"
#include "run/directory_listing.h"

namespace varevor {

ArtSearch::ArtSearch() {
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if (artOptionStruct.artDirEnabled[slot] == 0) continue;
        // An enabled slot without a directory names no place to look.
        directories_[slot] = std::string(FieldText(artOptionStruct.artDirectory[slot]));
    }
}

ArtSearch::~ArtSearch() {
    if (!worker_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
    }
    ready_.notify_one();
    worker_.join();
}

void ArtSearch::StartInBackground() {
    if (worker_.joinable() || listed_) return;
    try {
        worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No second thread: Finish() does the work.
    }
}

void ArtSearch::CandidatesReady(int count) {
    bool anyDirectory = false;
    for (const std::string& directory : directories_) anyDirectory |= !directory.empty();
    // With nothing to look in, an empty table gives every name 0 points.
    art_table::IndexCandidates(anyDirectory ? count : 0);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        candidatesReady_ = true;
    }
    ready_.notify_one();
}

void ArtSearch::Finish() {
    if (worker_.joinable()) {
        worker_.join();
        return;
    }
    if (!listed_) ListAll();
    if (!matched_ && candidatesReady_) MatchAll();
}

void ArtSearch::Work() {
    ListAll();
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return candidatesReady_ || abandoned_; });
    if (abandoned_ && !candidatesReady_) return;
    lock.unlock();
    MatchAll();
}

void ArtSearch::ListAll() {
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if (directories_[slot].empty()) continue;
        std::string& prefixes = prefixes_[slot];
        ListDirectory(directories_[slot].c_str(), [&prefixes](std::string_view name, EntryKind) {
            // Base names hold no ".", so only the part of a name before its
            // first "." can equal one.
            const std::size_t dot = name.find('.');
            if (dot == std::string_view::npos) return;
            for (std::size_t i = 0; i < dot; ++i) prefixes.push_back(static_cast<char>(FoldCase(name[i])));
            prefixes.push_back('\0');
        });
    }
    listed_ = true;
}

void ArtSearch::MatchAll() {
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        const std::string& names = prefixes_[slot];
        std::size_t start = 0;
        while (start < names.size()) {
            const std::size_t end = names.find('\0', start);
            art_table::MatchFoldedPrefix(std::string_view(names.data() + start, end - start), slot);
            start = end + 1;
        }
    }
    matched_ = true;
}

}  // namespace varevor

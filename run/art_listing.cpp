// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/art_listing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/art_index.h"
#include "run/directory_listing.h"

namespace varevor {

struct ArtSearch::State {
    std::string directories[ART_DIRS];  // empty: nothing to list for the slot
    std::string prefixes[ART_DIRS];     // folded name prefixes, NUL-terminated, one after another
    ArtTable table;                     // the candidates' base names and their art slots
    std::vector<std::string> incomplete;
    std::vector<std::string> unreadable;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> abandoned{false};
    bool candidatesReady = false;
    bool listed = false;
    bool matched = false;
    bool finished = false;  // the second thread is done with the table
};

namespace {

void ListAll(ArtSearch::State& state) {
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if (state.directories[slot].empty()) continue;
        std::string& prefixes = state.prefixes[slot];
        ListingFailure failure;
        const bool listed = ListDirectory(
            state.directories[slot].c_str(),
            [&prefixes](std::string_view name, EntryKind) {
                // Base names hold no ".", so only the part of a name before
                // its first "." can equal one.
                const std::size_t dot = name.find('.');
                if (dot == std::string_view::npos) return;
                for (std::size_t i = 0; i < dot; ++i) prefixes.push_back(static_cast<char>(FoldCase(name[i])));
                prefixes.push_back('\0');
            },
            &failure, &state.abandoned);
        // A directory that cannot be opened gives no art points, one that
        // fails part-way only some: either way the user must learn of it.
        if (!listed) {
            const std::lock_guard<std::mutex> lock(state.mutex);
            (failure.partWay ? state.incomplete : state.unreadable)
                .push_back(state.directories[slot] + ": " + std::strerror(failure.error));
        }
    }
    state.listed = true;
}

void MatchAll(ArtSearch::State& state) {
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        const std::string& names = state.prefixes[slot];
        std::size_t start = 0;
        while (start < names.size() && !state.abandoned.load(std::memory_order_relaxed)) {
            const std::size_t end = names.find('\0', start);
            state.table.MatchFoldedPrefix(std::string_view(names.data() + start, end - start), slot);
            start = end + 1;
        }
    }
    state.matched = true;
}

void Work(const std::shared_ptr<ArtSearch::State>& shared) {
    ArtSearch::State& state = *shared;
    ListAll(state);
    std::unique_lock<std::mutex> lock(state.mutex);
    state.changed.wait(lock, [&state] { return state.candidatesReady || state.abandoned.load(); });
    // Matching writes the table; it runs under the mutex, so an abandoning
    // run waits for it to stop.
    if (!state.abandoned.load()) MatchAll(state);
    state.finished = true;
    lock.unlock();
    state.changed.notify_all();
}

}  // namespace

ArtSearch::ArtSearch(const ArtSettings& art) : state_(std::make_shared<State>()) {
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if (art.artDirEnabled[slot] == 0) continue;
        // An enabled slot without a directory names no place to look.
        state_->directories[slot] = std::string(FieldText(art.artDirectory[slot]));
    }
}

ArtSearch::~ArtSearch() {
    if (!threaded_) return;
    state_->abandoned.store(true);
    // Taking the mutex waits for a match in progress (which now stops at its
    // next name), never for a listing.
    { const std::lock_guard<std::mutex> lock(state_->mutex); }
    state_->changed.notify_all();
}

void ArtSearch::StartInBackground() {
    if (threaded_ || state_->listed) return;
    try {
        std::thread(Work, state_).detach();
        threaded_ = true;
    } catch (const std::system_error&) {
        // No second thread: Finish() does the work.
    }
}

void ArtSearch::CandidatesReady(const std::vector<Candidate>& candidates) {
    bool anyDirectory = false;
    for (const std::string& directory : state_->directories) anyDirectory |= !directory.empty();
    // With nothing to look in, an empty table gives every name 0 points.
    if (anyDirectory) state_->table.IndexCandidates(candidates);
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->candidatesReady = true;
    }
    state_->changed.notify_all();
}

bool ArtSearch::Finish(const std::function<bool()>& keepWaiting) {
    State& state = *state_;
    if (!threaded_) {
        if (!state.listed) ListAll(state);
        if (!state.matched && state.candidatesReady) MatchAll(state);
        return true;
    }
    std::unique_lock<std::mutex> lock(state.mutex);
    while (!state.changed.wait_for(lock, std::chrono::milliseconds(50), [&state] { return state.finished; })) {
        if (!keepWaiting) continue;
        lock.unlock();
        const bool goOn = keepWaiting();
        lock.lock();
        if (!goOn) return false;
    }
    return true;
}

unsigned ArtSearch::SlotsOf(std::string_view name) const { return state_->table.SlotsOf(name); }

std::vector<std::string> ArtSearch::IncompleteDirectories() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->incomplete;
}

std::vector<std::string> ArtSearch::UnreadableDirectories() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->unreadable;
}

}  // namespace varevor

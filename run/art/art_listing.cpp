// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/art/art_listing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/directory_listing.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/art/art_index.h"

namespace varevor {

struct ArtSearch::State {
    std::string directories[ART_DIRS];  // empty: nothing to list for the slot
    std::string prefixes[ART_DIRS];     // folded name prefixes, NUL-terminated, one after another
    // Per slot, why its listing failed: part-way, or not at all.
    std::string incomplete[ART_DIRS];
    std::string unreadable[ART_DIRS];
    ArtTable table;                // the candidates' base names and their art slots
    std::atomic<int> nextSlot{0};  // the next slot a lister takes
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> abandoned{false};
    int listedSlots = 0;  // slots done by any lister
    int listers = 0;      // listing threads still at work
    bool candidatesReady = false;
    bool matched = false;
    bool finished = false;  // the threads are done with the table
};

namespace {

// Lists the slots nobody has taken yet, one at a time; several listers
// share the slots this way, each writing only the slots it took.
void ListSlots(ArtSearch::State& state) {
    for (int slot = state.nextSlot.fetch_add(1); slot < ART_DIRS;
         slot = state.nextSlot.fetch_add(1)) {
        if (!state.directories[slot].empty() && !state.abandoned.load()) {
            std::string& prefixes = state.prefixes[slot];
            ListingFailure failure;
            const bool listed = ListDirectory(
                state.directories[slot].c_str(),
                [&prefixes](std::string_view name, EntryKind) {
                    // Base names hold no ".", so only the part of a name
                    // before its first "." can equal one.
                    const std::size_t dot = name.find('.');
                    if (dot == std::string_view::npos) return;
                    for (std::size_t i = 0; i < dot; ++i)
                        prefixes.push_back(static_cast<char>(FoldCase(name[i])));
                    prefixes.push_back('\0');
                },
                &failure, &state.abandoned);
            // A directory that cannot be opened gives no art points, one that
            // fails part-way only some: either way the user must learn of it.
            if (!listed) {
                (failure.partWay ? state.incomplete : state.unreadable)[slot] =
                    state.directories[slot] + ": " + std::strerror(failure.error);
            }
        }
        const std::lock_guard<std::mutex> lock(state.mutex);
        ++state.listedSlots;
    }
}

bool AllListed(const ArtSearch::State& state) { return state.listedSlots >= ART_DIRS; }

void MatchAll(ArtSearch::State& state) {
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        const std::string& names = state.prefixes[slot];
        std::size_t start = 0;
        while (start < names.size() && !state.abandoned.load(std::memory_order_relaxed)) {
            const std::size_t end = names.find('\0', start);
            state.table.MatchFoldedPrefix(std::string_view(names.data() + start, end - start),
                                          slot);
            start = end + 1;
        }
    }
    state.matched = true;
}

// One listing thread. The last one to finish listing waits for the
// candidates and matches.
void Work(const std::shared_ptr<ArtSearch::State>& shared) {
    ArtSearch::State& state = *shared;
    ListSlots(state);
    std::unique_lock<std::mutex> lock(state.mutex);
    if (--state.listers > 0) return;
    state.changed.wait(lock, [&state] { return state.candidatesReady || state.abandoned.load(); });
    // Matching writes the table; it runs under the mutex, so an abandoning
    // run waits for it to stop.
    if (!state.abandoned.load()) MatchAll(state);
    state.finished = true;
    lock.unlock();
    state.changed.notify_all();
}

std::vector<std::string> InSlotOrder(const std::string (&bySlot)[ART_DIRS]) {
    std::vector<std::string> texts;
    for (const std::string& text : bySlot) {
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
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
    if (threaded_ || state_->nextSlot.load() > 0) return;
    // Two listers: listing is the kernel's work per entry, and the run's
    // own thread has the scan, the sort and the scoring to do meanwhile.
    for (int thread = 0; thread < 2; ++thread) {
        {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            ++state_->listers;
        }
        try {
            std::thread(Work, state_).detach();
            threaded_ = true;
        } catch (const std::system_error&) {
            // Fewer threads: the ones started take every slot, and without
            // any, Finish() does the work.
            const std::lock_guard<std::mutex> lock(state_->mutex);
            --state_->listers;
            break;
        }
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
        ListSlots(state);
        if (!state.matched && state.candidatesReady) MatchAll(state);
        return true;
    }
    std::unique_lock<std::mutex> lock(state.mutex);
    while (!state.changed.wait_for(lock, std::chrono::milliseconds(50),
                                   [&state] { return state.finished; })) {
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
    return AllListed(*state_) ? InSlotOrder(state_->incomplete) : std::vector<std::string>{};
}

std::vector<std::string> ArtSearch::UnreadableDirectories() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return AllListed(*state_) ? InSlotOrder(state_->unreadable) : std::vector<std::string>{};
}

}  // namespace varevor

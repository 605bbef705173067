// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The art directories of a run, listed ahead of the art pass. Listing them
// is the costly part of looking for artwork and needs nothing from the
// earlier stages, so a run starts it on a second thread at once; when the
// scan has found the candidates, the same thread matches what it listed
// against their base names while the run sorts and scores. The art pass then
// only waits for it and adds up the points.
//
// A listing can block for a long time (a directory on a slow or lost network
// share), and a cancel must not wait for it. So the second thread owns what
// it works on (the listings and the table of base names) together with this
// object, and is never joined: when the run ends first, the thread is told
// to stop at its next entry and finishes alone, touching nothing but what it
// owns.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"

namespace varevor {

class ArtSearch {
public:
    // Takes the enabled art directories of the settings.
    explicit ArtSearch(const ArtSettings& art);
    // Tells a second thread to stop and returns without waiting for a
    // listing; returns only once the thread can no longer touch the table.
    ~ArtSearch();
    ArtSearch(const ArtSearch&) = delete;
    ArtSearch& operator=(const ArtSearch&) = delete;

    // Starts listing on a second thread (without one, the work is done in
    // Finish()).
    void StartInBackground();
    // Enters the base names of the candidates (copied: the candidates may be
    // reordered from now on).
    void CandidatesReady(const std::vector<Candidate>& candidates);
    // Returns true once every listed name has been matched. While it waits
    // for the second thread it calls keepWaiting about every 50 ms; when that
    // returns false it gives up and returns false.
    bool Finish(const std::function<bool()>& keepWaiting = {});
    // After Finish() returned true: the art slots that hold art for a name
    // (bit s for slot s); 0 for a name without any ".".
    unsigned SlotsOf(std::string_view name) const;
    // After Finish(): the art directories whose listing failed part-way, each
    // as "directory: reason". Their points may be missing.
    std::vector<std::string> IncompleteDirectories() const;
    // After Finish(): the art directories that could not be opened at all
    // (missing, no directory, no permission), each as "directory: reason".
    // They gave no points.
    std::vector<std::string> UnreadableDirectories() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    bool threaded_ = false;
};

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The art directories of a run, listed ahead of the art pass. Listing them
// is the costly part of looking for artwork and needs nothing from the
// earlier stages, so a run starts it on two threads at once, which take the
// directories in turn; when the scan has found the candidates, the last of
// them to finish listing matches what was listed against their base names
// while the run sorts and scores. The art pass then only waits for it and
// adds up the points.
//
// A listing can block for a long time (a directory on a slow or lost network
// share), and a cancel must not wait for it. So the threads own what they
// work on (the listings and the table of base names) together with this
// object, and are never joined: when the run ends first, they are told to
// stop at their next entry and finish alone, touching nothing but what they
// own.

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
    // Tells the threads to stop and returns without waiting for a
    // listing; returns only once no thread can touch the table any more.
    ~ArtSearch();
    ArtSearch(const ArtSearch&) = delete;
    ArtSearch& operator=(const ArtSearch&) = delete;

    // Starts listing on two threads, which take the directories in turn
    // (without any, the work is done in Finish()).
    void StartInBackground();
    // Enters the base names of the candidates (copied: the candidates may be
    // reordered from now on).
    void CandidatesReady(const std::vector<Candidate>& candidates);
    // Returns true once every listed name has been matched. While it waits
    // for the threads it calls keepWaiting about every 50 ms; when that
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

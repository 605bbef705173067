#pragma once
// The art directories of a run, listed ahead of the art pass. Listing them
// is the costly part of looking for artwork and needs nothing from the
// earlier stages, so a run starts it on a second thread at once; when the
// scan has found the candidates, the same thread matches what it listed
// against their base names while the run sorts and scores. The art pass then
// only waits for it and adds up the points.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/settings_model.h"

namespace varevor {

class ArtSearch {
public:
    // Takes the enabled art directories from the settings as they are now.
    ArtSearch();
    // Lets a waiting second thread go and joins it.
    ~ArtSearch();
    ArtSearch(const ArtSearch&) = delete;
    ArtSearch& operator=(const ArtSearch&) = delete;

    // Starts listing on a second thread (without one, the work is done in
    // Finish()).
    void StartInBackground();
    // Enters the base names of candidates 0..count-1; from now on the names
    // in fileNameArray may be reordered.
    void CandidatesReady(int count);
    // Returns once every listed name has been matched.
    void Finish();

private:
    void ListAll();
    void MatchAll();
    void Work();

    std::string directories_[ART_DIRS];  // empty: nothing to list for the slot
    std::string prefixes_[ART_DIRS];     // folded name prefixes, NUL-terminated, one after another
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool candidatesReady_ = false;
    bool abandoned_ = false;
    bool listed_ = false;
    bool matched_ = false;
};

}  // namespace varevor

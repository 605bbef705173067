// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the user has asked a run to stop. The progress panel's cancel
// button (Ctrl-C on the command line) sets it; the run's stages ask it
// between their steps. Each run has its own, so nothing one run does can
// stop another, and it is atomic so that a thread of the run may ask it too.

#include <atomic>

namespace varevor {

class CancelToken {
public:
    CancelToken() = default;
    CancelToken(const CancelToken& other) : cancelled_(other.Cancelled()) {}
    CancelToken& operator=(const CancelToken& other) {
        cancelled_.store(other.Cancelled(), std::memory_order_relaxed);
        return *this;
    }

    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    void Reset() { cancelled_.store(false, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one piece of work on a few threads at once: the calling thread and
// up to `threads - 1` more. Used where a stage's time is the kernel's, one
// system call per file or directory, and the calls of two threads overlap.

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace varevor {

// The threads a file-system stage uses: the machine's cores, at most eight.
// Measured on 15 cores, reading 2,100 sheets and looking up 300,000 sizes
// went on getting faster up to eight threads; beyond that, the opens and
// closes of a process wait on each other in the kernel.
inline int FileSystemThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

// Calls `work` on `threads` threads (the calling one among them) and returns
// when every call has returned. `work` takes its share itself, from a queue
// or a counter the calls share. A thread that cannot be started leaves its
// share to the others; the first exception a call throws is thrown here.
inline void RunOnThreads(int threads, const std::function<void()>& work) {
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> started;
    for (int t = 1; t < threads; ++t) {
        try {
            started.emplace_back(guarded);
        } catch (const std::system_error&) {
            break;
        }
    }
    guarded();
    for (std::thread& thread : started) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace varevor

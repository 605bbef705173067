// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the files that are already up to date in the destination by the
// quick check (the same size and modification time) on two threads: a run
// over an up-to-date destination costs two look-ups per file and nothing
// else, and these are shared between two cores. The copy's own thread and a
// second one take the next file nobody has looked at yet; the copy then
// reads the verdicts in order. A verdict is only ever a shortcut to a skip:
// a file not found up to date is looked at again when its turn comes, and
// the second thread stays at most a few hundred files ahead, so that no
// verdict is old. A run that finds file after file not up to date is
// copying, not skipping: the second thread then stops.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace varevor {

class SkipLookahead {
public:
    // The directories stay open for the lifetime of this object; `names` are
    // the files in the order they will be asked for.
    SkipLookahead(int sourceFd, int destinationFd, std::vector<std::string> names);
    ~SkipLookahead();
    SkipLookahead(const SkipLookahead&) = delete;
    SkipLookahead& operator=(const SkipLookahead&) = delete;

    // Whether `name`, the next file of the list, is up to date. A name out of
    // order ends the look-ahead.
    bool NextIsUpToDate(std::string_view name);

private:
    enum Verdict : unsigned char { kUnknown, kUpToDate, kOther };

    void Run();
    void Stop();
    // Looks at the next file nobody has taken and returns its index, or
    // the number of files when none is left.
    std::size_t DecideNext();

    const int sourceFd_;
    const int destinationFd_;
    const std::vector<std::string> names_;
    std::unique_ptr<std::atomic<unsigned char>[]> verdicts_;
    std::atomic<std::size_t> taken_{0};  // files handed out for a look
    std::size_t next_ = 0;               // the copy's position, on its own thread
    std::atomic<std::size_t> front_{0};  // the same, for the second thread
    std::atomic<bool> stop_{false};
    std::atomic<bool> gaveUp_{false};
    std::mutex mutex_;
    std::condition_variable moved_;
    std::thread worker_;
};

}  // namespace varevor

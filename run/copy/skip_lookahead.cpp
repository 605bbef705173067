// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/skip_lookahead.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "run/copy/file_copy.h"

namespace varevor {
namespace {

// How far the second thread may run before the copy.
constexpr std::size_t kWindow = 512;
// The copy wakes a waiting second thread after this many files.
constexpr std::size_t kWakeEvery = 64;
// Files in a row not up to date after which the second thread stops.
constexpr int kGiveUpAfter = 32;

}  // namespace

SkipLookahead::SkipLookahead(int sourceFd, int destinationFd, std::vector<std::string> names)
    : sourceFd_(sourceFd),
      destinationFd_(destinationFd),
      names_(std::move(names)),
      verdicts_(std::make_unique<std::atomic<unsigned char>[]>(names_.size())) {
    for (std::size_t k = 0; k < names_.size(); ++k) verdicts_[k].store(kUnknown);
    worker_ = std::thread([this] { Run(); });
}

SkipLookahead::~SkipLookahead() {
    Stop();
    worker_.join();
}

void SkipLookahead::Stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(true);
    moved_.notify_one();
}

std::size_t SkipLookahead::DecideNext() {
    const std::size_t index = taken_.fetch_add(1);
    if (index >= names_.size()) return names_.size();
    const char* name = names_[index].c_str();
    struct stat source {};
    struct stat there {};
    const bool upToDate = ::fstatat(sourceFd_, name, &source, 0) == 0 &&
                          ::fstatat(destinationFd_, name, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                          IsUpToDateByQuickCheck(source, there);
    verdicts_[index].store(upToDate ? kUpToDate : kOther);
    return index;
}

bool SkipLookahead::NextIsUpToDate(std::string_view name) {
    if (gaveUp_.load() || next_ >= names_.size() || names_[next_] != name) {
        if (!stop_.load()) Stop();
        return false;
    }
    const std::size_t index = next_++;
    front_.store(next_);
    if (next_ % kWakeEvery == 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        moved_.notify_one();
    }
    // Until this file's verdict is in, take part in the looking; once every
    // file is taken, the second thread is at this one.
    unsigned char verdict = kUnknown;
    while ((verdict = verdicts_[index].load()) == kUnknown) {
        if (DecideNext() == names_.size()) std::this_thread::yield();
    }
    return verdict == kUpToDate;
}

void SkipLookahead::Run() {
    int otherInARow = 0;
    while (!stop_.load()) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            moved_.wait(lock,
                        [&] { return stop_.load() || taken_.load() < front_.load() + kWindow; });
        }
        if (stop_.load()) return;
        const std::size_t index = DecideNext();
        if (index == names_.size()) return;
        otherInARow = verdicts_[index].load() == kOther ? otherInARow + 1 : 0;
        if (otherInARow == kGiveUpAfter) {
            gaveUp_.store(true);
            return;
        }
    }
}

}  // namespace varevor

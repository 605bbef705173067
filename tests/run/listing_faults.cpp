// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/run/listing_faults.h"

#include <dirent.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

extern "C" DIR* __real_opendir(const char* name);
extern "C" struct dirent* __real_readdir(DIR* dir);
extern "C" int __real_closedir(DIR* dir);

namespace varevor_test::listing_faults {
namespace {

struct ReadFault {
    int entries = 0;
    int error = 0;
};

struct Faults {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, ReadFault> reads;  // by directory path
    std::map<DIR*, ReadFault> readsOpen;     // the open listings of such directories, entries left
    std::string blockedDirectory;
    bool released = false;
    int blockedNow = 0;
};

Faults& State() {
    static Faults* faults = new Faults;  // never destroyed: detached threads may still list
    return *faults;
}

}  // namespace

void FailReadingAfter(const std::string& directory, int entries, int error) {
    const std::lock_guard<std::mutex> lock(State().mutex);
    State().reads[directory] = ReadFault{entries, error};
}

void BlockOpening(const std::string& directory) {
    const std::lock_guard<std::mutex> lock(State().mutex);
    State().blockedDirectory = directory;
    State().released = false;
}

bool OpeningBlocked() {
    const std::lock_guard<std::mutex> lock(State().mutex);
    return State().blockedNow > 0;
}

void Release() {
    Faults& faults = State();
    std::unique_lock<std::mutex> lock(faults.mutex);
    faults.released = true;
    faults.blockedDirectory.clear();
    faults.changed.notify_all();
    faults.changed.wait(lock, [&faults] { return faults.blockedNow == 0; });
}

void Reset() {
    Release();
    const std::lock_guard<std::mutex> lock(State().mutex);
    State().reads.clear();
    State().readsOpen.clear();
}

}  // namespace varevor_test::listing_faults

using varevor_test::listing_faults::State;

extern "C" DIR* __wrap_opendir(const char* name) {
    auto& faults = State();
    std::unique_lock<std::mutex> lock(faults.mutex);
    if (!faults.blockedDirectory.empty() && faults.blockedDirectory == name) {
        ++faults.blockedNow;
        faults.changed.notify_all();
        faults.changed.wait_for(lock, std::chrono::seconds(30),
                                [&faults] { return faults.released; });
        --faults.blockedNow;
        faults.changed.notify_all();
    }
    lock.unlock();
    DIR* dir = __real_opendir(name);
    lock.lock();
    const auto fault = faults.reads.find(name);
    if (dir != nullptr && fault != faults.reads.end()) faults.readsOpen[dir] = fault->second;
    return dir;
}

extern "C" struct dirent* __wrap_readdir(DIR* dir) {
    {
        auto& faults = State();
        const std::lock_guard<std::mutex> lock(faults.mutex);
        const auto fault = faults.readsOpen.find(dir);
        if (fault != faults.readsOpen.end()) {
            if (fault->second.entries == 0) {
                errno = fault->second.error;
                return nullptr;
            }
            --fault->second.entries;
        }
    }
    return __real_readdir(dir);
}

extern "C" int __wrap_closedir(DIR* dir) {
    {
        auto& faults = State();
        const std::lock_guard<std::mutex> lock(faults.mutex);
        faults.readsOpen.erase(dir);
    }
    return __real_closedir(dir);
}

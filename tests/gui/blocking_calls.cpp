// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/blocking_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Lets a test park a thread of the run inside opendir or copy_file_range and free it later. A test
// arms a hold under the shared mutex; the matching __wrap_ function then sleeps in Wait() before
// it passes its arguments unchanged to the __real_ one. The waiting count tells Held() that a
// thread has arrived and Release() when the last one has left.
extern "C" DIR* __real_opendir(const char* name);
extern "C" ssize_t __real_copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset,
                                          size_t length, unsigned int flags);

namespace varevor_gui_test::blocking_calls {
namespace {

struct Holds {
    std::mutex mutex;
    std::condition_variable changed;
    std::string directory;  // empty: no listing held
    bool nextCopy = false;
    bool released = true;
    int waiting = 0;
};

Holds& State() {
    static Holds* holds = new Holds;  // never destroyed: a run's thread may still call
    return *holds;
}

// Called with the lock held: waits until released or HOLD_LIMIT_MS.
void Wait(std::unique_lock<std::mutex>& lock) {
    Holds& holds = State();
    ++holds.waiting;
    holds.changed.notify_all();
    // Sleeping gives up the mutex, so Held() and Release() can get in. The predicate looks at
    // released alone, so the notify of another arriving call does not end this hold.
    holds.changed.wait_for(lock, std::chrono::milliseconds(HOLD_LIMIT_MS),
                           [&holds] { return holds.released; });
    --holds.waiting;
    // Release() may be asleep until the count is zero; this wakes it.
    holds.changed.notify_all();
}

}  // namespace

void HoldOpening(const std::string& directory) {
    const std::lock_guard<std::mutex> lock(State().mutex);
    State().directory = directory;
    State().released = false;
}

void HoldNextCopy() {
    const std::lock_guard<std::mutex> lock(State().mutex);
    State().nextCopy = true;
    State().released = false;
}

bool Held() {
    const std::lock_guard<std::mutex> lock(State().mutex);
    return State().waiting > 0;
}

void Release() {
    Holds& holds = State();
    std::unique_lock<std::mutex> lock(holds.mutex);
    holds.released = true;
    holds.directory.clear();
    holds.nextCopy = false;
    holds.changed.notify_all();
    holds.changed.wait(lock, [&holds] { return holds.waiting == 0; });
}

}  // namespace varevor_gui_test::blocking_calls

using varevor_gui_test::blocking_calls::State;

extern "C" DIR* __wrap_opendir(const char* name) {
    {
        std::unique_lock<std::mutex> lock(State().mutex);
        // The text must match exactly, so a trailing slash makes another name. The directory stays
        // armed until Release(): after a timeout, the next opendir of it waits again.
        if (!State().directory.empty() && State().directory == name) {
            varevor_gui_test::blocking_calls::Wait(lock);
        }
    }
    return __real_opendir(name);
}

extern "C" ssize_t __wrap_copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset,
                                          size_t length, unsigned int flags) {
    {
        std::unique_lock<std::mutex> lock(State().mutex);
        if (State().nextCopy) {
            // Cleared before the wait gives up the mutex, so a second copy on another thread
            // passes through.
            State().nextCopy = false;
            varevor_gui_test::blocking_calls::Wait(lock);
        }
    }
    return __real_copy_file_range(in, inOffset, out, outOffset, length, flags);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// System calls a test holds, to show what the window does while a run
// waits on a slow disk: the opening of one directory's listing, and the
// kernel copy of a file's bytes. The test binary is linked with opendir and
// copy_file_range wrapped (see CMakeLists.txt), so the run blocks in them on
// whatever thread it works. A held call goes on by itself after
// HOLD_LIMIT_MS, so that a run that blocks the window's thread ends the test
// with a failure instead of hanging it.

#include <string>

namespace varevor_gui_test::blocking_calls {

constexpr int HOLD_LIMIT_MS = 3000;

// From now on, opendir of `directory` waits until Release().
void HoldOpening(const std::string& directory);
// From now on, the next copy_file_range call waits until Release().
void HoldNextCopy();
// Whether a call is waiting in a hold right now.
bool Held();
// Lets held calls go on (and no new one wait); returns once they have.
void Release();

// Releases on destruction, for a test's scope.
struct Scope {
    ~Scope() { Release(); }
};

}  // namespace varevor_gui_test::blocking_calls

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults of directory listings that no test directory can be made to show:
// a read that fails after some entries (as on a failing disk or a lost
// network share) and an opendir that blocks (a slow share). The test binary
// is linked with the C library's opendir, readdir and closedir wrapped (see
// CMakeLists.txt), so the faults hit the code under test from below, on
// whatever thread lists. Every fault is tied to one directory path.

#include <string>

namespace varevor_test::listing_faults {

// From now on, reading `directory` fails with `error` after `entries` entries
// ("." and ".." included, as readdir delivers them).
void FailReadingAfter(const std::string& directory, int entries, int error);

// From now on, opendir of `directory` blocks until Release() (at most 30 s).
void BlockOpening(const std::string& directory);
// Whether some thread is inside a blocked opendir right now.
bool OpeningBlocked();
// Lets blocked opendir calls go on and waits until they have returned.
void Release();

// Removes every fault (releasing blocked calls first).
void Reset();

// Resets on construction and destruction, for a test's scope.
struct Scope {
    Scope() { Reset(); }
    ~Scope() { Reset(); }
};

}  // namespace varevor_test::listing_faults

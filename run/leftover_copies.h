// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The temporary files a copy writes beside its target (".varevor-copy-PID-N")
// and the ones a killed process left behind.

#include <string>
#include <string_view>

namespace varevor {

constexpr std::string_view TEMPORARY_COPY_PREFIX = ".varevor-copy-";

// Whether `name` is "<prefix><digits>-<digits>"; *pid receives the process id.
bool IsTemporaryCopyName(std::string_view name, long* pid = nullptr);

// Removes from `directory` the regular files of that naming whose process no
// longer exists. A file of a live process (another run copying right now) is
// left alone. Returns the number removed.
int RemoveAbandonedCopies(const std::string& directory);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether files can be put into a destination directory at all, asked
// before a run scores or copies anything: a missing or read-only
// destination would otherwise fail every file, one by one, after the run.

#include <string>

namespace varevor {

// 0 when `destination` is an existing directory this process may create
// entries in; else the errno that says why not (ENOENT, ENOTDIR, EACCES,
// EROFS, ...). A missing directory is never created.
int DestinationError(const std::string& destination);

}  // namespace varevor

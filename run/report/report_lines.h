// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a report, one per candidate, made on the machine's cores a
// piece at a time and handed on in order: a tree of a million files makes
// reports of 100 MiB and more, and each line depends on its candidate
// alone.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/candidates.h"

namespace varevor {

// Appends DisplayName(candidate) with CR and LF escaped (AppendOnOneLine),
// without making the name first.
void AppendDisplayNameOnOneLine(std::string& out, const Candidate& candidate);

// Calls append(i, piece) for every line i of [0, count) and hands the
// pieces, in order, to take; the pieces are made on several threads while
// take runs on the calling one, and only a few are held at a time.
void MakeLinesInPieces(std::size_t count,
                       const std::function<void(std::size_t, std::string&)>& append,
                       const std::function<void(const std::string&)>& take);

}  // namespace varevor

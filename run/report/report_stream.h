// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the reports for scripts hand their text on: in pieces of about a
// chunk, so that a report of 50000 candidates never sits in memory as a
// whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace varevor {

// Takes the report's text piece by piece, as it is made.
using ReportWriter = std::function<void(std::string_view)>;

// The size of the pieces handed on.
constexpr std::size_t kReportChunk = 1 << 16;

// Hands `out` to `write` and empties it once it holds a chunk.
void FlushIfFull(std::string& out, const ReportWriter& write);

// A number in decimal, as both reports write it.
void AppendNumber(std::string& out, long long number);

}  // namespace varevor

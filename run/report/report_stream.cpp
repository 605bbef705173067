// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/report_stream.h"

#include <charconv>

namespace varevor {

void FlushIfFull(std::string& out, const ReportWriter& write) {
    // Anything shorter than a chunk stays in out, so the caller must hand on the last piece
    // itself.
    if (out.size() < kReportChunk) return;
    write(out);
    out.clear();
}

void AppendNumber(std::string& out, long long number) {
    // The longest 64-bit number takes 20 characters with its sign, so the conversion always fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

}  // namespace varevor

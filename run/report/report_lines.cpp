// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/report_lines.h"

#include <algorithm>
#include <vector>

#include "run/escape_text.h"
#include "run/select/collection_folders.h"

namespace varevor {
namespace {

// Lines one thread makes at a time; pieces made together, before they are
// handed on, per thread.
constexpr std::size_t LINES_PER_PIECE = 4096;
constexpr std::size_t PIECES_PER_THREAD = 2;

}  // namespace

void AppendDisplayNameOnOneLine(std::string& out, const Candidate& candidate) {
    // For a member the container's name takes the file's place after the directory, and the
    // member's own name follows the separator. Extra() is read for members only.
    const bool member = candidate.kind == CandidateKind::ArchiveMember;
    if (!candidate.directory.empty()) {
        AppendOnOneLine(out, candidate.directory);
        out += '/';
    }
    AppendOnOneLine(out, member ? candidate.Extra().container : candidate.name);
    if (!member) return;
    out += MEMBER_SEPARATOR;
    AppendOnOneLine(out, candidate.name);
}

void MakeLinesInPieces(std::size_t count,
                       const std::function<void(std::size_t, std::string&)>& append,
                       const std::function<void(const std::string&)>& take) {
    const std::size_t wave = static_cast<std::size_t>(FolderThreads()) * PIECES_PER_THREAD;
    std::vector<std::string> pieces(wave);
    for (std::size_t start = 0; start < count; start += wave * LINES_PER_PIECE) {
        // Rounded up so that a short last piece counts too: 10000 lines left make 14095 / 4096 = 3
        // pieces, of 4096, 4096 and 1808 lines, unless the wave is smaller.
        const std::size_t made =
            std::min(wave, (count - start + LINES_PER_PIECE - 1) / LINES_PER_PIECE);
        ForEachFolder(made, [&](std::size_t p) {
            // Each p fills a string of its own, so the pieces need no lock. The strings are reused
            // by the next wave and must be emptied first.
            std::string& piece = pieces[p];
            piece.clear();
            const std::size_t begin = start + p * LINES_PER_PIECE;
            const std::size_t end = std::min(count, begin + LINES_PER_PIECE);
            for (std::size_t i = begin; i < end; ++i) append(i, piece);
        });
        // Handed on by index, not by which was done first, which keeps the lines in order. Every
        // piece of the wave must be finished by now.
        for (std::size_t p = 0; p < made; ++p) take(pieces[p]);
    }
}

}  // namespace varevor

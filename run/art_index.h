#pragma once
// Artwork points. Instead of searching every art directory once per
// candidate, each enabled art directory is listed once per run and its
// entries are looked up in a table of the candidates' art base names.

#include "run/run_context.h"

namespace varevor {

// Lists the enabled art directories and records, for every distinct art base
// name among candidates 0..count-1, which slots hold a matching file.
// A file matches when its name starts with the base name and a ".", ignoring
// ASCII case; every byte of the base name is taken literally.
void BuildArtIndex(int count);

// Art points of a name by the last index built: the sum of the points of the
// enabled slots that hold its art; 2 for a name without any ".".
int GetArtRank(const char* fileName);

// The art pass: fills artPoints of candidates 0..count-1 with progress on the
// progress face. Returns -1 when a panel update fails (after a cancel), else 0.
int GetArtworkRankings(RunContext& context, int count);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Candidates made of several files: the outcome of the whole from the
// outcomes of its files, and the copy of a disc sheet with its track files.

#include "engine/candidates.h"
#include "engine/transfer_mode.h"
#include "run/copy/file_copy.h"

namespace varevor {

// The outcome of a candidate of two parts: a failure of either, else what
// put the most in place (a copy, then a clone, then a link), else a skip,
// else already in place.
CopyResult CombinedResult(CopyResult whole, CopyResult part);

// What making a new entry of a candidate without files counts as (an empty
// game folder): the mode's own result.
CopyResult MadeResult(TransferMode mode);

// Puts a disc in place through `copier` (its directory's): never a sheet
// with a problem, which fails with that problem; otherwise every track file
// under its own name first and the sheet last, so that a sheet never
// stands in the destination without its tracks. When a track file fails,
// the sheet is not put in place and the disc fails naming that file; the
// track files put in place before it stay (each is whole, and a later run
// finds them up to date). Where the copier keeps destination entries
// (FileCopier::KeptEntry), one of other data under a name of the disc fails
// it before any of its files is put in place.
CopyStatus PutDiscInPlace(FileCopier& copier, const Candidate& disc);

}  // namespace varevor

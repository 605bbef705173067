// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many matching files a run takes. The classic settings keep their
// limit of MAX_ROM_FILES for a flat run, where the tables were made for
// it; a tree, or a run by another preset, takes every file. The sidecar's
// [scan] file_limit overrides that: "none", or a number of files.

#include <string_view>

namespace varevor {

// The value of [scan] file_limit that takes every file.
constexpr const char* NO_FILE_LIMIT = "none";

struct FileLimitChoice {
    bool given = false;  // the sidecar has the key
    int files = 0;       // the limit it gives; 0 for "none"
};

// The limit a run takes, 0 for none: the sidecar's choice when it has one;
// else MAX_ROM_FILES for a flat run (neither recursive nor every folder a
// game) by the classic preset or by settings whose preset is not known,
// and none for any other run.
int RunFileLimit(const FileLimitChoice& choice, std::string_view presetName, bool flatRun);

}  // namespace varevor

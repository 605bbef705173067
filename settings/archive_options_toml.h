// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How archives are taken, as the keys of a TOML [scan] table, shared by the
// sidecar file and the presets:
//
//   [scan]
//   archives = "merged"            # or "whole"
//   containers = ["zip", "7z", ""]  # "" is a loose file

#include <toml++/toml.h>

#include <string>
#include <vector>

#include "engine/archive_options.h"

namespace varevor {

// Reads the keys of a [scan] table over options. A key that is missing
// keeps its value; a key of the wrong type, an unknown mode or a list
// naming something that is no container keeps it too and is named in
// problems.
void ReadArchiveOptions(const toml::table& table, ArchiveOptions& options,
                        std::vector<std::string>& problems);

// Writes the options into table, leaving any other keys of it alone.
void WriteArchiveOptions(toml::table& table, const ArchiveOptions& options);

}  // namespace varevor

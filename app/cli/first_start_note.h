// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The note of a first start: there is no varevor.dat, so the defaults are
// used, and how to choose other tables from the command line.

#include <filesystem>

namespace varevor {

// Prints the note on stderr. With `remember` it is kept in varevor.toml
// that the note was told, so that later runs say it no more.
void TellFirstStart(const std::filesystem::path& dataDirectory, bool remember);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the chosen files reach the destination: a setting of its own, kept in
// the sidecar file and taken by the copy stage and the copy-all command.

#include <string_view>

namespace varevor {

enum class TransferMode { Copy, HardLink, SymbolicLink, Reflink };

struct TransferOptions {
    TransferMode mode = TransferMode::Copy;
    // Leave a destination file alone when it already is what the mode would
    // make of the source.
    bool skipIdentical = false;
};

// "copy", "hardlink", "symlink", "reflink".
const char* TransferModeName(TransferMode mode);
// The mode of one of those names; false (mode untouched) for anything else.
bool ParseTransferMode(std::string_view name, TransferMode& mode);

}  // namespace varevor

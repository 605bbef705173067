// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the chosen files reach the destination: a setting of its own, kept in
// the sidecar file and taken by the copy stage and the copy-all command.

#include <string_view>

namespace varevor {

enum class TransferMode { Copy, HardLink, SymbolicLink, Reflink };

// How a copy or clone is found identical to the file already in the
// destination when identical files are skipped.
enum class IdenticalCheck {
    // The same size and modification time, as rsync's quick check; the
    // bytes are compared only where the times differ.
    Quick,
    // The same size and the same bytes, always read.
    Content,
};

// How a winning member of a merged archive is written into the destination.
enum class MemberRepack {
    None,  // as a file of its own, under the member's name
    Zip,   // as a one-file zip named after the member, which emulators read as it is
};

struct TransferOptions {
    TransferMode mode = TransferMode::Copy;
    // Leave a destination file alone when it already is what the mode would
    // make of the source.
    bool skipIdentical = false;
    IdenticalCheck identicalCheck = IdenticalCheck::Quick;
    MemberRepack repack = MemberRepack::None;
};

// "copy", "hardlink", "symlink", "reflink".
const char* TransferModeName(TransferMode mode);
// The mode of one of those names; false (mode untouched) for anything else.
bool ParseTransferMode(std::string_view name, TransferMode& mode);

// "quick", "content".
const char* IdenticalCheckName(IdenticalCheck check);
// The check of one of those names; false (check untouched) for anything else.
bool ParseIdenticalCheck(std::string_view name, IdenticalCheck& check);

// "none", "zip".
const char* MemberRepackName(MemberRepack repack);
// The choice of one of those names; false (repack untouched) for anything else.
bool ParseMemberRepack(std::string_view name, MemberRepack& repack);

}  // namespace varevor

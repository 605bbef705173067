// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/transfer_mode.h"

namespace varevor {

const char* TransferModeName(TransferMode mode) {
    switch (mode) {
        case TransferMode::Copy:
            return "copy";
        case TransferMode::HardLink:
            return "hardlink";
        case TransferMode::SymbolicLink:
            return "symlink";
        case TransferMode::Reflink:
            return "reflink";
    }
    return "copy";
}

bool ParseTransferMode(std::string_view name, TransferMode& mode) {
    for (TransferMode m : {TransferMode::Copy, TransferMode::HardLink, TransferMode::SymbolicLink,
                           TransferMode::Reflink}) {
        if (name == TransferModeName(m)) {
            mode = m;
            return true;
        }
    }
    return false;
}

const char* IdenticalCheckName(IdenticalCheck check) {
    return check == IdenticalCheck::Content ? "content" : "quick";
}

bool ParseIdenticalCheck(std::string_view name, IdenticalCheck& check) {
    for (IdenticalCheck c : {IdenticalCheck::Quick, IdenticalCheck::Content}) {
        if (name == IdenticalCheckName(c)) {
            check = c;
            return true;
        }
    }
    return false;
}

const char* MemberRepackName(MemberRepack repack) {
    return repack == MemberRepack::Zip ? "zip" : "none";
}

bool ParseMemberRepack(std::string_view name, MemberRepack& repack) {
    for (MemberRepack r : {MemberRepack::None, MemberRepack::Zip}) {
        if (name == MemberRepackName(r)) {
            repack = r;
            return true;
        }
    }
    return false;
}

}  // namespace varevor

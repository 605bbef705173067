// SPDX-License-Identifier: GPL-3.0-or-later
// The layout, little-endian: the member count (u32), then per member its
// name's length (u32) and bytes, a flags byte (1 size known, 2 time known,
// 4 encrypted), the size (u64) and the time (i64). Only regular files are
// kept: the scan's ROM members are nothing else.
#include "run/catalog/contents_record.h"

#include <cstdint>

namespace varevor {
namespace {

constexpr unsigned char kHasSize = 1;
constexpr unsigned char kHasTime = 2;
constexpr unsigned char kEncrypted = 4;

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Reads `bytes` bytes as a little-endian number; false past the end.
bool TakeNumber(std::string_view& in, int bytes, std::uint64_t& value) {
    if (in.size() < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    in.remove_prefix(bytes);
    return true;
}

bool TakeMember(std::string_view& in, ArchiveMember& member) {
    std::uint64_t length = 0;
    if (!TakeNumber(in, 4, length) || in.size() < length) return false;
    member.name = std::string(in.substr(0, length));
    in.remove_prefix(length);
    std::uint64_t flags = 0;
    std::uint64_t size = 0;
    std::uint64_t time = 0;
    if (!TakeNumber(in, 1, flags) || !TakeNumber(in, 8, size) || !TakeNumber(in, 8, time)) {
        return false;
    }
    if ((flags & ~std::uint64_t{kHasSize | kHasTime | kEncrypted}) != 0) return false;
    if ((flags & kHasSize) != 0) member.size = size;
    if ((flags & kHasTime) != 0) member.modified = static_cast<std::int64_t>(time);
    member.encrypted = (flags & kEncrypted) != 0;
    member.regularFile = true;
    return true;
}

}  // namespace

std::string EncodeMembers(const std::vector<ArchiveMember>& members) {
    std::string out;
    PutNumber(out, members.size(), 4);
    for (const ArchiveMember& member : members) {
        PutNumber(out, member.name.size(), 4);
        out += member.name;
        unsigned char flags = 0;
        if (member.size) flags |= kHasSize;
        if (member.modified) flags |= kHasTime;
        if (member.encrypted) flags |= kEncrypted;
        PutNumber(out, flags, 1);
        PutNumber(out, member.size.value_or(0), 8);
        PutNumber(out, static_cast<std::uint64_t>(member.modified.value_or(0)), 8);
    }
    return out;
}

std::optional<std::vector<ArchiveMember>> DecodeMembers(std::string_view record) {
    std::uint64_t count = 0;
    if (!TakeNumber(record, 4, count) || count > MAX_ARCHIVE_MEMBERS) return std::nullopt;
    std::vector<ArchiveMember> members(count);
    for (ArchiveMember& member : members) {
        if (!TakeMember(record, member)) return std::nullopt;
    }
    if (!record.empty()) return std::nullopt;
    return members;
}

}  // namespace varevor

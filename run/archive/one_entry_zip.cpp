// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/archive/one_entry_zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "base/file_descriptor.h"

namespace varevor {
namespace {

constexpr std::size_t kEndSize = 22;     // end of central directory record
constexpr std::size_t kEntrySize = 46;   // central directory entry, before its name
constexpr std::size_t kLocalSize = 30;   // local header, before its name
constexpr std::size_t kTailRead = 4096;  // one page: the whole of most one-file zips
constexpr std::uint16_t kUnixHost = 3;   // "version made by" host of Unix
constexpr std::uint16_t kMsDosHost = 0;
// General purpose flags that change nothing of a listing: compression
// options (bits 1, 2), a data descriptor after the data (bit 3) and UTF-8
// names (bit 11), which an ASCII name does not need.
constexpr std::uint16_t kHarmlessFlags = 0x0002 | 0x0004 | 0x0008 | 0x0800;

std::uint32_t Le(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}
std::uint16_t Le16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(Le(bytes, at, 2));
}
std::uint32_t Le32(std::string_view bytes, std::size_t at) { return Le(bytes, at, 4); }

bool HasSignature(std::string_view bytes, std::size_t at, std::uint32_t signature) {
    return at + 4 <= bytes.size() && Le32(bytes, at) == signature;
}

// A plain name as libarchive gives it unchanged: printable ASCII, no
// directory part, not "." or "..".
bool IsPlainAsciiName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c >= 0x20 && c < 0x7f && c != '/' && c != '\\'; });
}

// What the extra fields of one header say: whether they are all of the
// kinds that change nothing but the time (extended timestamp, Unix owner),
// and the modification time the extended timestamp gives, if any.
struct Extras {
    bool plain = false;
    std::optional<std::int64_t> modified;
};

Extras ReadExtras(std::string_view extra) {
    Extras extras;
    std::size_t at = 0;
    while (at < extra.size()) {
        if (at + 4 > extra.size()) return extras;
        const std::uint16_t id = Le16(extra, at);
        const std::size_t size = Le16(extra, at + 2);
        if (at + 4 + size > extra.size()) return extras;
        const std::string_view data = extra.substr(at + 4, size);
        if (id == 0x5455) {  // extended timestamp: flags, then the times they name
            if (size < 1) return extras;
            if ((data[0] & 1) != 0) {
                // A time at or beyond 2038 or an unsigned reading of it is
                // left to libarchive.
                if (size < 5 || extras.modified || Le32(data, 1) >= 0x80000000u) return extras;
                extras.modified = Le32(data, 1);
            }
        } else if (id != 0x7875 && id != 0x7855) {  // Unix owner, new and old
            return extras;
        }
        at += 4 + size;
    }
    extras.plain = true;
    return extras;
}

// An MS-DOS date and time as the local time they stand for.
std::int64_t DosTime(std::uint16_t date, std::uint16_t time) {
    struct tm parts {};
    parts.tm_year = ((date >> 9) & 0x7f) + 80;
    parts.tm_mon = ((date >> 5) & 0x0f) - 1;
    parts.tm_mday = date & 0x1f;
    parts.tm_hour = (time >> 11) & 0x1f;
    parts.tm_min = (time >> 5) & 0x3f;
    parts.tm_sec = (time << 1) & 0x3e;
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(::mktime(&parts));
}

// Whether the entry's attributes make it a regular file for a host whose
// attributes are judged here.
bool IsRegularEntry(std::uint16_t madeBy, std::uint32_t attributes) {
    const std::uint16_t host = madeBy >> 8;
    if (host == kUnixHost) return S_ISREG(attributes >> 16);
    // MS-DOS: the directory attribute is the only kind it knows.
    return host == kMsDosHost && (attributes & 0x10) == 0;
}

// The end record's place in `tail` (the file's last bytes), when there is
// exactly one and nothing of ZIP64 before it.
std::optional<std::size_t> FindEnd(std::string_view tail) {
    if (tail.size() < kEndSize) return std::nullopt;
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (!HasSignature(tail, at, 0x06054b50)) continue;
        if (at + kEndSize + Le16(tail, at + 20) != tail.size()) return std::nullopt;
        // A comment that holds another record's signature is left to
        // libarchive, as is a ZIP64 locator.
        const std::string_view comment = tail.substr(at + kEndSize);
        if (comment.find("PK\x05\x06") != std::string_view::npos ||
            comment.find("PK\x06\x07") != std::string_view::npos ||
            (at >= 20 && HasSignature(tail, at - 20, 0x07064b50))) {
            return std::nullopt;
        }
        return at;
    }
    return std::nullopt;
}

// The bytes [offset, offset + length) of the file: from the tail when it
// holds them, else read.
bool BytesAt(std::uint64_t offset, std::size_t length, std::string_view tail,
             std::uint64_t tailStart, const ReadBytesAt& read, std::string& out) {
    if (offset >= tailStart && offset + length <= tailStart + tail.size()) {
        out.assign(tail.substr(static_cast<std::size_t>(offset - tailStart), length));
        return true;
    }
    return read(offset, length, out) && out.size() == length;
}

struct CentralEntry {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::string name;
    Extras extras;
};

// The one central directory entry, `entry` being all of the directory.
std::optional<CentralEntry> ReadCentralEntry(std::string_view entry) {
    if (entry.size() < kEntrySize || !HasSignature(entry, 0, 0x02014b50)) return std::nullopt;
    const std::size_t nameLength = Le16(entry, 28);
    const std::size_t extraLength = Le16(entry, 30);
    const std::size_t commentLength = Le16(entry, 32);
    if (kEntrySize + nameLength + extraLength + commentLength != entry.size()) return std::nullopt;
    CentralEntry central;
    central.flags = Le16(entry, 8);
    central.method = Le16(entry, 10);
    central.time = Le16(entry, 12);
    central.date = Le16(entry, 14);
    central.crc = Le32(entry, 16);
    central.packedSize = Le32(entry, 20);
    central.size = Le32(entry, 24);
    central.name.assign(entry.substr(kEntrySize, nameLength));
    central.extras = ReadExtras(entry.substr(kEntrySize + nameLength, extraLength));
    const bool plain =
        (central.flags & ~kHarmlessFlags) == 0 && (central.method == 0 || central.method == 8) &&
        central.packedSize != 0xffffffffu && central.size != 0xffffffffu && Le16(entry, 34) == 0 &&
        Le32(entry, 42) == 0 && IsPlainAsciiName(central.name) &&
        IsRegularEntry(Le16(entry, 4), Le32(entry, 38)) && central.extras.plain;
    if (!plain) return std::nullopt;
    return central;
}

// Whether the local header at the file's start agrees with the central
// entry, and the entry's data lies between it and the directory.
bool LocalHeaderAgrees(const CentralEntry& central, std::string_view tail, std::uint64_t tailStart,
                       std::uint64_t directoryStart, const ReadBytesAt& read) {
    std::string header;
    if (!BytesAt(0, kLocalSize + central.name.size(), tail, tailStart, read, header) ||
        !HasSignature(header, 0, 0x04034b50)) {
        return false;
    }
    const std::size_t extraLength = Le16(header, 28);
    const bool agrees = Le16(header, 6) == central.flags && Le16(header, 8) == central.method &&
                        Le16(header, 10) == central.time && Le16(header, 12) == central.date &&
                        Le16(header, 26) == central.name.size() &&
                        header.compare(kLocalSize, std::string::npos, central.name) == 0;
    // With a data descriptor the local header may leave the CRC and the
    // sizes at 0 (each of them); otherwise they are the directory's.
    const bool described = (central.flags & 0x0008) != 0;
    const auto matches = [&](std::size_t at, std::uint32_t value) {
        return Le32(header, at) == value || (described && Le32(header, at) == 0);
    };
    const bool same =
        matches(14, central.crc) && matches(18, central.packedSize) && matches(22, central.size);
    const std::uint64_t dataStart = kLocalSize + central.name.size() + extraLength;
    if (!agrees || !same || dataStart + central.packedSize > directoryStart) return false;
    std::string extra;
    if (!BytesAt(kLocalSize + central.name.size(), extraLength, tail, tailStart, read, extra))
        return false;
    const Extras local = ReadExtras(extra);
    return local.plain && local.modified == central.extras.modified;
}

}  // namespace

std::optional<ArchiveMember> ReadOneEntryZip(std::uint64_t fileSize, const ReadBytesAt& read) {
    if (fileSize < kEndSize + kEntrySize + kLocalSize) return std::nullopt;
    const std::size_t tailLength =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kTailRead));
    const std::uint64_t tailStart = fileSize - tailLength;
    std::string tailBytes;
    if (!read(tailStart, tailLength, tailBytes) || tailBytes.size() != tailLength)
        return std::nullopt;
    const std::string_view tail = tailBytes;
    const std::optional<std::size_t> end = FindEnd(tail);
    if (!end) return std::nullopt;
    const std::uint64_t endStart = tailStart + *end;
    const std::uint32_t directorySize = Le32(tail, *end + 12);
    const std::uint32_t directoryStart = Le32(tail, *end + 16);
    if (Le16(tail, *end + 4) != 0 || Le16(tail, *end + 6) != 0 || Le16(tail, *end + 8) != 1 ||
        Le16(tail, *end + 10) != 1 ||
        static_cast<std::uint64_t>(directoryStart) + directorySize != endStart) {
        return std::nullopt;
    }
    std::string entryBytes;
    if (!BytesAt(directoryStart, directorySize, tail, tailStart, read, entryBytes))
        return std::nullopt;
    const std::optional<CentralEntry> central = ReadCentralEntry(entryBytes);
    if (!central || !LocalHeaderAgrees(*central, tail, tailStart, directoryStart, read))
        return std::nullopt;
    ArchiveMember member;
    member.name = central->name;
    member.size = central->size;
    member.modified = central->extras.modified ? *central->extras.modified
                                               : DosTime(central->date, central->time);
    member.regularFile = true;
    return member;
}

std::optional<ArchiveMember> ReadOneEntryZipFile(const std::string& path) {
    // Opened as libarchive's reader opens it: a named pipe is not waited on.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.Valid()) return std::nullopt;
    const auto readAt = [&fd](std::uint64_t offset, std::size_t length, std::string& bytes) {
        bytes.resize(length);
        std::size_t got = 0;
        while (got < length) {
            const ssize_t n = ::pread(fd.Get(), bytes.data() + got, length - got,
                                      static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return got == length;
    };
    // Most one-file zips fit in one page: a read from the start that ends
    // short has the whole file, and its size, without asking for it. A
    // directory or a pipe fails that read.
    std::string start;
    readAt(0, kTailRead, start);
    if (start.size() < kTailRead) return ReadOneEntryZipBytes(start);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return ReadOneEntryZip(static_cast<std::uint64_t>(info.st_size), readAt);
}

std::optional<ArchiveMember> ReadOneEntryZipBytes(std::string_view bytes) {
    return ReadOneEntryZip(bytes.size(),
                           [bytes](std::uint64_t offset, std::size_t length, std::string& out) {
                               if (offset + length > bytes.size()) return false;
                               out.assign(bytes.substr(static_cast<std::size_t>(offset), length));
                               return true;
                           });
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/archive/archive_checksums.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/file_descriptor.h"
#include "run/archive/archive_source.h"

namespace varevor {
namespace {

// How much of a stream is read at a time; the cancel hook is asked between.
constexpr std::size_t kStreamBlock = 1 << 17;
// No header of a sound rar archive comes near this.
constexpr std::uint64_t kMaxRarHeader = 1 << 20;
// Nor any member's data this (an exabyte): past it, the walk's offsets could
// wrap around.
constexpr std::uint64_t kMaxRarData = std::uint64_t{1} << 60;

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
    int get() const { return fd_.Get(); }

    // `size` bytes at `offset`, or false when the file ends before.
    bool ReadAt(std::uint64_t offset, std::size_t size, std::string& out) const {
        out.resize(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(fd_.Get(), out.data() + done, size - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    FileDescriptor fd_;
};

std::uint32_t Le(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    }
    return value;
}

// A rar 5 variable-length number at `at`, moved past it; false when cut.
bool ReadVint(std::string_view bytes, std::size_t& at, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// Rar 1.5 to 4: blocks of a 7-byte head (CRC16, type, flags, size), file
// blocks (0x74) followed by their packed data.
std::vector<RarEntryCheck> WalkRar4(const ReadOnlyFile& file) {
    std::vector<RarEntryCheck> entries;
    std::string head;
    for (std::uint64_t at = 7;;) {
        if (!file.ReadAt(at, 7, head)) return {};
        const unsigned type = static_cast<unsigned char>(head[2]);
        const std::uint32_t flags = Le(head, 3, 2);
        const std::uint32_t size = Le(head, 5, 2);
        if (size < 7) return {};
        if (type == 0x7b) return entries;                    // the end of the archive
        if (type == 0x73 && (flags & 0x80) != 0) return {};  // encrypted headers
        std::uint64_t data = 0;
        if (type == 0x74) {
            if (size < 32 || !file.ReadAt(at, size, head)) return {};
            const bool large = (flags & 0x100) != 0 && size >= 40;
            data = Le(head, 7, 4) | (large ? std::uint64_t{Le(head, 32, 4)} << 32 : 0);
            RarEntryCheck entry;
            entry.size = Le(head, 11, 4) | (large ? std::uint64_t{Le(head, 36, 4)} << 32 : 0);
            if ((flags & 0xe0) != 0xe0) entry.crc = Le(head, 16, 4);  // not a directory
            entries.push_back(entry);
        } else if ((flags & 0x8000) != 0) {
            if (size < 11 || !file.ReadAt(at, 11, head)) return {};
            data = Le(head, 7, 4);
        }
        // A hostile size must not lead the walk back: it ends there.
        if (data > kMaxRarData) return {};
        at += size + data;
    }
}

// Rar 5: blocks of a CRC32, a header size and the header (type, flags, the
// sizes of an extra and a data area), file blocks (type 2) followed by
// their data.
std::vector<RarEntryCheck> WalkRar5(const ReadOnlyFile& file) {
    std::vector<RarEntryCheck> entries;
    std::string head;
    for (std::uint64_t at = 8;;) {
        if (!file.ReadAt(at, 7, head) && !file.ReadAt(at, 5, head)) return {};
        std::size_t pos = 4;
        std::uint64_t size = 0;
        if (!ReadVint(head, pos, size) || size == 0 || size > kMaxRarHeader) return {};
        const std::uint64_t start = at + pos;
        if (!file.ReadAt(start, static_cast<std::size_t>(size), head)) return {};
        pos = 0;
        std::uint64_t type = 0, flags = 0, extra = 0, data = 0;
        if (!ReadVint(head, pos, type) || !ReadVint(head, pos, flags)) return {};
        if ((flags & 0x1) != 0 && !ReadVint(head, pos, extra)) return {};
        if ((flags & 0x2) != 0 && !ReadVint(head, pos, data)) return {};
        if (type == 5) return entries;  // the end of the archive
        if (type == 4) return {};       // encrypted headers
        if (type == 2) {
            std::uint64_t fileFlags = 0, unpacked = 0, attributes = 0;
            if (!ReadVint(head, pos, fileFlags) || !ReadVint(head, pos, unpacked) ||
                !ReadVint(head, pos, attributes)) {
                return {};
            }
            if ((fileFlags & 0x2) != 0) pos += 4;  // the modification time
            RarEntryCheck entry;
            if ((fileFlags & 0x8) == 0) entry.size = unpacked;
            if ((fileFlags & 0x4) != 0 && (fileFlags & 0x1) == 0) {
                if (pos + 4 > head.size()) return {};
                entry.crc = Le(head, pos, 4);
            }
            entries.push_back(entry);
        }
        if (data > kMaxRarData) return {};
        at = start + size + data;
    }
}

std::string VerifyGzip(int fd, const std::function<bool()>& cancelled) {
    z_stream stream{};
    // 16 + the largest window: a gzip wrapper, whose trailer zlib checks.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return "out of memory";
    std::vector<unsigned char> in(kStreamBlock);
    std::vector<unsigned char> out(kStreamBlock);
    std::string why;
    bool ended = false;
    for (;;) {
        if (cancelled && cancelled()) {
            why = STREAM_CHECK_CANCELLED;
            break;
        }
        if (stream.avail_in == 0) {
            const ssize_t got = ::read(fd, in.data(), in.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = std::string("cannot read the archive: ") + std::strerror(errno);
                break;
            }
            if (got == 0) {
                if (!ended) why = "damaged archive: the gzip stream is cut short";
                break;
            }
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(got);
        }
        // After a stream's end, another gzip member may follow; anything
        // else after it is left alone, as libarchive leaves it.
        if (ended) {
            if (stream.avail_in < 2 || stream.next_in[0] != 0x1f || stream.next_in[1] != 0x8b) {
                break;
            }
            inflateReset(&stream);
            ended = false;
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            why = std::string("damaged archive: the gzip stream fails its check (") +
                  (stream.msg != nullptr ? stream.msg : "bad data") + ")";
            break;
        }
    }
    inflateEnd(&stream);
    return why;
}

// The stream read as one raw file through libarchive's decompressors, which
// check what the format records.
std::string VerifyThroughLibarchive(int fd, const std::function<bool()>& cancelled) {
    ArchivePtr reader(archive_read_new());
    archive* a = reader.get();
    if (a == nullptr) return "out of memory";
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_format_raw(a);
    archive_entry* entry = nullptr;
    if (archive_read_open_fd(a, fd, kStreamBlock) != ARCHIVE_OK ||
        archive_read_next_header(a, &entry) != ARCHIVE_OK) {
        return "damaged archive: " + ArchiveError(a, "unreadable stream");
    }
    std::vector<char> buffer(kStreamBlock);
    for (;;) {
        if (cancelled && cancelled()) return STREAM_CHECK_CANCELLED;
        const la_ssize_t got = archive_read_data(a, buffer.data(), buffer.size());
        if (got == 0) return {};
        if (got < 0) return "damaged archive: " + ArchiveError(a, "unreadable stream");
    }
}

}  // namespace

std::vector<RarEntryCheck> ReadRarEntryChecks(const std::string& path) {
    const ReadOnlyFile file(path);
    std::string signature;
    if (file.get() < 0 || !file.ReadAt(0, 8, signature)) return {};
    if (signature.compare(0, 7, std::string_view("Rar!\x1A\x07\x00", 7)) == 0) {
        return WalkRar4(file);
    }
    if (signature == std::string_view("Rar!\x1A\x07\x01\x00", 8)) return WalkRar5(file);
    return {};
}

std::string VerifyCompressedStream(const std::string& path, bool gzip,
                                   const std::function<bool()>& cancelled) {
    const ReadOnlyFile file(path);
    if (file.get() < 0) return std::string("cannot read the archive: ") + std::strerror(errno);
    return gzip ? VerifyGzip(file.get(), cancelled)
                : VerifyThroughLibarchive(file.get(), cancelled);
}

}  // namespace varevor

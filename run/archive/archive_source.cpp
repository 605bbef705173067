// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/archive/archive_source.h"

#include <archive.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace varevor {
namespace {

// How much libarchive reads from the file at a time.
constexpr std::size_t kReadBlock = 1 << 17;

locale_t MakeLocale(const char* name) {
    return ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
}

// Made once and kept for the life of the process.
locale_t LocaleFor(ThreadLocaleScope::Names names) {
    static const locale_t utf8 = MakeLocale("C.UTF-8");
    static const locale_t bytes = MakeLocale("C");
    return names == ThreadLocaleScope::Names::Utf8 ? utf8 : bytes;
}

// The formats collections are kept in. Not "all": the mtree format would
// read the files a text names, an ISO 9660 image is a game of its own, and
// the filters that run an outside program are left out with them. A zip is
// read through its central directory only (its local headers may be stale
// copies), so a zip without one is no zip here.
ArchivePtr NewReader() {
    ArchivePtr reader(archive_read_new());
    if (!reader) return reader;
    archive* a = reader.get();
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_zip_seekable(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    return reader;
}

// Whether `start` (the first bytes of a file) is how a zip, 7z or rar
// archive begins. Such a file that libarchive does not take is a damaged
// archive (a zip without its central directory, a cut 7z), not some other
// kind of file.
bool StartsLikeAnArchive(std::string_view start) {
    for (const std::string_view magic :
         {std::string_view("PK\x03\x04", 4), std::string_view("PK\x05\x06", 4),
          std::string_view("7z\xBC\xAF\x27\x1C", 6), std::string_view("Rar!\x1A\x07", 6)}) {
        if (start.substr(0, magic.size()) == magic) return true;
    }
    return false;
}

}  // namespace

ThreadLocaleScope::ThreadLocaleScope(Names names) {
    const locale_t wanted = LocaleFor(names);
    // Without the locale (a system lacking C.UTF-8) names are converted as
    // the process's locale says.
    if (wanted != static_cast<locale_t>(0)) previous_ = ::uselocale(wanted);
}

ThreadLocaleScope::~ThreadLocaleScope() {
    if (previous_ != static_cast<locale_t>(0)) ::uselocale(previous_);
}

void ArchiveFree::operator()(archive* a) const {
    // Frees readers and writers alike.
    archive_free(a);
}

ArchiveSource::~ArchiveSource() {
    reader_.reset();  // before the descriptor it reads closes
}

ArchiveSource::ArchiveSource(ArchiveSource&& other) noexcept
    : reader_(std::move(other.reader_)),
      fd_(std::move(other.fd_)),
      error_(std::move(other.error_)),
      cannotOpen_(other.cannotOpen_),
      damaged_(other.damaged_) {}

ArchiveSource ArchiveSource::OpenFile(const std::string& path) {
    ArchiveSource source;
    // Read-only, and O_NONBLOCK so that a named pipe carrying the name is
    // refused below instead of waited on.
    source.fd_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (!source.fd_.Valid() || ::fstat(source.fd_.Get(), &info) != 0) {
        source.error_ = std::strerror(errno);
        source.cannotOpen_ = true;
        return source;
    }
    if (!S_ISREG(info.st_mode)) {
        source.error_ = "not a regular file";
        source.cannotOpen_ = true;
        return source;
    }
    ArchivePtr reader = NewReader();
    if (!reader) {
        source.error_ = "out of memory";
        source.cannotOpen_ = true;
        return source;
    }
    if (archive_read_open_fd(reader.get(), source.fd_.Get(), kReadBlock) != ARCHIVE_OK) {
        char start[8];
        const ssize_t got = ::pread(source.fd_.Get(), start, sizeof start, 0);
        source.Refuse(reader.get(),
                      std::string_view(start, got > 0 ? static_cast<std::size_t>(got) : 0));
        return source;
    }
    source.reader_ = std::move(reader);
    return source;
}

ArchiveSource ArchiveSource::OpenBytes(std::string_view bytes) {
    ArchiveSource source;
    ArchivePtr reader = NewReader();
    if (!reader) {
        source.error_ = "out of memory";
        source.cannotOpen_ = true;
        return source;
    }
    // libarchive never writes through the pointer it is given.
    if (archive_read_open_memory(reader.get(), const_cast<char*>(bytes.data()), bytes.size()) !=
        ARCHIVE_OK) {
        source.Refuse(reader.get(), bytes);
        return source;
    }
    source.reader_ = std::move(reader);
    return source;
}

void ArchiveSource::Refuse(archive* a, std::string_view start) {
    const std::string why = ArchiveError(a, "not an archive");
    const int error = archive_errno(a);
    // libarchive says a file it has no format for with EILSEQ (its
    // ARCHIVE_ERRNO_FILE_FORMAT here); other system errors are the file's
    // own; its own negative codes are data it could not take (a compressed
    // stream cut short).
    if (StartsLikeAnArchive(start) || (error != EILSEQ && error <= 0)) {
        damaged_ = true;
        error_ = "damaged archive: " + why;
    } else {
        cannotOpen_ = error != EILSEQ;
        error_ = why;
    }
}

std::string ArchiveError(archive* a, const char* fallback) {
    const char* text = a != nullptr ? archive_error_string(a) : nullptr;
    std::string why = text != nullptr && *text != '\0' ? std::string(text) : std::string(fallback);
    // A failed read or write of the file itself: say the system's reason too
    // ("Write error: File too large").
    const int error = a != nullptr ? archive_errno(a) : 0;
    if (error > 0 && error != EILSEQ) {
        const std::string reason = std::strerror(error);
        if (why.find(reason) == std::string::npos) why += ": " + reason;
    }
    return why;
}

}  // namespace varevor

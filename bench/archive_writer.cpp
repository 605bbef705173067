// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace varevor::bench {
namespace {

struct WriterDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

std::string ReasonOf(archive* a, const std::string& path) {
    const char* why = archive_error_string(a);
    return "cannot write " + path + ": " + (why != nullptr ? why : "unknown error");
}

}  // namespace

const char* ArchiveFormatExtension(ArchiveFormat format) {
    return format == ArchiveFormat::SevenZip ? "7z" : "zip";
}

bool WriteArchive(const std::string& path, ArchiveFormat format,
                  const std::vector<ArchiveEntry>& entries, std::string& error) {
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_new());
    archive* a = writer.get();
    // libarchive's 7z writer puts every member into one compressed stream:
    // a solid archive, as 7z makes by default.
    const bool formatSet =
        format == ArchiveFormat::SevenZip
            ? archive_write_set_format_7zip(a) == ARCHIVE_OK &&
                  archive_write_set_format_option(a, "7zip", "compression", "lzma2") == ARCHIVE_OK
            : archive_write_set_format_zip(a) == ARCHIVE_OK &&
                  archive_write_set_format_option(a, "zip", "compression", "deflate") == ARCHIVE_OK;
    if (!formatSet || archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        error = ReasonOf(a, path);
        return false;
    }
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    for (const ArchiveEntry& member : entries) {
        archive_entry_clear(entry.get());
        archive_entry_set_pathname(entry.get(), member.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size()));
        archive_entry_set_mtime(entry.get(), member.modified, 0);
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK ||
            archive_write_data(a, member.bytes.data(), member.bytes.size()) !=
                static_cast<la_ssize_t>(member.bytes.size()) ||
            archive_write_finish_entry(a) != ARCHIVE_OK) {
            error = ReasonOf(a, path) + " (member " + member.name + ")";
            return false;
        }
    }
    if (archive_write_close(a) != ARCHIVE_OK) {
        error = ReasonOf(a, path);
        return false;
    }
    return true;
}

}  // namespace varevor::bench

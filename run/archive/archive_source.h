// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The libarchive side of run/archive/archive_reader.h: a reader limited to the
// formats a ROM collection is kept in, opened on a file or on bytes, and
// the thread locale libarchive converts member names under.

#include <locale.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"

struct archive;

namespace varevor {

// Sets this thread's locale for as long as it lives. libarchive converts
// names to the locale's character set: under a UTF-8 locale a 7z's UTF-16
// names come out as UTF-8, whatever the process's locale is (often "C").
class ThreadLocaleScope {
public:
    enum class Names { Utf8, Bytes };
    explicit ThreadLocaleScope(Names names);
    ~ThreadLocaleScope();
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

struct ArchiveFree {
    void operator()(archive* a) const;
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// An archive opened for reading, with the descriptor it reads (closed after
// the reader is freed).
class ArchiveSource {
public:
    ArchiveSource() = default;
    ~ArchiveSource();
    ArchiveSource(ArchiveSource&& other) noexcept;
    ArchiveSource& operator=(ArchiveSource&&) = delete;
    ArchiveSource(const ArchiveSource&) = delete;
    ArchiveSource& operator=(const ArchiveSource&) = delete;

    archive* get() const { return reader_.get(); }
    bool ok() const { return reader_ != nullptr; }
    // When !ok(): why, and whether the file could not be read at all or
    // starts as an archive of a known format but cannot be opened as one.
    const std::string& error() const { return error_; }
    bool cannotOpen() const { return cannotOpen_; }
    bool damaged() const { return damaged_; }

    static ArchiveSource OpenFile(const std::string& path);
    static ArchiveSource OpenBytes(std::string_view bytes);

private:
    void Refuse(archive* a, std::string_view start);

    ArchivePtr reader_;
    FileDescriptor fd_;
    std::string error_;
    bool cannotOpen_ = false;
    bool damaged_ = false;
};

// libarchive's text for its last error, or `fallback`.
std::string ArchiveError(archive* a, const char* fallback);

}  // namespace varevor

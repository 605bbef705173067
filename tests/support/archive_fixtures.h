// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Archives made at test time: with libarchive's writer (any member name,
// also paths, links and names that are no UTF-8) and, where it is
// installed, with the 7-Zip program, as people make their archives.

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/fixture_files.h"

namespace varevor_test {

// Dumps of two games as GoodTools names them, one merged archive each.
inline const std::vector<std::string> kAeroBlastersDumps = {
    "Aero Blasters (J).pce", "Aero Blasters (J) [b1].pce", "Aero Blasters (J) [b2].pce",
    "Aero Blasters (U).pce", "Aero Blasters (U) [h1].pce",
};
inline const std::vector<std::string> k1941Dumps = {
    "1941 - Counter Attack (J) (SGX).pce",
    "1941 - Counter Attack (J) (SGX) [a1].pce",
    "1941 - Counter Attack (J) (SGX) [a1][h1] (no SGX).pce",
    "1941 - Counter Attack (J) (SGX) [a2].pce",
    "1941 - Counter Attack (J) (SGX) [a2][b1].pce",
    "1941 - Counter Attack (J) (SGX) [b1].pce",
    "1941 - Counter Attack (J) (SGX) [h1] (no SGX).pce",
};

// A modification time that no file written now has.
constexpr std::time_t kMemberTime = 1000000000;  // 2001-09-09

struct MemberSpec {
    enum class Kind { File, Directory, SymbolicLink, HardLink };
    MemberSpec(std::string name_, std::string contents_, Kind kind_ = Kind::File,
               std::string target_ = {})
        : name(std::move(name_)),
          contents(std::move(contents_)),
          kind(kind_),
          target(std::move(target_)) {}
    std::string name;
    std::string contents;
    Kind kind;
    std::string target;  // of a link
};

// Members with tiny contents of their own, one of them empty.
inline std::vector<MemberSpec> FilesNamed(const std::vector<std::string>& names) {
    std::vector<MemberSpec> members;
    for (std::size_t i = 0; i < names.size(); ++i) {
        members.push_back(
            {names[i], i == 1 ? std::string() : DistinctContents(names[i], 200 + 97 * i)});
    }
    return members;
}

enum class ArchiveMaker {
    LibarchiveZip,        // deflate
    LibarchiveZipStored,  // no compression: its data bytes lie in the file as they are
    Libarchive7z,         // libarchive writes one solid block
    LibarchiveTar,
    LibarchiveTarGz,
    ToolZip,
    Tool7zSolid,
    Tool7zNonSolid,
    LibarchiveTarGzStored,  // gzip at level 0: the tar's bytes lie in the file as they are
    LibarchiveTarXz,
    LibarchiveTarBz2,
    // Written by the test itself (nothing here writes rar): every member
    // stored, with its CRC32, in a rar 1.5-4 or a rar 5 archive.
    Rar4Stored,
    Rar5Stored,
};

inline bool MadeByTool(ArchiveMaker maker) {
    return maker == ArchiveMaker::ToolZip || maker == ArchiveMaker::Tool7zSolid ||
           maker == ArchiveMaker::Tool7zNonSolid;
}

inline std::string MakerName(ArchiveMaker maker) {
    const char* names[] = {"LibarchiveZip",   "LibarchiveZipStored", "Libarchive7z",
                           "LibarchiveTar",   "LibarchiveTarGz",     "ToolZip",
                           "Tool7zSolid",     "Tool7zNonSolid",      "LibarchiveTarGzStored",
                           "LibarchiveTarXz", "LibarchiveTarBz2",    "Rar4Stored",
                           "Rar5Stored"};
    return names[static_cast<int>(maker)];
}

inline void PrintTo(ArchiveMaker maker, std::ostream* out) { *out << MakerName(maker); }

inline std::string ExtensionOf(ArchiveMaker maker) {
    switch (maker) {
        case ArchiveMaker::LibarchiveZip:
        case ArchiveMaker::LibarchiveZipStored:
        case ArchiveMaker::ToolZip:
            return ".zip";
        case ArchiveMaker::LibarchiveTar:
            return ".tar";
        case ArchiveMaker::LibarchiveTarGz:
        case ArchiveMaker::LibarchiveTarGzStored:
            return ".tar.gz";
        case ArchiveMaker::LibarchiveTarXz:
            return ".tar.xz";
        case ArchiveMaker::LibarchiveTarBz2:
            return ".tar.bz2";
        case ArchiveMaker::Rar4Stored:
        case ArchiveMaker::Rar5Stored:
            return ".rar";
        default:
            return ".7z";
    }
}

// Sets this thread's character set for libarchive's names while it lives.
class NamesLocale {
public:
    explicit NamesLocale(const char* name)
        : mine_(::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) {
        if (mine_ != static_cast<locale_t>(0)) previous_ = ::uselocale(mine_);
    }
    ~NamesLocale() {
        if (mine_ != static_cast<locale_t>(0)) {
            ::uselocale(previous_);
            ::freelocale(mine_);
        }
    }
    NamesLocale(const NamesLocale&) = delete;
    NamesLocale& operator=(const NamesLocale&) = delete;

private:
    locale_t mine_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// The CRC32 of zip, gzip and rar, bit by bit: the tests' own, so that a
// fixture does not lean on the code it checks.
inline std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void AppendLe(std::string& out, std::uint64_t value, int width) {
    for (int k = 0; k < width; ++k) out += static_cast<char>((value >> (8 * k)) & 0xff);
}

// A rar 1.5-4 block: CRC16 (the low half of the CRC32 of what follows),
// type, flags, size, then `body`.
inline std::string Rar4Block(unsigned type, unsigned flags, const std::string& body) {
    std::string rest;
    AppendLe(rest, type, 1);
    AppendLe(rest, flags, 2);
    AppendLe(rest, 7 + body.size(), 2);
    rest += body;
    std::string block;
    AppendLe(block, Crc32(rest) & 0xffff, 2);
    return block + rest;
}

// A rar 1.5-4 archive of stored files (method 0x30, Unix host).
inline std::string StoredRar4(const std::vector<MemberSpec>& members) {
    std::string out("Rar!\x1A\x07\x00", 7);
    out += Rar4Block(0x73, 0, std::string(6, '\0'));
    for (const MemberSpec& member : members) {
        std::string body;
        AppendLe(body, member.contents.size(), 4);  // packed size
        AppendLe(body, member.contents.size(), 4);  // unpacked size
        AppendLe(body, 3, 1);                       // Unix
        AppendLe(body, Crc32(member.contents), 4);
        AppendLe(body, 0x2b2a0000, 4);  // a DOS time in 2001
        AppendLe(body, 20, 1);          // version 2.0 to extract
        AppendLe(body, 0x30, 1);        // stored
        AppendLe(body, member.name.size(), 2);
        AppendLe(body, 0100644, 4);
        body += member.name;
        out += Rar4Block(0x74, 0x8000, body) + member.contents;
    }
    return out + Rar4Block(0x7b, 0x4000, {});
}

inline std::string RarVint(std::uint64_t value) {
    std::string out;
    do {
        const unsigned byte = value & 0x7f;
        value >>= 7;
        out += static_cast<char>(byte | (value != 0 ? 0x80 : 0));
    } while (value != 0);
    return out;
}

// A rar 5 block: CRC32 of the rest, the size of the header, the header.
inline std::string Rar5Block(const std::string& header) {
    const std::string rest = RarVint(header.size()) + header;
    std::string block;
    AppendLe(block, Crc32(rest), 4);
    return block + rest;
}

// A rar 5 archive of stored files with their times; `withCrc` false leaves
// the CRC32 out, as an archive that records a BLAKE2 hash instead does.
inline std::string StoredRar5(const std::vector<MemberSpec>& members, bool withCrc = true) {
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    out += Rar5Block(RarVint(1) + RarVint(0) + RarVint(0));
    for (const MemberSpec& member : members) {
        std::string header = RarVint(2) + RarVint(0x2) + RarVint(member.contents.size());
        header += RarVint(withCrc ? 0x6 : 0x2) + RarVint(member.contents.size()) + RarVint(0100644);
        AppendLe(header, static_cast<std::uint64_t>(kMemberTime), 4);
        if (withCrc) AppendLe(header, Crc32(member.contents), 4);
        header += RarVint(0) + RarVint(1) + RarVint(member.name.size()) + member.name;
        out += Rar5Block(header) + member.contents;
    }
    return out + Rar5Block(RarVint(5) + RarVint(0) + RarVint(0));
}

// Writes an archive with libarchive. `locale` is the character set the
// names are taken in: "C" writes names as bytes, without a UTF-8 flag.
inline void WriteArchive(const fs::path& path, ArchiveMaker maker,
                         const std::vector<MemberSpec>& members, const char* locale = "C.UTF-8") {
    if (maker == ArchiveMaker::Rar4Stored) return WriteFile(path, StoredRar4(members));
    if (maker == ArchiveMaker::Rar5Stored) return WriteFile(path, StoredRar5(members));
    const NamesLocale names(locale);
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), archive_write_free);
    archive* a = out.get();
    switch (maker) {
        case ArchiveMaker::LibarchiveZip:
            archive_write_set_format_zip(a);
            archive_write_zip_set_compression_deflate(a);
            break;
        case ArchiveMaker::LibarchiveZipStored:
            archive_write_set_format_zip(a);
            archive_write_zip_set_compression_store(a);
            break;
        case ArchiveMaker::Libarchive7z:
            archive_write_set_format_7zip(a);
            break;
        case ArchiveMaker::LibarchiveTar:
            archive_write_set_format_pax_restricted(a);
            break;
        case ArchiveMaker::LibarchiveTarGz:
            archive_write_set_format_pax_restricted(a);
            archive_write_add_filter_gzip(a);
            break;
        case ArchiveMaker::LibarchiveTarGzStored:
            archive_write_set_format_pax_restricted(a);
            archive_write_add_filter_gzip(a);
            archive_write_set_filter_option(a, "gzip", "compression-level", "0");
            break;
        case ArchiveMaker::LibarchiveTarXz:
            archive_write_set_format_pax_restricted(a);
            archive_write_add_filter_xz(a);
            break;
        case ArchiveMaker::LibarchiveTarBz2:
            archive_write_set_format_pax_restricted(a);
            archive_write_add_filter_bzip2(a);
            break;
        default:
            throw std::logic_error("made by the 7-Zip program");
    }
    archive_write_set_bytes_in_last_block(a, 1);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(a));
    }
    for (const MemberSpec& member : members) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        archive_entry_set_pathname(entry.get(), member.name.c_str());
        archive_entry_set_mtime(entry.get(), kMemberTime, 0);
        archive_entry_set_perm(entry.get(), 0644);
        switch (member.kind) {
            case MemberSpec::Kind::File:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_size(entry.get(),
                                       static_cast<la_int64_t>(member.contents.size()));
                break;
            case MemberSpec::Kind::Directory:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                archive_entry_set_perm(entry.get(), 0755);
                break;
            case MemberSpec::Kind::SymbolicLink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink(entry.get(), member.target.c_str());
                break;
            case MemberSpec::Kind::HardLink:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_hardlink(entry.get(), member.target.c_str());
                archive_entry_set_size(entry.get(), 0);
                break;
        }
        if (archive_write_header(a, entry.get()) < ARCHIVE_WARN) {
            throw std::runtime_error(archive_error_string(a));
        }
        if (member.kind == MemberSpec::Kind::File && !member.contents.empty() &&
            archive_write_data(a, member.contents.data(), member.contents.size()) !=
                static_cast<la_ssize_t>(member.contents.size())) {
            throw std::runtime_error(archive_error_string(a));
        }
    }
    if (archive_write_close(a) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
}

// The 7-Zip program on PATH, or empty.
inline std::string SevenZipProgram() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    for (const char* program : {"7zz", "7z", "7za"}) {
        std::string directories = path;
        for (std::size_t start = 0; start <= directories.size();) {
            std::size_t end = directories.find(':', start);
            if (end == std::string::npos) end = directories.size();
            const fs::path candidate = fs::path(directories.substr(start, end - start)) / program;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
            start = end + 1;
        }
    }
    return {};
}

// Runs a program in `directory` with a UTF-8 locale, its output dropped;
// true when it exits with 0.
inline bool RunIn(const fs::path& directory, const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the members as files of a staging folder beside `path` and packs
// them with the 7-Zip program and the given switches (e.g. "-t7z",
// "-ms=off", "-pSECRET").
inline void PackWithProgram(const std::string& program, const fs::path& path,
                            const std::vector<MemberSpec>& members,
                            const std::vector<std::string>& switches) {
    const fs::path staging = path.parent_path() / (path.filename().string() + ".staging");
    fs::create_directories(staging);
    std::vector<std::string> arguments = {program, "a", "-bd"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    arguments.push_back(fs::absolute(path).string());
    for (const MemberSpec& member : members) {
        WriteFile(staging / member.name, member.contents);
        const struct timespec times[2] = {{kMemberTime, 0}, {kMemberTime, 0}};
        ::utimensat(AT_FDCWD, (staging / member.name).c_str(), times, 0);
        arguments.push_back(member.name);
    }
    const bool packed = RunIn(staging, arguments);
    fs::remove_all(staging);
    if (!packed) throw std::runtime_error("the 7-Zip program failed on " + path.string());
}

// Sets the uncompressed size that the local header and the central
// directory entry of the member `name` of a zip record (a zip without data
// descriptors, as the 7-Zip program writes one).
inline void DeclareZipSize(const fs::path& zip, const std::string& name, std::uint32_t size) {
    std::string bytes = ReadFile(zip);
    const auto u16 = [&bytes](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    int patched = 0;
    // Local header: name length at 26, name at 30, size at 22. Central
    // directory entry: name length at 28, name at 46, size at 24.
    for (const auto& [signature, nameLength, nameAt, sizeAt] :
         {std::tuple<const char*, std::size_t, std::size_t, std::size_t>{"PK\x03\x04", 26, 30, 22},
          std::tuple<const char*, std::size_t, std::size_t, std::size_t>{"PK\x01\x02", 28, 46,
                                                                         24}}) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            if (at + nameAt > bytes.size() ||
                bytes.compare(at + nameAt, u16(at + nameLength), name) != 0 ||
                u16(at + nameLength) != name.size()) {
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                bytes[at + sizeAt + k] = static_cast<char>((size >> (8 * k)) & 0xff);
            }
            ++patched;
        }
    }
    if (patched != 2) throw std::runtime_error("no such member in " + zip.string());
    WriteFile(zip, bytes);
}

// Makes an archive of `members` at `path` the way `maker` says.
inline void MakeArchive(const fs::path& path, ArchiveMaker maker,
                        const std::vector<MemberSpec>& members) {
    if (!MadeByTool(maker)) return WriteArchive(path, maker, members);
    const std::string program = SevenZipProgram();
    if (program.empty()) throw std::logic_error("no 7-Zip program");
    switch (maker) {
        case ArchiveMaker::ToolZip:
            return PackWithProgram(program, path, members, {"-tzip"});
        case ArchiveMaker::Tool7zSolid:
            return PackWithProgram(program, path, members, {"-t7z", "-ms=on"});
        default:
            return PackWithProgram(program, path, members, {"-t7z", "-ms=off"});
    }
}

}  // namespace varevor_test

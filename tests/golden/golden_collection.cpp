// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/golden/golden_collection.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>

namespace varevor_golden {
namespace fs = std::filesystem;
namespace {

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A one-file archive of the format its extension names ("zip" or "7z"),
// written the same, byte for byte, on every run: a fixed time, no owner.
void WriteOneFileArchive(const fs::path& path, const std::string& extension,
                         const std::string& member, const std::string& contents) {
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), archive_write_free);
    archive* a = out.get();
    if (extension == "zip") {
        archive_write_set_format_zip(a);
        archive_write_zip_set_compression_deflate(a);
    } else {
        archive_write_set_format_7zip(a);
    }
    archive_write_set_bytes_in_last_block(a, 1);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error("cannot write " + path.string());
    }
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   archive_entry_free);
    archive_entry_set_pathname(entry.get(), member.c_str());
    archive_entry_set_mtime(entry.get(), 1000000000, 0);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(contents.size()));
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK ||
        archive_write_data(a, contents.data(), contents.size()) !=
            static_cast<la_ssize_t>(contents.size()) ||
        archive_write_close(a) != ARCHIVE_OK) {
        throw std::runtime_error("cannot write " + path.string() + ": " + archive_error_string(a));
    }
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string Folded(const std::string& text) { return AsciiUpper(text); }

// The title a game's dumps share: the name up to its first " (".
std::string GameOf(const std::string& name) { return name.substr(0, name.find(" (")); }

std::string ExtensionOf(const CollectionPlan& plan, const std::string& name) {
    int at = static_cast<int>(StableHash("extension:" + name) % 100);
    for (const ExtensionShare& share : plan.extensions) {
        if (at < share.percent) return share.extension;
        at -= share.percent;
    }
    return plan.extensions.back().extension;
}

// An art file for a name, in one of the forms art directories hold: the
// name itself with an image extension, in another letter case, with a
// further dotted part, or with a suffix that keeps it from matching.
std::string ArtFileName(const std::string& name, uint64_t hash) {
    switch ((hash / 100) % 5) {
        case 0:
            return name + ".png";
        case 1:
            return name + ".jpg";
        case 2:
            return AsciiUpper(name) + ".png";
        case 3:
            return name + ".box.png";
        default:
            return name + " (Title).png";
    }
}

}  // namespace

uint64_t StableHash(std::string_view text) {
    uint64_t hash = 1469598103934665603ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::vector<std::string> ReadNameList(const fs::path& list) {
    std::vector<std::string> names;
    int out[2];
    if (::pipe(out) != 0) return names;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execlp("gzip", "gzip", "-dc", list.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return names;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

int MakeCollection(const CollectionPlan& plan, const StoredSettings& settings,
                   const fs::path& listDirectory, const fs::path& root) {
    std::vector<std::string> names;
    std::vector<std::string> members;  // per name, the dump's extension in an archive, or ""
    std::set<std::string> seen;        // case-folded file names
    for (std::size_t k = 0; k < plan.lists.size(); ++k) {
        const std::string& list = plan.lists[k];
        const std::vector<std::string> listed = ReadNameList(listDirectory / list);
        if (listed.empty()) throw std::runtime_error("cannot read the name list " + list);
        for (const std::string& name : listed) {
            if (plan.everyOtherGame && StableHash("game:" + GameOf(name)) % 2 != 0) continue;
            const std::string file = name + "." + ExtensionOf(plan, name);
            if (!seen.insert(Folded(file)).second) continue;
            names.push_back(name);
            members.push_back(k < plan.memberExtensions.size() ? plan.memberExtensions[k] : "");
        }
    }

    const fs::path source = root / settings.source;
    fs::create_directories(source);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        const std::string extension = ExtensionOf(plan, name);
        const fs::path file = source / (name + "." + extension);
        if (!members[k].empty() && (extension == "zip" || extension == "7z")) {
            WriteOneFileArchive(file, extension, name + "." + members[k], name + "\n");
        } else {
            WriteText(file, name + "\n");
        }
    }
    for (const std::string& other : plan.otherFiles) WriteText(source / other, other + "\n");
    for (const std::string& directory : plan.directories)
        fs::create_directories(source / directory);

    for (const ArtSlot& slot : settings.art) {
        if (!slot.exists) continue;
        const fs::path directory = root / slot.directory;
        fs::create_directories(directory / "older");  // a subdirectory is no art file
        WriteText(directory / "Thumbs.db", "");
        for (const std::string& name : names) {
            const uint64_t hash = StableHash(slot.directory + "/" + name);
            if (static_cast<int>(hash % 100) >= slot.sharePercent) continue;
            WriteText(directory / ArtFileName(name, hash), "art");
        }
    }
    return static_cast<int>(names.size());
}

}  // namespace varevor_golden

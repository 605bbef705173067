// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/archive_names.h"

#include <cstddef>

#include "engine/case_fold.h"
#include "engine/disc_sheet.h"

namespace varevor {
namespace {

// The formats the archive reader opens, as their files are named; the
// compressed tars under both of their usual names.
// One string, the extensions apart by blanks: a table of pointers would be
// data the loader has to fix up, this is read-only text.
constexpr char kArchiveExtensions[] =
    "zip 7z rar tar tar.gz tgz tar.bz2 tbz2 tbz tar.xz txz tar.zst tzst tar.lzma tlz";

// What sets carry beside their ROMs: notes and documents, pictures, web
// links, checksum files, listings and settings. None of them is a game.
constexpr char kNonRomExtensions[] =
    "txt nfo diz doc docx rtf pdf me 1st htm html url lnk jpg jpeg png gif bmp ico webp tif tiff "
    "sfv md5 sha1 sha256 crc xml dat ini cfg log db";

// Calls visit with each blank-separated word of list, in order.
template <typename Visit>
void ForEachWord(std::string_view list, Visit visit) {
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        visit(list.substr(0, blank));
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
}

bool EndsWithFolded(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           EqualsFolded(name.substr(name.size() - suffix.size()), suffix);
}

// The text after the last "." of a plain name; empty for a name without
// one, or with only a leading one.
std::string_view LastExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string_view();
    return name.substr(dot + 1);
}

}  // namespace

std::string_view ArchiveExtensionOf(std::string_view fileName) {
    std::string_view found;
    ForEachWord(kArchiveExtensions, [&](std::string_view extension) {
        // The extension must follow a "." that is not the name's first byte.
        if (extension.size() > found.size() && fileName.size() > extension.size() + 1 &&
            fileName[fileName.size() - extension.size() - 1] == '.' &&
            EndsWithFolded(fileName, extension)) {
            found = extension;
        }
    });
    return found;
}

bool IsListMember(std::string_view memberName) {
    return DiscSheetKindOf(memberName) != DiscSheetKind::None ||
           EqualsFolded(LastExtension(memberName), "m3u");
}

bool CanBeRomMember(std::string_view memberName) {
    if (memberName.find_first_of("/\\") != std::string_view::npos) return false;
    const std::string_view extension = LastExtension(memberName);
    if (extension.empty() || IsListMember(memberName)) return false;
    bool other = false;
    ForEachWord(kNonRomExtensions,
                [&](std::string_view word) { other = other || EqualsFolded(extension, word); });
    return !other;
}

}  // namespace varevor

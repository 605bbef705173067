// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of archives and of their members as a scan judges them: which
// file names are archives worth opening, and which members of a merged
// archive can be ROMs.

#include <string_view>

namespace varevor {

// The archive extension a file name ends in, in lower case ("zip", "7z",
// "rar", "tar", "tar.gz", "tgz", "tar.bz2", "tbz2", "tar.xz", "txz",
// "tar.zst", "tzst", "tar.lzma", "tlz"), letter case aside; "" for a name
// that ends in none of them. The longest one wins: "x.tar.gz" gives
// "tar.gz".
std::string_view ArchiveExtensionOf(std::string_view fileName);

// Whether a member of an archive can be a ROM, so that it may be a
// candidate of a merged archive: a plain name (no directory part) with an
// extension that is none of the files sets carry beside their ROMs (text,
// pictures, documents, web links, checksums, listings and settings, see
// archive_names.cpp), and no disc sheet or playlist, whose files belong
// together. A member without an extension ("README", ".DS_Store") is no
// ROM either.
bool CanBeRomMember(std::string_view memberName);

// Whether a member name is a disc sheet (".cue", ".gdi", ".ccd") or a
// playlist (".m3u"): an archive holding one is kept whole.
bool IsListMember(std::string_view memberName);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Archives whose names decide, where archives are taken whole with a
// container order, so that the scan need not open them: the order can only
// choose between files that share a name before the extension ("Adventure
// Island (USA).zip" beside "Adventure Island (USA).7z" or the loose
// "Adventure Island (USA).nes"), so an archive named as a dump ("Title
// (tags)") that no other file of its directory shares its name with is
// taken whole unopened. Where archives are taken apart every archive is
// opened: merged sets name an archive after the dump it is kept under, tags
// and all.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace varevor {

struct SourceListing;

// The name without its last extension ("Game (U).pce" gives "Game (U)");
// a name without one, or with only a leading ".", as it is.
std::string_view WithoutLastExtension(std::string_view name);

// Whether a name before its extension is named as a dump: a title followed
// by at least one tag in parentheses.
bool NamedAsADump(std::string_view stem);

// The names of a directory's files before their extension (an archive's
// whole archive extension, "tar.gz"; a loose file's last one), letter case
// aside, with how many files share each.
class DirectoryStems {
public:
    DirectoryStems() = default;
    explicit DirectoryStems(SourceListing& listing);

    // Whether entry `k`, an archive of `extension`, is taken whole without
    // being opened: named as a dump, and alone under its name.
    bool TakenWholeByName(const SourceListing& listing, std::size_t k,
                          std::string_view extension) const;

private:
    std::unordered_map<std::string, int> counts_;
};

}  // namespace varevor

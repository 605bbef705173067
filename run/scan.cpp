// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/wildcard.h"
#include "run/directory_listing.h"
#include "run/leftover_copies.h"

namespace varevor {
namespace {

// A slot's pattern, prepared once: "*.EXT" folded to upper case, or, for an
// extension without wildcards, just the folded ".EXT" suffix.
struct ExtensionPattern {
    char text[NAME_FIELD_LEN + 2];
    std::size_t length = 0;
    bool wildcards = false;

    explicit ExtensionPattern(std::string_view extension) {
        text[0] = '*';
        text[1] = '.';
        for (std::size_t i = 0; i < extension.size(); ++i) {
            text[2 + i] = static_cast<char>(FoldCase(extension[i]));
            if (extension[i] == '*' || extension[i] == '?') wildcards = true;
        }
        length = extension.size() + 2;
    }

    bool Matches(std::string_view name) const {
        if (!wildcards) {
            const std::string_view suffix(text + 1, length - 1);
            return name.size() >= suffix.size() &&
                   EqualsFolded(name.substr(name.size() - suffix.size()), suffix);
        }
        char folded[FILE_NAME_FIELD_LEN];
        const std::size_t n = name.size() < sizeof folded ? name.size() : sizeof folded - 1;
        return WildcardMatch(std::string_view(text, length), FoldInto(name.substr(0, n), folded));
    }
};

}  // namespace

bool MatchesExtension(const char* name, const char* extension) {
    const ExtensionPattern pattern(std::string_view(extension, strnlen(extension, NAME_FIELD_LEN - 1)));
    return pattern.Matches(std::string_view(name, strnlen(name, MAX_FILE_NAME_LEN)));
}

SourceListing ListSource(const std::string& sourceDirectory) {
    SourceListing listing;
    listing.directory = sourceDirectory;
    ListingFailure failure;
    const bool listed = ListDirectory(
        sourceDirectory.c_str(),
        [&](std::string_view name, EntryKind kind) {
            if (name.size() > static_cast<std::size_t>(MAX_FILE_NAME_LEN)) return;
            if (IsTemporaryCopyName(name)) return;
            listing.offsets.push_back(static_cast<uint32_t>(listing.names.size()));
            listing.kinds.push_back(kind);
            listing.names.insert(listing.names.end(), name.begin(), name.end());
            listing.names.push_back('\0');
        },
        &failure);
    if (!listed) {
        listing = SourceListing{};
        listing.directory = sourceDirectory;
        listing.failed = true;
        listing.error = failure.error;
    }
    return listing;
}

bool SourceListing::IsRegularFile(std::size_t k) {
    // Links and entries of unknown kind are looked at once, and only when
    // asked for: a link counts as the file it leads to.
    if (kinds[k] == EntryKind::Unknown || kinds[k] == EntryKind::Other) {
        struct stat info {};
        std::string path = directory;
        if (!path.empty() && path.back() != '/') path += '/';
        path += NameAt(k);
        // Resolved once: whatever is no regular file (a dangling link too)
        // is marked as a directory so that it is not looked at again.
        kinds[k] = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? EntryKind::RegularFile
                                                                             : EntryKind::Directory;
    }
    return kinds[k] == EntryKind::RegularFile;
}

ScanResult TakeCandidates(const OptionSettings& options, SourceListing& listing) {
    ScanResult result;
    if (listing.failed) {
        result.failed = true;
        result.error = listing.error;
        return result;
    }
    for (int slot = 0; slot < SETTINGS_ROWS; ++slot) {
        if (options.extEnabled[slot] == 0) continue;
        const ExtensionPattern pattern(FieldText(options.extension[slot]));
        for (std::size_t k = 0; k < listing.size(); ++k) {
            const char* name = listing.NameAt(k);
            const std::string_view view(name);
            if (!pattern.Matches(view)) continue;
            if (!listing.IsRegularFile(k)) {
                ++result.skipped;
                continue;
            }
            if (result.stored >= MAX_ROM_FILES) {
                ++result.ignored;
                continue;
            }
            result.candidates.push_back(Candidate{std::string(view)});
            ++result.stored;
        }
    }
    return result;
}

ScanResult ScanSourceDirectory(const OptionSettings& options, const std::string& sourceDirectory) {
    SourceListing listing = ListSource(sourceDirectory);
    return TakeCandidates(options, listing);
}

}  // namespace varevor

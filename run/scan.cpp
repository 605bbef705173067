#include "run/scan.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/wildcard.h"
#include "run/directory_listing.h"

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

ScanResult ScanSourceDirectory(const std::string& sourceDirectory) {
    ScanResult result;
    bool anyEnabled = false;
    for (int slot = 0; slot < SETTINGS_ROWS; ++slot) anyEnabled |= optionStruct.extEnabled[slot] != 0;
    if (!anyEnabled) return result;

    // One listing serves every slot: names are packed into one buffer.
    std::vector<char> names;
    std::vector<uint32_t> offsets;
    const bool listed = ListDirectory(sourceDirectory.c_str(), [&](std::string_view name, EntryKind) {
        if (name.size() > static_cast<std::size_t>(MAX_FILE_NAME_LEN)) return;
        offsets.push_back(static_cast<uint32_t>(names.size()));
        names.insert(names.end(), name.begin(), name.end());
        names.push_back('\0');
    });
    if (!listed) return result;

    for (int slot = 0; slot < SETTINGS_ROWS; ++slot) {
        if (optionStruct.extEnabled[slot] == 0) continue;
        const ExtensionPattern pattern(FieldText(optionStruct.extension[slot]));
        for (const uint32_t offset : offsets) {
            const char* name = names.data() + offset;
            const std::string_view view(name);
            if (!pattern.Matches(view)) continue;
            if (result.stored >= MAX_ROM_FILES) {
                ++result.ignored;
                continue;
            }
            std::memcpy(fileNameArray[result.stored], name, view.size() + 1);
            ++result.stored;
        }
    }
    return result;
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/unicode_name.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/case_fold.h"

namespace varevor {
namespace {

void UpperAsciiInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(FoldCase(c));
}

// The text mapped by utf8proc with the options; false when it is not valid
// UTF-8. This is what utf8proc_map does, with one decomposition pass instead
// of two, into room on the stack for the names of a collection (a name is at
// most 255 bytes) and only a longer text allocating.
bool MapText(std::string_view text, utf8proc_option_t options, std::string& out) {
    // STABLE keeps the composition of characters that later Unicode
    // versions add, so a key stays the same across library updates.
    const auto all = static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE);
    std::array<utf8proc_int32_t, 1024> onStack;
    std::vector<utf8proc_int32_t> onHeap;
    utf8proc_int32_t* room = onStack.data();
    std::size_t roomSize = onStack.size();
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto length = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t codePoints = 0;
    for (;;) {
        codePoints =
            utf8proc_decompose(bytes, length, room, static_cast<utf8proc_ssize_t>(roomSize), all);
        if (codePoints < 0) return false;
        if (static_cast<std::size_t>(codePoints) <= roomSize) break;
        onHeap.resize(static_cast<std::size_t>(codePoints));
        room = onHeap.data();
        roomSize = onHeap.size();
    }
    // Composes and writes the UTF-8 bytes over the code points.
    const utf8proc_ssize_t written = utf8proc_reencode(room, codePoints, all);
    if (written < 0) return false;
    out.assign(reinterpret_cast<const char*>(room), static_cast<std::size_t>(written));
    return true;
}

}  // namespace

bool IsAscii(std::string_view text) {
    // Every name of a run is looked at: eight bytes at a time.
    uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

bool IsUtf8Text(std::string_view text) {
    if (IsAscii(text)) return true;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t used = utf8proc_iterate(bytes, left, &codePoint);
        if (used <= 0) return false;
        bytes += used;
        left -= used;
    }
    return true;
}

TextKey TextComparisonKey(std::string_view name) {
    TextKey result;
    // An ASCII name composes to itself and folds to its upper case: the
    // common case, and no library call.
    if (IsAscii(name)) {
        result.key.assign(name);
    } else if (!MapText(name, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD),
                        result.key)) {
        result.validUtf8 = false;
        result.key.assign(name);
    }
    UpperAsciiInPlace(result.key);
    return result;
}

std::string ComposedText(std::string_view text) {
    std::string composed;
    if (IsAscii(text) || !MapText(text, UTF8PROC_COMPOSE, composed)) composed.assign(text);
    return composed;
}

std::string_view TextForm(std::string_view text, bool foldCase, std::string& storage) {
    if (foldCase) {
        storage = TextComparisonKey(text).key;
    } else if (IsAscii(text)) {
        return text;
    } else {
        storage = ComposedText(text);
    }
    return storage;
}

int CompareAsText(std::string_view a, std::string_view b) {
    return TextComparisonKey(a).key.compare(TextComparisonKey(b).key);
}

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/unicode_name.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "engine/case_fold.h"

namespace varevor {
namespace {

void UpperAsciiInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(FoldCase(c));
}

struct FreeDeleter {
    void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

}  // namespace

TextKey TextComparisonKey(std::string_view name) {
    TextKey result;
    // STABLE keeps the composition of characters that later Unicode
    // versions add, so a key stays the same across library updates.
    const auto options =
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                     static_cast<utf8proc_ssize_t>(name.size()), &mapped, options);
    std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(mapped);
    if (length < 0) {
        // Not valid UTF-8 (or out of memory, where bytes are all that is
        // left to compare).
        result.validUtf8 = false;
        result.key.assign(name);
    } else {
        result.key.assign(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    }
    UpperAsciiInPlace(result.key);
    return result;
}

int CompareAsText(std::string_view a, std::string_view b) {
    return TextComparisonKey(a).key.compare(TextComparisonKey(b).key);
}

}  // namespace varevor

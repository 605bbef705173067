// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bounded views of the fixed-width text fields. A field is read only up to
// its own width, even if it lacks a terminator.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace varevor {

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// Copies text into a field, cutting it to fit and always terminating it.
// Returns false when the text had to be cut.
template <std::size_t N>
bool SetFieldText(char (&field)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
    return n == text.size();
}

}  // namespace varevor

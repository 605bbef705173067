// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text fields of the settings hold bytes, not characters: a field accepts
// at most so many UTF-8 bytes, whatever the characters are.

#include <QString>
#include <cstdint>
#include <limits>

class QLineEdit;

namespace varevor {

constexpr int MAX_TEXT_FIELD_BYTES = 199;  // text fields of the settings records
constexpr int MAX_DIRECTORY_BYTES = 998;   // source and destination directories
// Points fields take every value the settings file can hold.
constexpr int MIN_POINTS = std::numeric_limits<int32_t>::min();
constexpr int MAX_POINTS = std::numeric_limits<int32_t>::max();

// Keeps the field at most maxBytes long in UTF-8, dropping what is typed or
// pasted beyond it.
void LimitUtf8Bytes(QLineEdit* edit, int maxBytes);

// The longest leading part of text that fits maxBytes in UTF-8, never
// splitting a character.
QString CutToUtf8Bytes(const QString& text, int maxBytes);

}  // namespace varevor

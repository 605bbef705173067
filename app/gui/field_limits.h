#pragma once
// Text fields of the settings hold bytes, not characters: a field accepts
// at most so many UTF-8 bytes, whatever the characters are.

#include <QString>

class QLineEdit;

namespace varevor {

constexpr int MAX_TEXT_FIELD_BYTES = 199;  // text fields of the settings records
constexpr int MAX_DIRECTORY_BYTES = 998;   // source and destination directories
constexpr int MIN_POINTS = -999999;
constexpr int MAX_POINTS = 999999;

// Keeps the field at most maxBytes long in UTF-8, dropping what is typed or
// pasted beyond it.
void LimitUtf8Bytes(QLineEdit* edit, int maxBytes);

// Stores text into a settings text field of NAME_FIELD_LEN bytes, as much of
// it as fits in 199 UTF-8 bytes, terminated.
void StoreTextField(const QString& text, char* field);

// The longest leading part of text that fits maxBytes in UTF-8, never
// splitting a character.
QString CutToUtf8Bytes(const QString& text, int maxBytes);

}  // namespace varevor

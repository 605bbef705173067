// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Widgets that show a stored setting and give back exactly what was stored
// until the user changes what they show. Texts of the settings are bytes in
// the file system's encoding (paths, and the codes matched against file
// names), which need not be valid UTF-8; switches are ints whose stored
// value may be any nonzero number. Neither must change by merely being
// shown and stored again.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class QAbstractButton;
class QLineEdit;

namespace varevor {

// Shows stored bytes as the field's text and remembers them.
void ShowStoredText(QLineEdit* field, std::string_view bytes);
// The field's bytes: the stored ones while the field shows them unchanged,
// else its text in the file system's encoding.
std::string StoredText(const QLineEdit* field);
// Stores the field's bytes into a settings text field of NAME_FIELD_LEN
// bytes: at most 199 of them, never splitting an edited character, and
// terminated.
void StoreFieldText(const QLineEdit* field, char* settingsField);

// Shows a stored switch as the box's check state and remembers its value.
void ShowStoredFlag(QAbstractButton* box, int32_t value);
// The stored value while the box shows it unchanged, else 1 or 0.
int32_t StoredFlag(const QAbstractButton* box);

// A path as the file system names it, and back.
QString PathText(std::string_view bytes);
std::string PathBytes(const QString& text);

}  // namespace varevor

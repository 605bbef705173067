// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/stored_fields.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QVariant>
#include <cstring>

#include "app/gui/field_limits.h"

namespace varevor {
namespace {

// Dynamic properties that carry what a widget was filled with.
constexpr const char* kStoredBytes = "varevorStoredBytes";
constexpr const char* kShownText = "varevorShownText";
constexpr const char* kStoredFlag = "varevorStoredFlag";

}  // namespace

QString PathText(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string PathBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

void ShowStoredText(QLineEdit* field, std::string_view bytes) {
    const QString text = PathText(bytes);
    field->setProperty(kStoredBytes,
                       QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    field->setProperty(kShownText, text);
    field->setText(text);
}

namespace {

bool ShowsStoredText(const QLineEdit* field) {
    const QVariant shown = field->property(kShownText);
    return shown.isValid() && shown.toString() == field->text();
}

}  // namespace

std::string StoredText(const QLineEdit* field) {
    if (ShowsStoredText(field)) return field->property(kStoredBytes).toByteArray().toStdString();
    return PathBytes(field->text());
}

void StoreFieldText(const QLineEdit* field, char* settingsField) {
    std::string bytes = ShowsStoredText(field)
                            ? StoredText(field)
                            : PathBytes(CutToUtf8Bytes(field->text(), MAX_TEXT_FIELD_BYTES));
    if (bytes.size() > static_cast<std::size_t>(MAX_TEXT_FIELD_BYTES)) {
        bytes.resize(MAX_TEXT_FIELD_BYTES);
    }
    std::memcpy(settingsField, bytes.data(), bytes.size());
    settingsField[bytes.size()] = '\0';
}

void ShowStoredFlag(QAbstractButton* box, int32_t value) {
    box->setProperty(kStoredFlag, value);
    box->setChecked(value != 0);
}

int32_t StoredFlag(const QAbstractButton* box) {
    const QVariant stored = box->property(kStoredFlag);
    if (stored.isValid() && (stored.toInt() != 0) == box->isChecked()) return stored.toInt();
    return box->isChecked() ? 1 : 0;
}

}  // namespace varevor

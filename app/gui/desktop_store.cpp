// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/desktop_store.h"

#include <QSettings>

#include "app/gui/stored_fields.h"

namespace varevor {

DesktopStore::DesktopStore(const std::filesystem::path& dataDirectory)
    : file_(PathText((dataDirectory / DESKTOP_STORE_FILE_NAME).native())) {}

QVariant DesktopStore::Value(const QString& key) const {
    if (file_.isEmpty()) return {};
    return QSettings(file_, QSettings::IniFormat).value(key);
}

void DesktopStore::SetValue(const QString& key, const QVariant& value) const {
    if (file_.isEmpty()) return;
    QSettings(file_, QSettings::IniFormat).setValue(key, value);
}

}  // namespace varevor

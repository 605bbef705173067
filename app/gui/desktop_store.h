// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop program keeps besides the settings: where its windows
// were and the directories used recently. They live in "varevor.conf" (an
// INI file) in the data directory, so that one data directory holds the
// program's whole state and another data directory (a test's, a second
// collection's) shares nothing with it. In the default data directory,
// $XDG_CONFIG_HOME/varevor, this is the file the desktop's own settings
// store used before, so what was kept there is still found.

#include <QString>
#include <QVariant>
#include <filesystem>

#include "settings/desktop_state.h"

namespace varevor {

// The file the command line reads the same state from, without Qt.
constexpr const char* DESKTOP_STORE_FILE_NAME = DESKTOP_STATE_FILE_NAME;

class DesktopStore {
public:
    // A store that keeps nothing: every value reads as missing.
    DesktopStore() = default;
    explicit DesktopStore(const std::filesystem::path& dataDirectory);

    QVariant Value(const QString& key) const;
    void SetValue(const QString& key, const QVariant& value) const;
    // The file, or empty for a store that keeps nothing.
    const QString& FilePath() const { return file_; }

private:
    QString file_;
};

}  // namespace varevor

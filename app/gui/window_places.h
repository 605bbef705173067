// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the windows were: the main window's and every dialog's position
// (and size, where the user can change it) are kept between starts in the
// data directory's desktop store, never in the settings file of the sorting
// rules.

#include <QString>

#include "app/gui/desktop_store.h"

class QWidget;

namespace varevor {

// Puts a window where it was last left, as far as the screen it opens on
// still holds it. Windows of a fixed size get their position only. False,
// and nothing moved, when no place was kept for it.
bool RestoreWindowPlace(QWidget* window, const QString& key, const DesktopStore& store);

// Remembers where a window is now.
void SaveWindowPlace(const QWidget* window, const QString& key, const DesktopStore& store);

}  // namespace varevor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/window_places.h"

#include <QRect>
#include <QWidget>
#include <algorithm>

#include "app/gui/screen_fit.h"

namespace varevor {
namespace {

QString Key(const QString& key) { return QStringLiteral("windows/") + key; }

bool Resizable(const QWidget* window) { return window->minimumSize() != window->maximumSize(); }

}  // namespace

bool RestoreWindowPlace(QWidget* window, const QString& key, const DesktopStore& store) {
    const QRect place = store.Value(Key(key)).toRect();
    if (!place.isValid()) return false;
    const QRect room = AvailableScreenRect(window);
    if (Resizable(window)) {
        const QSize size(std::clamp(place.width(), window->minimumWidth(),
                                    std::max(window->minimumWidth(), room.width())),
                         std::clamp(place.height(), window->minimumHeight(),
                                    std::max(window->minimumHeight(), room.height())));
        window->resize(size);
    }
    window->move(place.topLeft());
    KeepOnScreen(window);
    return true;
}

void SaveWindowPlace(const QWidget* window, const QString& key, const DesktopStore& store) {
    // The frame's corner and the client area's size: what move and resize take.
    store.SetValue(Key(key), QRect(window->pos(), window->size()));
}

}  // namespace varevor

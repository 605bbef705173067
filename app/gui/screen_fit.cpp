// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace varevor {

QRect AvailableScreenRect(const QWidget* widget) {
    const QScreen* screen = nullptr;
    for (const QWidget* w = widget; w != nullptr && screen == nullptr; w = w->parentWidget()) {
        if (w->windowHandle() != nullptr) screen = w->windowHandle()->screen();
    }
    if (screen == nullptr && widget != nullptr) screen = widget->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QMargins FrameMargins(const QWidget* widget) {
    const QWindow* window = widget->windowHandle();
    if (window != nullptr && widget->isVisible()) {
        const QMargins margins = window->frameMargins();
        // A mapped window whose manager reports no frame yet still gets one.
        if (!margins.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
            return margins;
        }
    }
    const int border = widget->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = widget->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QMargins(border, title + border, border, border);
}

void KeepOnScreen(QWidget* widget) {
    const QRect room = AvailableScreenRect(widget);
    const QMargins frame = FrameMargins(widget);
    const QRect outer = widget->geometry().marginsAdded(frame);
    int left = outer.left();
    int top = outer.top();
    left = std::max(room.left(), std::min(left, room.right() + 1 - outer.width()));
    top = std::max(room.top(), std::min(top, room.bottom() + 1 - outer.height()));
    // A window's position is that of its frame.
    if (left != outer.left() || top != outer.top()) widget->move(left, top);
}

void FitOnScreen(QWidget* widget) {
    FitSizeOnScreen(widget);
    KeepOnScreen(widget);
}

void FitSizeOnScreen(QWidget* widget) {
    if (widget->minimumSize() != widget->maximumSize()) {
        const QRect room = AvailableScreenRect(widget);
        const QMargins frame = FrameMargins(widget);
        const QSize inside(room.width() - frame.left() - frame.right(),
                           room.height() - frame.top() - frame.bottom());
        // What the window would open at: the size it was given, or the one
        // its contents ask for (text that wraps included).
        if (!widget->testAttribute(Qt::WA_Resized)) widget->adjustSize();
        const QSize wanted = widget->size().expandedTo(widget->minimumSizeHint());
        // Only a window too large for the screen is made smaller.
        if (wanted.width() > inside.width() || wanted.height() > inside.height()) {
            widget->resize(wanted.boundedTo(inside).expandedTo(widget->minimumSize()));
        } else if (wanted != widget->size()) {
            widget->resize(wanted);
        }
    }
}

}  // namespace varevor

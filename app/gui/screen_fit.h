// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeping windows on the screen they open on: the room a screen leaves for
// a window, and moving a window back inside it.

#include <QMargins>
#include <QRect>

class QWidget;

namespace varevor {

// The part of the screen a window may use (without panels and docks): the
// screen the widget is on, else its parent's, else the primary screen.
QRect AvailableScreenRect(const QWidget* widget);

// What the window manager's frame adds around the widget's client area;
// before the window is mapped, an estimate from the style's title bar.
QMargins FrameMargins(const QWidget* widget);

// Moves a top-level widget so that its frame lies inside the available
// screen rectangle (as far as the frame fits at all).
void KeepOnScreen(QWidget* widget);

// Shrinks a top-level widget that the user may resize to what the screen
// has room for (never below its minimum size), then keeps it on screen.
// A widget of a fixed size is only moved.
void FitOnScreen(QWidget* widget);
// Only the size part of FitOnScreen: the place is left alone, so that a
// dialog never moved is still placed by Qt over the middle of its window
// when it shows (after a message box's last resize).
void FitSizeOnScreen(QWidget* widget);

}  // namespace varevor

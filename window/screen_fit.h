// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows that stay on the screen: which zoom steps of the main window fit
// the screen's available area (the screen without its panels), the zoom
// menu's entries enabled as far as they fit, and a window sized to it.

#include <QSize>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class QAction;
class QRect;
class QWidget;

namespace zv::ui {

class TForm;

// What the desktop adds around a window at most, until the window has been
// framed and the frame can be measured.
inline constexpr QSize AssumedFrame{16, 48};

// The frame around window: as measured once it is framed, never less than
// the assumed one.
QSize FrameAround(const QWidget& window);

// The available area of the screen the window is on (the primary screen
// before it has one); empty when there is no screen.
QRect AvailableArea(const QWidget& window);

// Whether form, frame and bars included, fits its screen's available area
// at percent, its client area being clientAt100 at 100%. The bars' height
// at percent is that of their zoomed font: they hold one line of text each.
bool ZoomFits(const TForm& form, QSize clientAt100, int percent);

// The largest of steps that fits, but no larger than wanted; the first step
// when none does.
int LargestFittingZoom(const TForm& form, QSize clientAt100, std::span<const int> steps, int wanted);

// Calls changed when window moves to another screen, and when its screen's
// available area changes (a panel added, the resolution or the scale
// changed); with whenShown, also each time it is shown.
void WatchScreen(QWidget& window, std::function<void()> changed, bool whenShown);

// Enables the zoom steps' menu entries as far as form fits its screen at them.
void GreyZoomSteps(const TForm& form, QSize clientAt100, const std::vector<std::pair<int, QAction*>>& steps);

// Keeps the zoom steps' menu entries enabled as far as form fits its screen
// at them, checked again when the window is shown and whenever the screen
// changes; a zoom the screen has become too small for is brought down to the
// largest step that fits, through shrinkTo. steps is read at each check, so
// the caller may make its menus anew (it must outlive form's screen
// changes); the menu's own opening is the caller's to connect to
// GreyZoomSteps. (A zoom set before the window is shown is the caller's
// choice, and left as it is.)
void KeepZoomStepsOnScreen(TForm& form, QSize clientAt100, const std::vector<std::pair<int, QAction*>>& steps,
                           std::function<void(int percent)> shrinkTo);

// Resizes window to at most wanted, and less where its screen's available
// area, frame included, is smaller; then moves it as little as needed to lie
// inside that area.
void FitToScreen(QWidget& window, QSize wanted);

}  // namespace zv::ui

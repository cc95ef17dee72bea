// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

class QEvent;
class QWidget;

// Moves a top-level window just enough to lie within its screen's available area; a window
// that lies within it already stays where it is.
void KeepOnScreen(QWidget* window);

// KeepOnScreen at each show until the window's first activation, from its event(): the start
// position can leave part of it off a small or scaled screen, and its decorations are known
// only once the window manager has framed it, which it has by the first activation. After
// that the user places it; `placed` is the window's own note of that.
void KeepOnScreenUntilActivated(QWidget* window, const QEvent* event, bool& placed);

// The outer top-left corner for a window of `clientSize` wanted at `corner`, moved just enough
// to lie within the available area of `reference`'s screen. The window is taken to have the
// same decorations as `reference`, whose frame is known while the new one is not yet shown.
QPoint CornerOnScreen(const QWidget* reference, QPoint corner, QSize clientSize);

// Places `window` (not yet shown) beside `main`, within the available area of `main`'s screen
// (BesideInArea), taken to have `main`'s decorations: moved, and made smaller where that lets
// it lie beside rather than over the main window.
void PlaceBeside(QWidget* window, const QWidget* main);

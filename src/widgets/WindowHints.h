// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Tells the window manager that the user cannot move the window: on X11 the move function is
// taken out of the window's Motif hints, beside what Qt put there from the window flags. Call
// it before the window is mapped (from its show event). Elsewhere it does nothing; the caller
// keeps the window in place itself as well.
void ForbidUserMove(QWidget* window);

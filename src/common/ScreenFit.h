// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

// Where a window's outer rectangle goes so that it lies within the screen's available area:
// where it already does, nowhere else; otherwise moved just enough. A window larger than the
// area keeps its top-left corner inside it, so the title bar stays within reach.
inline QRect FitIntoArea(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect fitted = frame;
    if (fitted.right() > area.right()) fitted.moveRight(area.right());
    if (fitted.left() < area.left()) fitted.moveLeft(area.left());
    if (fitted.bottom() > area.bottom()) fitted.moveBottom(area.bottom());
    if (fitted.top() < area.top()) fitted.moveTop(area.top());
    return fitted;
}

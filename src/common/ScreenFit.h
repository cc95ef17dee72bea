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

// Where a second window of outer size `size` goes beside `main` (outer rectangles): to the
// right, else to the left, else below, else above, each only where it lies within `area`
// whole. Where none does, to the right moved just enough to lie within the area, which covers
// the least of the main window's left side, where its inputs are.
inline QPoint BesideInArea(const QRect& main, const QSize& size, const QRect& area, int gap) {
    const QPoint candidates[] = {
        {main.right() + 1 + gap, main.top()},
        {main.left() - gap - size.width(), main.top()},
        {main.left(), main.bottom() + 1 + gap},
        {main.left(), main.top() - gap - size.height()},
    };
    if (area.isEmpty()) return candidates[0];
    for (const QPoint& at : candidates) {
        const QRect placed(at, size);
        if (area.contains(placed)) return at;
    }
    // Along the same side first: a window that fits beside in height keeps the main one's top.
    for (const QPoint& at : {candidates[0], candidates[1]}) {
        const QRect fitted = FitIntoArea(QRect(at, size), area);
        if (!fitted.intersects(main)) return fitted.topLeft();
    }
    return FitIntoArea(QRect(candidates[0], size), area).topLeft();
}

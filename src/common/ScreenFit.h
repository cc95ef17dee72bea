// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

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

// Where a second window of outer size `size` goes beside `main` (outer rectangles), within
// `area`: to the right, else to the left, else below, else above, at its size; else on the
// side with the most room, made narrower (or lower) down to `minimum`; else to the right,
// moved just enough to lie within the area, which covers the least of the main window's left
// side, where its inputs are.
inline QRect BesideInArea(const QRect& main, const QSize& size, const QSize& minimum,
                          const QRect& area, int gap) {
    const QRect right(QPoint(main.right() + 1 + gap, main.top()), size);
    if (area.isEmpty()) return right;
    const QRect sides[] = {
        right,
        QRect(QPoint(main.left() - gap - size.width(), main.top()), size),
        QRect(QPoint(main.left(), main.bottom() + 1 + gap), size),
        QRect(QPoint(main.left(), main.top() - gap - size.height()), size),
    };
    for (const QRect& placed : sides) {
        if (area.contains(placed)) return placed;
    }
    // Narrower beside it, the height moved within the area.
    const int roomRight = area.right() - (main.right() + gap);
    const int roomLeft = main.left() - gap - area.left();
    const int across = std::min(size.width(), std::max(roomRight, roomLeft));
    if (across >= minimum.width() && size.height() <= area.height()) {
        const QSize narrower(across, size.height());
        const QPoint at = roomRight >= roomLeft ? QPoint(main.right() + 1 + gap, main.top())
                                                : QPoint(main.left() - gap - across, main.top());
        return FitIntoArea(QRect(at, narrower), area);
    }
    const int roomBelow = area.bottom() - (main.bottom() + gap);
    const int roomAbove = main.top() - gap - area.top();
    const int down = std::min(size.height(), std::max(roomBelow, roomAbove));
    if (down >= minimum.height() && size.width() <= area.width()) {
        const QSize lower(size.width(), down);
        const QPoint at = roomBelow >= roomAbove ? QPoint(main.left(), main.bottom() + 1 + gap)
                                                 : QPoint(main.left(), main.top() - gap - down);
        return FitIntoArea(QRect(at, lower), area);
    }
    return FitIntoArea(right, area);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "common/ScreenFit.h"

namespace {

QRect AvailableArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void KeepOnScreen(QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect fitted = FitIntoArea(frame, AvailableArea(window));
    // move() places a top-level window by its outer frame, so the fitted corner needs no
    // correction for decorations.
    if (fitted != frame) window->move(fitted.topLeft());
}

void KeepOnScreenUntilActivated(QWidget* window, const QEvent* event, bool& placed) {
    if (placed) return;
    if (event->type() != QEvent::Show && event->type() != QEvent::WindowActivate) return;
    KeepOnScreen(window);
    // Set after the fit above, so the activation itself still gets a last one; a Show leaves it
    // false.
    if (event->type() == QEvent::WindowActivate) placed = true;
}

QPoint CornerOnScreen(const QWidget* reference, QPoint corner, QSize clientSize) {
    // Title bar and borders together: a 408x334 frame round a 400x300 client area gives 8x34.
    const QSize decorations = reference->frameGeometry().size() - reference->size();
    const QRect frame(corner, clientSize + decorations);
    return FitIntoArea(frame, AvailableArea(reference)).topLeft();
}

void PlaceBeside(QWidget* window, const QWidget* main) {
    const QSize decorations = main->frameGeometry().size() - main->size();
    // A few pixels apart, so that the two frames read as two windows.
    constexpr int kGap = 8;
    // The larger in each direction: 200x150 and 240x100 give 240x150, and an invalid hint (-1x-1)
    // yields to the set minimum.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QRect frame = BesideInArea(main->frameGeometry(), window->size() + decorations,
                                     least + decorations, AvailableArea(main), kGap);
    // The frame is an outer size but resize() takes the client size, so the decorations come off
    // again.
    window->resize(frame.size() - decorations);
    window->move(frame.topLeft());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ScrollBar.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void ScrollBar::keyPressEvent(QKeyEvent* event) {
    // Page Up, Page Down, Up, Down and the wheel already go the scroll bar's way round.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left) {
            triggerAction(SliderSingleStepSub);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Right) {
            triggerAction(SliderSingleStepAdd);
            event->accept();
            return;
        }
    }
    QScrollBar::keyPressEvent(event);
}

void ScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) return;
    // Shown however the focus came, as a bar gives no other sign of it.
    QStyleOptionFocusRect cue;
    cue.initFrom(this);
    cue.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    cue.backgroundColor = palette().color(QPalette::Window);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, cue);
}

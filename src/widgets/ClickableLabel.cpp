// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ClickableLabel.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/Accessible.h"

// Turns mouse and space bar input into clicked() in two steps: a press sets a flag, and the
// release emits only if that flag still stands. SetChosen keeps a separate state, which is
// reported to accessibility but not painted here.
ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
    InstallAccessibleInterfaces();
}

void ClickableLabel::SetChosen(bool chosen) {
    if (chosen == m_chosen) return;
    m_chosen = chosen;
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true when the label stops being
    // chosen too.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the label cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click) emit clicked();
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Auto-repeats are swallowed but never arm a click.
        if (!event->isAutoRepeat()) m_spaceDown = true;
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickableLabel::keyReleaseEvent(QKeyEvent* event) {
    // Like a button: the click comes when the space bar is let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_spaceDown) {
        m_spaceDown = false;
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyReleaseEvent(event);
}

void ClickableLabel::focusOutEvent(QFocusEvent* event) {
    // Without this, a space bar release arriving after focus returns could still click.
    m_spaceDown = false;
    QLabel::focusOutEvent(event);
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // A black and a white ring inside the border: visible on any colour the label shows.
    QPainter painter(this);
    // A one-pixel outline reaches one past the rectangle's size: 20 wide is drawn as 19.
    const QRect inner = contentsRect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(inner);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(inner.adjusted(1, 1, -1, -1));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TextBox.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace {

struct Caret {
    int Position;
    int SelectionStart;
    int SelectionLength;
};

Caret CaretOf(const QLineEdit& box) {
    return {box.cursorPosition(), box.selectionStart(), box.selectionLength()};
}

void Restore(QLineEdit& box, const Caret& caret) {
    if (caret.SelectionLength <= 0) {
        box.deselect();
        box.setCursorPosition(caret.Position);
    } else if (caret.Position == caret.SelectionStart) {
        // Selected leftwards: the caret stands at the start.
        box.setSelection(caret.SelectionStart + caret.SelectionLength, -caret.SelectionLength);
    } else {
        box.setSelection(caret.SelectionStart, caret.SelectionLength);
    }
}

}  // namespace

void TextBox::focusInEvent(QFocusEvent* event) {
    const Caret before = CaretOf(*this);
    QLineEdit::focusInEvent(event);  // starts the caret; on Tab it also selects everything
    Restore(*this, before);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    emit gotFocus();
    m_keepOnPress = reason == Qt::MouseFocusReason && hasSelectedText();
}

void TextBox::focusOutEvent(QFocusEvent* event) {
    m_keepOnPress = false;
    m_pressKept = false;
    QLineEdit::focusOutEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    const bool keep = m_keepOnPress && event->button() == Qt::LeftButton;
    m_keepOnPress = false;
    if (keep) {
        m_pressKept = true;
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TextBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressKept && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressKept && event->button() == Qt::LeftButton) {
        m_pressKept = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TextBox.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Controls what a text box does to its caret and selection when it gets the focus. The caret state
// is taken before QLineEdit handles the focus and put back afterwards, and only then does gotFocus
// let a handler change it. If text is selected after a focus by mouse, m_keepOnPress makes the box
// swallow the press that follows, and m_pressKept its drag and release. Losing the focus clears
// both flags. With the input method off, committed text is replayed as key events to the box
// itself, so its event filters see every character passed on.
struct Caret {
    int Position;
    int SelectionStart;
    int SelectionLength;
};

Caret CaretOf(const QLineEdit& box) {
    return {box.cursorPosition(), box.selectionStart(), box.selectionLength()};
}

void Restore(QLineEdit& box, const Caret& caret) {
    // With no selection selectionStart() is -1, so only the caret position counts here.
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
    // Both flags are still false from the focus loss, so the next press is handled as usual.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    emit gotFocus();
    // Must come after the signal, which is where a handler makes its selection.
    m_keepOnPress = reason == Qt::MouseFocusReason && hasSelectedText();
}

void TextBox::focusOutEvent(QFocusEvent* event) {
    m_keepOnPress = false;
    m_pressKept = false;
    QLineEdit::focusOutEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    const bool keep = m_keepOnPress && event->button() == Qt::LeftButton;
    // Cleared by a press of any button, so only the first press after the focus can be kept; the
    // second click places the caret normally.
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
    // QLineEdit never saw the press, so it must not see the release either.
    if (m_pressKept && event->button() == Qt::LeftButton) {
        m_pressKept = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // QLineEdit says "enabled" whatever the attribute, and input methods open on that.
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled)) return false;
    return QLineEdit::inputMethodQuery(query);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    if (testAttribute(Qt::WA_InputMethodEnabled)) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    event->accept();
    for (const QChar c : event->commitString()) {
        // A key types single-byte characters only; anything wider came from an input method.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) continue;
        // Letter key codes are those of the capitals, so "a" is sent as Key_A while the event's
        // text stays "a".
        const auto key = Qt::Key(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(this, &release);
    }
}

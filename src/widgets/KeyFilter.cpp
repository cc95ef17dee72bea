// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/KeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

KeyFilter::KeyFilter(Accept accept, QObject* parent) : QObject(parent), m_accept(accept) {}

void KeyFilter::Guard(QWidget* box) {
    box->installEventFilter(this);
    // Typed keys must reach the filter as single characters, not composed text.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool KeyFilter::CharacterPasses(qint16 code, Accept accept) {
    if (code >= '0' && code <= '9') return true;
    if (code == 8) return true;  // backspace
    return accept == Accept::DigitsAndPoint && code == '.';
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        return false;  // let the box see the key press; it is judged there
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
        key->matches(QKeySequence::Paste)) {
        return true;
    }
    const bool control = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (key->key()) {
        case Qt::Key_Backspace:
            return control;  // Ctrl+Backspace types a control code
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return false;
        default:
            break;
    }
    // Ctrl with a character key makes a control code (Ctrl+A, Ctrl+Z ...), never a digit.
    if (control && key->key() >= Qt::Key_Space && key->key() <= Qt::Key_AsciiTilde) return true;
    const QString text = key->text();
    if (text.isEmpty()) return false;  // types nothing: arrows, Home, End ...
    if (text.size() != 1) return true;
    return !CharacterPasses(static_cast<qint16>(text.at(0).unicode()), m_accept);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

// A single-line text box with the gets-focus event of the two windows. Getting the focus means
// coming from another control, by keyboard, mouse or program; the focus coming back from the
// box's own context menu or with its window is no such event. Qt's own select-all on Tab is
// undone, so the text, caret and selection stay as they were unless the handler changes them,
// and a selection the handler makes also survives the mouse press that brought the focus.
// With its input method switched off (WA_InputMethodEnabled false) the box tells input methods
// so, shows no composition, and takes a commit that still arrives as typed keys, one a
// character, so the box's key rule judges each.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool m_keepOnPress = false;  // the focus came by mouse and the handler selected text
    bool m_pressKept = false;    // that press is down: its drag must not select either
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label with a click event: a left press and release over the label. Given a focus
// policy it also takes the keyboard: the space bar clicks it, as it does a button, and a
// focus mark shows where the keyboard is.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
    bool m_spaceDown = false;
};

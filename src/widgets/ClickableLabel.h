// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label with a click event: a left press and release over the label. Given a focus
// policy it also takes the keyboard: the space bar clicks it, as it does a button, and a
// focus mark shows where the keyboard is. Screen readers see a button with a press action,
// checked while it is the chosen one of its group.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    // Clicks the label as the mouse does.
    void click() { emit clicked(); }
    bool IsChosen() const { return m_chosen; }
    void SetChosen(bool chosen);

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
    bool m_chosen = false;
};

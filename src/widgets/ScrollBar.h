// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

// A horizontal scroll bar whose arrow keys go the way the bar runs: Left lowers and Right
// raises by the small step (Qt's scroll bar turns them round), Page Up lowers and Page Down
// raises by the large step. A focused bar shows the style's focus cue, which Qt's scroll bar
// never draws.
class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

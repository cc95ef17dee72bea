// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QPalette>
#include <optional>

// A choose-only drop-down list drawn as a field in its own colours: the closed box shows its
// text on a flat background (the palette's Base, text in Text) beside the arrow button, where
// the style would shade the whole box as a push button; the open list uses the same colours.
class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent = nullptr);

    // Base and Text of the closed box and of its open list.
    void SetColors(const QColor& background, const QColor& text);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QPalette> m_listPalette;
};

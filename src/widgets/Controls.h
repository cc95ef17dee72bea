// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "common/Color.h"
#include "common/Twips.h"

// Small helpers the two windows share to build their controls from the design tables.
namespace Controls {

// Left, top, width and height in twips, relative to the container.
inline void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Twips::ToPixels(left), Twips::ToPixels(top), Twips::ToPixels(width),
                   Twips::ToPixels(height));
}

template <typename T, typename... Args>
T* Make(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

inline QColor ToQColor(Rgb c) {
    return QColor(c.Red, c.Green, c.Blue);
}

// The palette with `role` in that colour, in every state.
inline QPalette WithColor(QPalette palette, QPalette::ColorRole role, Rgb color) {
    palette.setColor(role, ToQColor(color));
    return palette;
}

// The palette with its text in that colour while enabled; disabled text stays grey.
inline QPalette WithText(QPalette palette, Rgb color) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, ToQColor(color));
        palette.setColor(QPalette::Inactive, role, ToQColor(color));
    }
    return palette;
}

// Brings the controls of one container into their front-to-back order.
inline void StackFrontToBack(std::initializer_list<QWidget*> frontToBack) {
    for (auto it = std::rbegin(frontToBack); it != std::rend(frontToBack); ++it) (*it)->raise();
}

}  // namespace Controls

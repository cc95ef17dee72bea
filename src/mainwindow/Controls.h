#pragma once

#include <QColor>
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

// Brings the controls of one container into their front-to-back order.
inline void StackFrontToBack(std::initializer_list<QWidget*> frontToBack) {
    for (auto it = std::rbegin(frontToBack); it != std::rend(frontToBack); ++it) (*it)->raise();
}

}  // namespace Controls

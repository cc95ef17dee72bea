// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "common/Color.h"

// The operations of the chart surface. Coordinates are twips from its top-left corner,
// y downward, already narrowed to single precision.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void SetBackColor(Rgb color) = 0;
    virtual void Clear() = 0;  // to the background colour
    virtual void DrawLine(float x1, float y1, float x2, float y2, Rgb color) = 0;
    // filledBlack false: outline only.
    virtual void DrawCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) = 0;
    virtual void DrawText(float x, float y, int fontSize, Rgb color, const QString& text) = 0;
};

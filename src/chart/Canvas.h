// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "common/Color.h"

struct CanvasPoint {
    float X = 0, Y = 0;
    friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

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

    // Batches for charts of many points, which a surface may draw at the cost of their
    // pixels rather than one call each; the plain forms above draw the same.
    // Successive points joined, `width` twips wide.
    virtual void DrawPolyline(const std::vector<CanvasPoint>& points, Rgb color, float width) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            DrawLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, color);
        }
        (void)width;
    }
    // Black dots with a coloured outline.
    virtual void DrawDots(const std::vector<CanvasPoint>& centres, float radius, Rgb outline) {
        for (const CanvasPoint& c : centres) DrawCircle(c.X, c.Y, radius, outline, true);
    }
    virtual void DrawDashedLine(float x1, float y1, float x2, float y2, Rgb color) {
        DrawLine(x1, y1, x2, y2, color);
    }
};

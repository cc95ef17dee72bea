// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>

#include "chart/CanvasCall.h"

class QPainter;
class QString;

// Lines and shapes are cut to the picture plus this margin in logical pixels: far-off
// coordinates from absurd settings then cost nothing and cannot upset the rasterizer.
inline constexpr double kChartMarginPixels = 64;

// A drawing kept as its canvas calls, to be painted again at any scale: on the screen, into
// an image at a higher pixel ratio, or into an SVG file.
struct ChartPicture {
    QSize Size;  // logical pixels
    Rgb Back{255, 255, 210};
    std::vector<CanvasCall> Calls;
    std::vector<QFont> Fonts;  // one per call; what a text call is drawn with
    bool IsNull() const { return Size.isEmpty(); }
};

// The font of a chart's text of `fontSize` points: the Ming face, a point meaning 96 logical
// dpi as on the widgets, whatever the dpi of the image drawn into.
QFont ChartTextFont(int fontSize);

// Screen readers meet the widgets of the class named as charts, whose description says what
// they show. Called from the class's constructor; the factory is installed once.
void AccessibleAsChart(const char* className);

// One call in logical pixels; lines and shapes are cut to `box`, a text starting outside is
// left out.
void PaintCanvasCall(QPainter& painter, const CanvasCall& call, const QRectF& box,
                     const QFont& font);
// The background and every call.
void PaintPicture(QPainter& painter, const ChartPicture& picture);
// The picture as pixels at `ratio` device pixels per logical pixel.
QImage PictureImage(const ChartPicture& picture, qreal ratio);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "chart/Canvas.h"

// One operation on a chart surface as a value: what a drawing did, to keep or to compare.
struct CanvasCall {
    // The kind decides which of the fields below carry meaning; the Make functions leave unused
    // numbers at zero. Back is the default, so MakeBack sets only the colour.
    enum Kind { Back, Clear, Line, Circle, Text, Polyline, Dots, Dashed } What = Back;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // a circle's centre and radius in X1, Y1, X2
    // Polyline: its points, its width in X2; dots: their centres, the radius in X2.
    std::vector<CanvasPoint> Points;
    // The outline colour for circles and dots, whose filling is black and is told by Filled alone.
    Rgb Color;
    bool Filled = false;
    int FontSize = 0;
    QString Str;

    static CanvasCall MakeBack(Rgb color) {
        CanvasCall c;
        c.Color = color;
        return c;
    }
    // Carries no colour: the surface is cleared to the background set by the latest Back call
    // before it in the list.
    static CanvasCall MakeClear() {
        CanvasCall c;
        c.What = Clear;
        return c;
    }
    static CanvasCall MakeLine(float x1, float y1, float x2, float y2, Rgb color) {
        CanvasCall c;
        c.What = Line;
        c.X1 = x1, c.Y1 = y1, c.X2 = x2, c.Y2 = y2, c.Color = color;
        return c;
    }
    // The radius goes into X2 and Y2 stays 0, so X2 and Y2 must not be read as an end point here.
    static CanvasCall MakeCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) {
        CanvasCall c;
        c.What = Circle;
        c.X1 = cx, c.Y1 = cy, c.X2 = radius, c.Color = outline, c.Filled = filledBlack;
        return c;
    }
    // The points are copied, so the caller may change or reuse its vector afterwards.
    static CanvasCall MakePolyline(const std::vector<CanvasPoint>& points, Rgb color, float width) {
        CanvasCall c;
        c.What = Polyline;
        c.Points = points, c.Color = color, c.X2 = width;
        return c;
    }
    // Filled is set because dots are black inside, as in the circles that Canvas::DrawDots draws
    // by default.
    static CanvasCall MakeDots(const std::vector<CanvasPoint>& centres, float radius, Rgb outline) {
        CanvasCall c;
        c.What = Dots;
        c.Points = centres, c.X2 = radius, c.Color = outline, c.Filled = true;
        return c;
    }
    // Built as a line and then given its own kind, so Of(Line) does not return dashed lines.
    static CanvasCall MakeDashed(float x1, float y1, float x2, float y2, Rgb color) {
        CanvasCall c = MakeLine(x1, y1, x2, y2, color);
        c.What = Dashed;
        return c;
    }
    static CanvasCall MakeText(float x, float y, int fontSize, Rgb color, const QString& text) {
        CanvasCall c;
        c.What = Text;
        c.X1 = x, c.Y1 = y, c.FontSize = fontSize, c.Color = color, c.Str = text;
        return c;
    }
};

// A canvas that keeps every call in order, and draws nothing.
class RecordingCanvas : public Canvas {
public:
    void SetBackColor(Rgb color) override { Calls.push_back(CanvasCall::MakeBack(color)); }
    void Clear() override { Calls.push_back(CanvasCall::MakeClear()); }
    void DrawLine(float x1, float y1, float x2, float y2, Rgb color) override {
        Calls.push_back(CanvasCall::MakeLine(x1, y1, x2, y2, color));
    }
    void DrawCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) override {
        Calls.push_back(CanvasCall::MakeCircle(cx, cy, radius, outline, filledBlack));
    }
    void DrawText(float x, float y, int fontSize, Rgb color, const QString& text) override {
        Calls.push_back(CanvasCall::MakeText(x, y, fontSize, color, text));
    }
    // Without this override the base class would break the batch into DrawLine calls and drop the
    // width. Here three points make one Polyline call, not two Line calls.
    void DrawPolyline(const std::vector<CanvasPoint>& points, Rgb color, float width) override {
        Calls.push_back(CanvasCall::MakePolyline(points, color, width));
    }
    // Kept as one call however many dots there are, even for an empty batch; Circles takes it
    // apart again.
    void DrawDots(const std::vector<CanvasPoint>& centres, float radius, Rgb outline) override {
        Calls.push_back(CanvasCall::MakeDots(centres, radius, outline));
    }
    // The base version would record a plain Line, and the dashes could no longer be told from
    // solid lines.
    void DrawDashedLine(float x1, float y1, float x2, float y2, Rgb color) override {
        Calls.push_back(CanvasCall::MakeDashed(x1, y1, x2, y2, color));
    }

    // Returns copies in drawing order, matching the exact kind: dots drawn as a batch are missing
    // from Of(Circle), and Circles(true) is the one to ask for those.
    std::vector<CanvasCall> Of(CanvasCall::Kind kind) const {
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : Calls) {
            if (c.What == kind) out.push_back(c);
        }
        return out;
    }
    // Dots are the filled circles, rings the hollow ones; a batch of dots counts as its
    // circles.
    std::vector<CanvasCall> Circles(bool filled) const {
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : Calls) {
            if (c.What == CanvasCall::Circle && c.Filled == filled) out.push_back(c);
            // The batch is expanded at its own place in the order. One filled circle followed by a
            // batch of three dots gives four entries for `true` and none for `false`.
            if (c.What == CanvasCall::Dots && filled) {
                for (const CanvasPoint& p : c.Points) {
                    out.push_back(CanvasCall::MakeCircle(p.X, p.Y, c.X2, c.Color, true));
                }
            }
        }
        return out;
    }

    // Grows with each operation. Clear() appends a call and does not empty the list, so a caller
    // who wants a fresh record empties this vector itself.
    std::vector<CanvasCall> Calls;
};

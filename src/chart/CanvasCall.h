// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "chart/Canvas.h"

// One operation on a chart surface as a value: what a drawing did, to keep or to compare.
struct CanvasCall {
    enum Kind { Back, Clear, Line, Circle, Text } What = Back;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // a circle's centre and radius in X1, Y1, X2
    Rgb Color;
    bool Filled = false;
    int FontSize = 0;
    QString Str;

    static CanvasCall MakeBack(Rgb color) {
        CanvasCall c;
        c.Color = color;
        return c;
    }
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
    static CanvasCall MakeCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) {
        CanvasCall c;
        c.What = Circle;
        c.X1 = cx, c.Y1 = cy, c.X2 = radius, c.Color = outline, c.Filled = filledBlack;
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

    std::vector<CanvasCall> Of(CanvasCall::Kind kind) const {
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : Calls) {
            if (c.What == kind) out.push_back(c);
        }
        return out;
    }
    // Dots are the filled circles, rings the hollow ones.
    std::vector<CanvasCall> Circles(bool filled) const {
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : Of(CanvasCall::Circle)) {
            if (c.Filled == filled) out.push_back(c);
        }
        return out;
    }

    std::vector<CanvasCall> Calls;
};

#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "chart/Canvas.h"

// The chart area PicAns: draws into a kept image at the screen's pixel ratio, so a chart
// stays sharp on HiDPI screens and survives being covered until the next drawing or clear.
class ChartSurface : public QWidget, public Canvas {
    Q_OBJECT
public:
    ChartSurface(int widthTwips, int heightTwips, QWidget* parent = nullptr);

    void SetBackColor(Rgb color) override;
    void Clear() override;
    void DrawLine(float x1, float y1, float x2, float y2, Rgb color) override;
    void DrawCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) override;
    void DrawText(float x, float y, int fontSize, Rgb color, const QString& text) override;

    const QImage& Image() const { return m_image; }
    Rgb BackColor() const { return m_back; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One drawing call since the last clear, kept to draw the chart again at another
    // pixel ratio.
    struct Op {
        enum Kind { Line, Circle, Text } What = Line;
        float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // a circle's centre and radius in X1, Y1, X2
        Rgb Color;
        bool FilledBlack = false;
        int FontSize = 0;
        QString Str;
    };

    void EnsureImage();
    void Record(const Op& op);
    void Paint(const Op& op);
    QRectF DrawBox() const;

    Rgb m_back{255, 255, 210};
    Rgb m_clearedTo{255, 255, 210};
    QImage m_image;
    std::vector<Op> m_ops;
    bool m_replayable = true;
};

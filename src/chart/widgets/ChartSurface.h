// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include "chart/CanvasCall.h"
#include "chart/widgets/ChartPicture.h"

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

    // Parts of the surface that other controls cover, in logical pixels: a text that would
    // run under one of them is drawn smaller so that it ends where the cover begins.
    void KeepTextClearOf(const QList<QRect>& covered) { m_covered = covered; }
    // The font a text at that position is drawn with.
    QFont TextFont(float x, float y, int fontSize, const QString& text) const;

    const QImage& Image() const { return m_image; }
    // What has been drawn since the last clear, to paint again; null before the first
    // drawing and when too much was drawn to keep.
    ChartPicture Picture() const;
    Rgb BackColor() const { return m_back; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EnsureImage();
    void Record(const CanvasCall& call);
    void Paint(const CanvasCall& call);
    QRectF DrawBox() const;

    Rgb m_back{255, 255, 210};
    Rgb m_clearedTo{255, 255, 210};
    QImage m_image;
    std::vector<CanvasCall> m_ops;  // since the last clear, to draw again at another ratio
    bool m_replayable = true;
    QList<QRect> m_covered;
};

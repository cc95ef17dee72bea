// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/widgets/ChartSurface.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "common/Twips.h"
#include "widgets/Controls.h"
#include "widgets/FittedFont.h"

namespace {

// More than a chart draws between two clears; past it a change of screen scales the image.
constexpr std::size_t kMaxReplayOps = 4096;

using Controls::ToQColor;

QPointF ToPixels(float x, float y) {
    return {Twips::ToPixelsF(static_cast<double>(x)), Twips::ToPixelsF(static_cast<double>(y))};
}

}  // namespace

ChartSurface::ChartSurface(int widthTwips, int heightTwips, QWidget* parent) : QWidget(parent) {
    // Screen readers meet the surface as a chart; its description tells what is drawn.
    AccessibleAsChart("ChartSurface");
    setFixedSize(Twips::ToPixels(widthTwips), Twips::ToPixels(heightTwips));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF ChartSurface::DrawBox() const {
    return QRectF(QPointF(0, 0), QSizeF(size()))
        .adjusted(-kChartMarginPixels, -kChartMarginPixels, kChartMarginPixels, kChartMarginPixels);
}

void ChartSurface::EnsureImage() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_image.isNull() && m_image.size() == pixels) return;
    const QImage old = m_image;
    if (old.isNull()) m_clearedTo = m_back;
    m_image = QImage(pixels, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(ToQColor(m_clearedTo));
    if (old.isNull()) return;
    // Another screen: draw the chart again at its pixel ratio, so it stays sharp.
    if (m_replayable) {
        for (const CanvasCall& op : m_ops) Paint(op);
    } else {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), old);
    }
}

void ChartSurface::Record(const CanvasCall& op) {
    EnsureImage();
    if (m_replayable) {
        if (m_ops.size() < kMaxReplayOps) {
            m_ops.push_back(op);
        } else {
            m_ops.clear();
            m_replayable = false;
        }
    }
    Paint(op);
    update();
}

void ChartSurface::Paint(const CanvasCall& op) {
    QPainter painter(&m_image);
    const QFont font =
        op.What == CanvasCall::Text ? TextFont(op.X1, op.Y1, op.FontSize, op.Str) : QFont();
    PaintCanvasCall(painter, op, DrawBox(), font);
}

ChartPicture ChartSurface::Picture() const {
    ChartPicture picture;
    if (m_image.isNull() || !m_replayable) return picture;
    picture.Size = size();
    picture.Back = m_clearedTo;
    picture.Calls = m_ops;
    for (const CanvasCall& op : m_ops) {
        picture.Fonts.push_back(
            op.What == CanvasCall::Text ? TextFont(op.X1, op.Y1, op.FontSize, op.Str) : QFont());
    }
    return picture;
}

QFont ChartSurface::TextFont(float x, float y, int fontSize, const QString& text) const {
    QFont font = ChartTextFont(fontSize);
    const QPointF at = ToPixels(x, y);
    const QFontMetricsF metrics(font);
    const QRectF line(at, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
    for (const QRect& cover : m_covered) {
        // One pixel to spare: drawn at another pixel ratio a text can come out a little wider.
        if (at.x() < cover.left() && line.intersects(QRectF(cover))) {
            font = FitToWidth(font, text, cover.left() - at.x() - 1);
        }
    }
    return font;
}

void ChartSurface::SetBackColor(Rgb color) {
    m_back = color;
}

void ChartSurface::Clear() {
    setAccessibleDescription(QString());  // nothing is drawn until the next drawing says what
    m_clearedTo = m_back;
    m_ops.clear();
    m_replayable = true;
    EnsureImage();
    m_image.fill(ToQColor(m_clearedTo));
    update();
}

void ChartSurface::DrawLine(float x1, float y1, float x2, float y2, Rgb color) {
    Record(CanvasCall::MakeLine(x1, y1, x2, y2, color));
}

void ChartSurface::DrawCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) {
    Record(CanvasCall::MakeCircle(cx, cy, radius, outline, filledBlack));
}

void ChartSurface::DrawText(float x, float y, int fontSize, Rgb color, const QString& text) {
    Record(CanvasCall::MakeText(x, y, fontSize, color, text));
}

void ChartSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Nothing drawn yet (at start-up the surface lies behind the result box): the image is
    // made by the first drawing, not by the first frame.
    if (m_image.isNull()) {
        painter.fillRect(event->rect(), ToQColor(m_back));
        return;
    }
    EnsureImage();
    painter.drawImage(QPoint(0, 0), m_image);
}

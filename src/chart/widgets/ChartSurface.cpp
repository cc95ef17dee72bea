// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/widgets/ChartSurface.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "common/Twips.h"
#include "widgets/Controls.h"
#include "widgets/FittedFont.h"
#include "widgets/Fonts.h"

namespace {

// More than a chart draws between two clears; past it a change of screen scales the image.
constexpr std::size_t kMaxReplayOps = 4096;
// Lines and shapes are cut to the image plus this margin in logical pixels: far-off
// coordinates from absurd settings then cost nothing and cannot upset the rasterizer.
constexpr double kMarginPixels = 64;

using Controls::ToQColor;

// Screen readers meet the surface as a chart; its description tells what is drawn.
QAccessibleInterface* ChartAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("ChartSurface") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    }
    return nullptr;
}

QPointF ToPixels(float x, float y) {
    return {Twips::ToPixelsF(static_cast<double>(x)), Twips::ToPixelsF(static_cast<double>(y))};
}

// Where the segment from `from` towards `to` enters the side with parameter t: the point is
// set on that side itself, because from + t * (to - from) cancels badly for far-off ends.
QPointF Entry(const QPointF& from, const QPointF& to, int side, double edge) {
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (side < 2) return {edge, from.y() + (edge - from.x()) * (dy / dx)};
    return {from.x() + (edge - from.y()) * (dx / dy), edge};
}

// Liang-Barsky: the part of the segment inside `box`, false when none is.
bool ClipLine(QPointF& a, QPointF& b, const QRectF& box) {
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
        !std::isfinite(b.y())) {
        return false;
    }
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                        box.bottom() - a.y()};
    const double edges[] = {box.left(), box.right(), box.top(), box.bottom()};
    double t0 = 0, t1 = 1;
    int side0 = -1, side1 = -1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0 && t > t0) {
            t0 = t, side0 = i;
        } else if (p[i] > 0 && t < t1) {
            t1 = t, side1 = i;
        }
        if (t0 > t1) return false;
    }
    const QPointF from = a;
    const QPointF to = b;
    if (side0 >= 0) a = Entry(from, to, side0, edges[side0]);
    if (side1 >= 0) b = Entry(to, from, side1, edges[side1]);
    const auto inside = [&box](QPointF pt) {
        return QPointF(std::clamp(pt.x(), box.left(), box.right()),
                       std::clamp(pt.y(), box.top(), box.bottom()));
    };
    a = inside(a);
    b = inside(b);
    return true;
}

}  // namespace

ChartSurface::ChartSurface(int widthTwips, int heightTwips, QWidget* parent) : QWidget(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(ChartAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setFixedSize(Twips::ToPixels(widthTwips), Twips::ToPixels(heightTwips));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF ChartSurface::DrawBox() const {
    return QRectF(QPointF(0, 0), QSizeF(size()))
        .adjusted(-kMarginPixels, -kMarginPixels, kMarginPixels, kMarginPixels);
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
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = DrawBox();
    switch (op.What) {
        case CanvasCall::Back:
        case CanvasCall::Clear:
            return;  // never kept: a clear starts the list afresh
        case CanvasCall::Line: {
            QPointF a = ToPixels(op.X1, op.Y1);
            QPointF b = ToPixels(op.X2, op.Y2);
            if (!ClipLine(a, b, box)) return;
            painter.setPen(QPen(ToQColor(op.Color), 1.0));
            painter.drawLine(a, b);
            return;
        }
        case CanvasCall::Circle: {
            const QPointF c = ToPixels(op.X1, op.Y1);
            const qreal r = Twips::ToPixelsF(static_cast<double>(op.X2));
            const QRectF bounds(c.x() - r, c.y() - r, 2 * r, 2 * r);
            if (!std::isfinite(r) || !box.intersects(bounds)) return;
            painter.setPen(QPen(ToQColor(op.Color), 1.0));
            painter.setBrush(op.Filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawEllipse(c, r, r);
            return;
        }
        case CanvasCall::Text: {
            const QPointF at = ToPixels(op.X1, op.Y1);
            if (!box.contains(at)) return;  // text runs right and down from its position
            painter.setFont(TextFont(op.X1, op.Y1, op.FontSize, op.Str));
            painter.setPen(ToQColor(op.Color));
            painter.drawText(QRectF(at, QSizeF(width() * 4, height() * 4)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, op.Str);
            return;
        }
    }
}

QFont ChartSurface::TextFont(float x, float y, int fontSize, const QString& text) const {
    // Point sizes mean 96 logical dpi, as on the widgets, whatever the image's own dpi.
    QFont font = MingFont(fontSize);
    font.setPixelSize(std::max(1, qRound(fontSize * 96.0 / 72.0)));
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

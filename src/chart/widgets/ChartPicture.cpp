// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/widgets/ChartPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QSet>
#include <QTransform>

#include "common/Twips.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"

namespace {

using Controls::ToQColor;

QSet<QString>& ChartClasses() {
    static QSet<QString> classes;
    return classes;
}

QAccessibleInterface* ChartAccessible(const QString& className, QObject* object) {
    if (ChartClasses().contains(className) && object && object->isWidgetType()) {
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
    // Sides 0 and 1 are left and right, where x is fixed, 2 and 3 top and bottom, where y is. From
    // (0, 0) to (100, 50) with a right edge at 40 the point is (40, 20). The divisor is not zero,
    // since ClipLine picks a side only when the segment moves across it.
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (side < 2) return {edge, from.y() + (edge - from.x()) * (dy / dx)};
    return {from.x() + (edge - from.y()) * (dx / dy), edge};
}

// Liang-Barsky: the part of the segment inside `box`, false when none is.
bool ClipLine(QPointF& a, QPointF& b, const QRectF& box) {
    // NaN would fail the comparisons below without being rejected, so such ends are refused first.
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
        !std::isfinite(b.y())) {
        return false;
    }
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // A point at parameter t lies within side i when p[i] * t <= q[i]. Negative p means the
    // segment enters through that side, positive that it leaves.
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                        box.bottom() - a.y()};
    const double edges[] = {box.left(), box.right(), box.top(), box.bottom()};
    // The visible part is t0 to t1, and a side of -1 means that this end stays as it is. For x
    // from -50 to 150 in a box from 0 to 100, left gives t0 = 50/200 = 0.25 and right t1 = 150/200
    // = 0.75.
    double t0 = 0, t1 = 1;
    int side0 = -1, side1 = -1;
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is wholly outside it or not limited by it, and
        // dividing by p must be avoided.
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
    // Both cuts need the original ends, and a is overwritten before b is computed.
    const QPointF from = a;
    const QPointF to = b;
    if (side0 >= 0) a = Entry(from, to, side0, edges[side0]);
    if (side1 >= 0) b = Entry(to, from, side1, edges[side1]);
    const auto inside = [&box](QPointF pt) {
        return QPointF(std::clamp(pt.x(), box.left(), box.right()),
                       std::clamp(pt.y(), box.top(), box.bottom()));
    };
    // Rounding in Entry can leave the other coordinate slightly outside the box, so both are
    // brought back in.
    a = inside(a);
    b = inside(b);
    return true;
}

bool Inside(const std::vector<CanvasPoint>& points, const QRectF& box) {
    return std::all_of(points.begin(), points.end(),
                       [&box](const CanvasPoint& p) { return box.contains(ToPixels(p.X, p.Y)); });
}

// A wide line through more points than it has pixel columns: stroking every short segment
// with its joins costs far more than the pixels. Each column of the line is the band from its
// highest to its lowest point, widened by half the pen on either side. The band's outline is
// two chains from its left end to its right end, each straight between its vertices: the top
// through the columns' highest points, the bottom through their lowest.
struct Band {
    std::vector<QPointF> Top, Bottom;
};

Band DenseBand(const std::vector<CanvasPoint>& points, qreal width) {
    qreal left = std::numeric_limits<qreal>::max(), right = -left;
    std::vector<QPointF> at;
    at.reserve(points.size());
    for (const CanvasPoint& p : points) {
        at.push_back(ToPixels(p.X, p.Y));
        left = std::min(left, at.back().x());
        right = std::max(right, at.back().x());
    }
    const auto first = qint64(std::floor(left));
    const auto columns = std::size_t(qint64(std::floor(right)) - first + 1);
    std::vector<qreal> top(columns, std::numeric_limits<qreal>::max());
    std::vector<qreal> bottom(columns, -std::numeric_limits<qreal>::max());
    const auto mark = [&](qreal x, qreal y) {
        const auto c =
            std::size_t(std::clamp<qint64>(qint64(std::floor(x)) - first, 0, qint64(columns) - 1));
        top[c] = std::min(top[c], y);
        bottom[c] = std::max(bottom[c], y);
    };
    for (std::size_t i = 0; i < at.size(); ++i) {
        mark(at[i].x(), at[i].y());
        if (i == 0) continue;
        // Columns a segment crosses without a point of its own.
        const QPointF a = at[i - 1], b = at[i];
        const qreal dx = b.x() - a.x();
        for (qreal x = std::floor(std::min(a.x(), b.x())) + 1; x < std::max(a.x(), b.x()); x += 1) {
            mark(x, a.y() + (x - a.x()) * ((b.y() - a.y()) / dx));
        }
    }
    const qreal half = width / 2;
    Band band;
    if (columns == 1) {
        // All in one column: a box as wide as the points and the pen.
        band.Top = {{left - half, top[0] - half}, {right + half, top[0] - half}};
        band.Bottom = {{left - half, bottom[0] + half}, {right + half, bottom[0] + half}};
        return band;
    }
    band.Top.reserve(columns + 1);
    band.Bottom.reserve(columns + 1);
    const auto centre = [first](std::size_t c) { return qreal(first) + qreal(c) + 0.5; };
    // The top starts at the left end and the bottom ends at the right end, half a pen beyond
    // the outer points; the ends close the band from the last column's top to its bottom.
    band.Top.emplace_back(left - half, top[0] - half);
    band.Bottom.emplace_back(left - half, top[0] - half);
    for (std::size_t c = 0; c < columns; ++c) {
        if (top[c] > bottom[c]) continue;
        if (c > 0) band.Top.emplace_back(centre(c), top[c] - half);
        if (c < columns - 1) band.Bottom.emplace_back(centre(c), bottom[c] + half);
    }
    band.Top.emplace_back(right + half, bottom[columns - 1] + half);
    band.Bottom.emplace_back(right + half, bottom[columns - 1] + half);
    return band;
}

QPolygonF BandPolygon(const Band& band) {
    QPolygonF polygon;
    polygon.reserve(qsizetype(band.Top.size() + band.Bottom.size()));
    for (const QPointF& p : band.Top) polygon << p;
    for (auto p = band.Bottom.rbegin(); p != band.Bottom.rend(); ++p) polygon << *p;
    return polygon;
}

// A premultiplied colour times alpha / 255, rounded as the rasterizer's blending does.
QRgb TimesAlpha(QRgb c, int alpha) {
    const auto part = [alpha](QRgb v) {
        const auto t = std::uint32_t(v & 0xff) * std::uint32_t(alpha);
        return (t + ((t >> 8) & 0xff) + 0x80) >> 8;
    };
    return (part(c >> 24) << 24) | (part(c >> 16) << 16) | (part(c >> 8) << 8) | part(c);
}

// The integral over [0, w] of clamp(e(x), 0, 1) for e straight from ea to eb: the share of a
// pixel row of height 1 that lies above the edge e, as a fraction of w.
qreal RowShare(qreal ea, qreal eb, qreal w) {
    if (ea <= 0 && eb <= 0) return 0;
    if (ea >= 1 && eb >= 1) return w;
    const auto g = [](qreal t) { return t <= 0 ? 0 : t >= 1 ? t - 0.5 : t * t / 2; };
    if (std::fabs(eb - ea) < 1e-9) return w * std::clamp((ea + eb) / 2, qreal(0), qreal(1));
    return w * (g(eb) - g(ea)) / (eb - ea);
}

// The chain's height at x, x within its span.
class ChainWalk {
public:
    explicit ChainWalk(const std::vector<QPointF>& chain) : m_chain(chain) {}
    qreal At(qreal x) {
        while (m_next + 1 < m_chain.size() && m_chain[m_next].x() < x) ++m_next;
        const QPointF& b = m_chain[m_next];
        if (m_next == 0 || b.x() <= x) return b.y();
        const QPointF& a = m_chain[m_next - 1];
        return a.y() + (x - a.x()) * ((b.y() - a.y()) / (b.x() - a.x()));
    }
    qreal NextX(qreal after) const {
        std::size_t k = m_next;
        while (k < m_chain.size() && m_chain[k].x() <= after) ++k;
        return k < m_chain.size() ? m_chain[k].x() : std::numeric_limits<qreal>::max();
    }

private:
    const std::vector<QPointF>& m_chain;
    std::size_t m_next = 0;
};

// The band as the rasterizer would cover it, each pixel by the area inside it, worked out
// column by column: far cheaper than an antialiased polygon of thousands of vertices, and the
// same pixels but for a step of the coverage here and there. `band` is in device pixels.
QImage BandCoverage(const Band& band, const QColor& color, QPoint& origin) {
    qreal high = std::numeric_limits<qreal>::max(), low = -high;
    for (const auto* chain : {&band.Top, &band.Bottom}) {
        for (const QPointF& p : *chain) {
            high = std::min(high, p.y());
            low = std::max(low, p.y());
        }
    }
    const qreal from = band.Top.front().x(), to = band.Top.back().x();
    origin = QPoint(int(std::floor(from)), int(std::floor(high)));
    const int across = int(std::floor(to)) - origin.x() + 1;
    const int down = int(std::floor(low)) - origin.y() + 1;
    std::vector<float> cover(std::size_t(across) * std::size_t(down), 0.0f);
    ChainWalk topWalk(band.Top), bottomWalk(band.Bottom);
    // One straight piece of both chains within one pixel column: a from x0 to x1 of width w.
    const auto piece = [&](int column, qreal w, qreal ta, qreal tb, qreal ba, qreal bb) {
        const qreal lo = std::min(ta, tb), hi = std::max(ba, bb);
        const qreal fullFrom = std::max(ta, tb), fullTo = std::min(ba, bb);
        const int j0 = std::max(int(std::floor(lo)), origin.y());
        const int j1 = std::min(int(std::floor(hi)), origin.y() + down - 1);
        float* at = cover.data() + std::size_t(column - origin.x());
        for (int j = j0; j <= j1; ++j) {
            qreal share;
            if (j >= fullFrom && j + 1 <= fullTo) {
                share = w;
            } else {
                share = RowShare(ba - j, bb - j, w) - RowShare(ta - j, tb - j, w);
            }
            at[std::size_t(j - origin.y()) * std::size_t(across)] += float(share);
        }
    };
    qreal x0 = from;
    qreal t0 = topWalk.At(x0), b0 = bottomWalk.At(x0);
    while (x0 < to) {
        const int column = int(std::floor(x0));
        qreal x1 = std::min({qreal(column + 1), to, topWalk.NextX(x0), bottomWalk.NextX(x0)});
        if (!(x1 > x0)) x1 = std::nextafter(x0, to);
        const qreal t1 = topWalk.At(x1), b1 = bottomWalk.At(x1);
        // Where the chains cross, the band's edges change places: split there.
        const qreal d0 = b0 - t0, d1 = b1 - t1;
        if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) {
            const qreal s = d0 / (d0 - d1);
            const qreal xm = x0 + s * (x1 - x0), ym = t0 + s * (t1 - t0);
            piece(column, xm - x0, std::min(t0, b0), ym, std::max(t0, b0), ym);
            piece(column, x1 - xm, ym, std::min(t1, b1), ym, std::max(t1, b1));
        } else {
            piece(column, x1 - x0, std::min(t0, b0), std::min(t1, b1), std::max(t0, b0),
                  std::max(t1, b1));
        }
        x0 = x1, t0 = t1, b0 = b1;
    }
    QImage image(across, down, QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(color.rgba());
    const float* c = cover.data();
    for (int y = 0; y < down; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < across; ++x, ++c) {
            // As the rasterizer rounds: 256ths of a pixel's area, the whole pixel as 255.
            const int alpha = std::clamp(int(*c * 256.0f), 0, 255);
            line[x] = alpha == 255 ? premultiplied : TimesAlpha(premultiplied, alpha);
        }
    }
    return image;
}

void PaintDenseLine(QPainter& painter, const std::vector<CanvasPoint>& points, qreal width,
                    const QColor& color) {
    if (points.size() < 2) return;  // as a polyline of one point: nothing
    Band band = DenseBand(points, width);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const int type = painter.device() ? painter.device()->devType() : 0;
    const QTransform toDevice = painter.deviceTransform();
    // Files keep the vectors, and a turned or mirrored painter is left to the rasterizer.
    if ((type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) ||
        toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) {
        painter.drawPolygon(BandPolygon(band));
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.save();
    painter.resetTransform();
    if (painter.deviceTransform() != QTransform::fromScale(ratio, ratio)) {
        painter.restore();
        painter.drawPolygon(BandPolygon(band));
        return;
    }
    // Device pixels, on the rasterizer's grid of 64ths.
    for (auto* chain : {&band.Top, &band.Bottom}) {
        for (QPointF& p : *chain) {
            p = toDevice.map(p);
            p = {std::round(p.x() * 64) / 64, std::round(p.y() * 64) / 64};
        }
    }
    QPoint origin;
    QImage image = BandCoverage(band, color, origin);
    image.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(origin) / ratio, image);
    painter.restore();
}

// The outline lies around the black dot, not over it: a pen on a one-pixel dot would cover
// it and leave only the light outline.
void PaintDot(QPainter& painter, const QPointF& c, qreal radius, const QColor& outline) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    painter.drawEllipse(c, radius + 1.0, radius + 1.0);
    painter.setBrush(Qt::black);
    painter.drawEllipse(c, radius, radius);
}

// One dot drawn once at the device's pixel ratio, then copied to every place: a copy costs
// a fraction of an antialiased ellipse.
QImage DotStamp(qreal radius, const QColor& outline, qreal ratio) {
    const int side = int(std::ceil((2 * radius + 4) * ratio));
    QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    QPainter p(&stamp);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);
    const qreal c = side / ratio / 2;
    PaintDot(p, QPointF(c, c), radius, outline);
    return stamp;
}

void PaintDots(QPainter& painter, const CanvasCall& call, const QRectF& box) {
    const qreal r = Twips::ToPixelsF(static_cast<double>(call.X2));
    if (!std::isfinite(r) || r <= 0 || r > box.width() + box.height()) return;
    const QColor outline = ToQColor(call.Color);
    const int type = painter.device() ? painter.device()->devType() : 0;
    // Files (SVG, PDF, print) keep vectors; pixels take the stamp.
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) {
        for (const CanvasPoint& p : call.Points) {
            const QPointF c = ToPixels(p.X, p.Y);
            if (box.contains(c)) PaintDot(painter, c, r, outline);
        }
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    QImage stamp = DotStamp(r, outline, ratio);
    stamp.setDevicePixelRatio(ratio);
    const qreal half = stamp.width() / ratio / 2;
    for (const CanvasPoint& p : call.Points) {
        const QPointF c = ToPixels(p.X, p.Y);
        if (!box.contains(c)) continue;
        // On whole device pixels, so every copy looks the same.
        const QPointF at(std::round((c.x() - half) * ratio) / ratio,
                         std::round((c.y() - half) * ratio) / ratio);
        painter.drawImage(at, stamp);
    }
}

}  // namespace

QFont ChartTextFont(int fontSize) {
    QFont font = MingFont(fontSize);
    font.setPixelSize(std::max(1, qRound(fontSize * 96.0 / 72.0)));
    return font;
}

void AccessibleAsChart(const char* className) {
    static const bool installed = [] {
        QAccessible::installFactory(ChartAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    ChartClasses().insert(QString::fromLatin1(className));
}

void PaintCanvasCall(QPainter& painter, const CanvasCall& call, const QRectF& box,
                     const QFont& font) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (call.What) {
        case CanvasCall::Back:
        case CanvasCall::Clear:
            return;  // never kept: a clear starts the list afresh
        case CanvasCall::Line: {
            QPointF a = ToPixels(call.X1, call.Y1);
            QPointF b = ToPixels(call.X2, call.Y2);
            if (!ClipLine(a, b, box)) return;
            painter.setPen(QPen(ToQColor(call.Color), 1.0));
            painter.drawLine(a, b);
            return;
        }
        case CanvasCall::Polyline: {
            const qreal width = Twips::ToPixelsF(static_cast<double>(call.X2));
            QPen pen(ToQColor(call.Color),
                     std::isfinite(width) ? std::clamp(width, 0.5, 8.0) : 1.0);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            if (Inside(call.Points, box)) {
                const qreal across = std::fabs(
                    Twips::ToPixelsF(double(call.Points.back().X) - double(call.Points.front().X)));
                if (pen.widthF() > 1.5 && double(call.Points.size()) > across) {
                    PaintDenseLine(painter, call.Points, pen.widthF(), pen.color());
                    return;
                }
                QPolygonF polygon;
                polygon.reserve(qsizetype(call.Points.size()));
                for (const CanvasPoint& p : call.Points) polygon << ToPixels(p.X, p.Y);
                painter.drawPolyline(polygon);
                return;
            }
            for (std::size_t i = 1; i < call.Points.size(); ++i) {
                QPointF a = ToPixels(call.Points[i - 1].X, call.Points[i - 1].Y);
                QPointF b = ToPixels(call.Points[i].X, call.Points[i].Y);
                if (ClipLine(a, b, box)) painter.drawLine(a, b);
            }
            return;
        }
        case CanvasCall::Dots:
            PaintDots(painter, call, box);
            return;
        case CanvasCall::Dashed: {
            QPointF a = ToPixels(call.X1, call.Y1);
            QPointF b = ToPixels(call.X2, call.Y2);
            if (!ClipLine(a, b, box)) return;
            QPen pen(ToQColor(call.Color), 1.5);
            pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(a, b);
            return;
        }
        case CanvasCall::Circle: {
            const QPointF c = ToPixels(call.X1, call.Y1);
            const qreal r = Twips::ToPixelsF(static_cast<double>(call.X2));
            const QRectF bounds(c.x() - r, c.y() - r, 2 * r, 2 * r);
            if (!std::isfinite(r) || !box.intersects(bounds)) return;
            painter.setPen(QPen(ToQColor(call.Color), 1.0));
            painter.setBrush(call.Filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawEllipse(c, r, r);
            return;
        }
        case CanvasCall::Text: {
            const QPointF at = ToPixels(call.X1, call.Y1);
            if (!box.contains(at)) return;  // text runs right and down from its position
            painter.setFont(font);
            painter.setPen(ToQColor(call.Color));
            painter.drawText(QRectF(at, QSizeF(box.width() * 4, box.height() * 4)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, call.Str);
            return;
        }
    }
}

void PaintPicture(QPainter& painter, const ChartPicture& picture) {
    const QRectF area(QPointF(0, 0), QSizeF(picture.Size));
    painter.fillRect(area, ToQColor(picture.Back));
    // The box reaches past the picture by the margin on each side, so the cut ends of clipped
    // lines fall outside the visible area.
    const QRectF box = area.adjusted(-kChartMarginPixels, -kChartMarginPixels, kChartMarginPixels,
                                     kChartMarginPixels);
    // List order is painting order: a later call covers an earlier one.
    for (std::size_t i = 0; i < picture.Calls.size(); ++i) {
        // Pen, brush and font set for one call are undone before the next.
        painter.save();
        // Fonts pair with calls by index, and a call beyond the end of the font list gets the
        // default font.
        PaintCanvasCall(painter, picture.Calls[i], box,
                        i < picture.Fonts.size() ? picture.Fonts[i] : QFont());
        painter.restore();
    }
}

QImage PictureImage(const ChartPicture& picture, qreal ratio) {
    // A 300 x 200 picture at ratio 2 becomes 600 x 400 pixels. The new image holds undefined
    // pixels until PaintPicture fills the background.
    QImage image((QSizeF(picture.Size) * ratio).toSize(), QImage::Format_RGB32);
    // Set before the painter is opened, so that painting goes on in the picture's own coordinates
    // and is scaled up to the larger image.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    PaintPicture(painter, picture);
    return image;
}

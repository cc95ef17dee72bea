// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include "chart/CanvasCall.h"
#include "chart/widgets/ChartPicture.h"

namespace {

constexpr QColor kBack(255, 255, 210);
constexpr Rgb kTrend{150, 0, 150};
constexpr QSize kSize(640, 240);
constexpr float kWidthTwips = 45;  // the trend's three pixels

using Shape = std::function<double(double)>;  // pixel x to pixel y

// A line of `count` points from x0 to x1 (pixels) along `shape`, as the chart records it.
CanvasCall Line(int count, double x0, double x1, const Shape& shape) {
    std::vector<CanvasPoint> points;
    for (int i = 0; i < count; ++i) {
        const double x = count == 1 ? x0 : x0 + (x1 - x0) * i / (count - 1);
        points.push_back({float(x * 15), float(shape(x) * 15)});
    }
    return CanvasCall::MakePolyline(points, kTrend, kWidthTwips);
}

// A weight-like walk, the same on every run.
Shape Walk(double around, double step) {
    auto values = std::make_shared<std::vector<double>>();
    std::uint32_t seed = 12345;
    double y = around;
    for (int i = 0; i < 8192; ++i) {
        seed = seed * 1664525u + 1013904223u;
        y += (double(seed >> 8) / double(1 << 24) - 0.5) * step;
        y += (around - y) * 0.02;
        values->push_back(y);
    }
    return [values](double x) { return (*values)[std::size_t(x * 8) % values->size()]; };
}

QImage Blank(qreal ratio) {
    QImage image((QSizeF(kSize) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(kBack);
    return image;
}

const QRectF kBox(QPointF(-64, -64), QSizeF(kSize) + QSizeF(128, 128));

// The call as the chart paints it into an image.
QImage Painted(const CanvasCall& call, qreal ratio) {
    QImage image = Blank(ratio);
    QPainter painter(&image);
    PaintCanvasCall(painter, call, kBox, QFont());
    return image;
}

// The same call recorded as vectors, as for a file, then filled by Qt's own rasterizer.
QImage AsVectors(const CanvasCall& call, qreal ratio) {
    QPicture vectors;
    {
        QPainter recorder(&vectors);
        PaintCanvasCall(recorder, call, kBox, QFont());
    }
    QImage image = Blank(ratio);
    QPainter painter(&image);
    painter.drawPicture(QPointF(0, 0), vectors);
    return image;
}

// The plain line every segment is stroked for: round caps and joins.
QImage Stroked(const CanvasCall& call, qreal ratio) {
    QImage image = Blank(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(kTrend.Red, kTrend.Green, kTrend.Blue), double(call.X2) / 15);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QPolygonF polygon;
    for (const CanvasPoint& p : call.Points) polygon << QPointF(double(p.X) / 15, double(p.Y) / 15);
    painter.drawPolyline(polygon);
    return image;
}

int Difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// How much of the line's colour a pixel has, 0 for the background to 1.
double Ink(QRgb c) {
    return double(kBack.green() - qGreen(c)) / double(kBack.green() - kTrend.Green);
}

}  // namespace

class TestChartPicture : public QObject {
    Q_OBJECT
private slots:
    void denseLineFillsAsItsVectors_data();
    void denseLineFillsAsItsVectors();
    void denseLineCoversTheStroke_data();
    void denseLineCoversTheStroke();
};

void TestChartPicture::denseLineFillsAsItsVectors_data() {
    QTest::addColumn<CanvasCall>("call");
    QTest::addColumn<qreal>("ratio");
    const CanvasCall walk = Line(2600, 10.3, 630.6, Walk(120, 6));
    QTest::newRow("walk, 4 points a pixel") << walk << qreal(1);
    QTest::newRow("walk at ratio 2") << walk << qreal(2);
    QTest::newRow("walk at ratio 1.5") << walk << qreal(1.5);
    QTest::newRow("calm wave, 5 points a pixel")
        << Line(3000, 20, 620, [](double x) { return 120 + 40 * std::sin(x / 37); }) << qreal(1);
    QTest::newRow("steep teeth") << Line(2000, 5.5, 600.25, [](double x) {
        return 30 + std::fmod(x * 3.1, 170.0);
    }) << qreal(1);
    QTest::newRow("level between rows")
        << Line(900, 100.2, 400.7, [](double) { return 80.5; }) << qreal(1);
    // A jump at either end: there the band's top and bottom cross each other.
    QTest::newRow("steep ends") << Line(800, 100.9, 300.1, [](double x) {
        return x < 101.1 ? 50 + (x - 100.9) * 300 : x > 299.9 ? 110 - (x - 299.9) * 300 : 110;
    }) << qreal(1);
    // Two weights in one pixel column, far apart: the band is one column wide.
    QTest::newRow("one column") << Line(2, 300.2, 300.6, [](double x) { return x * 40 - 11900; })
                                << qreal(1);
    QTest::newRow("one column at ratio 2")
        << Line(3, 300.2, 300.6, [](double x) { return x * 40 - 11900; }) << qreal(2);
    // Lines of any width the pen allows, anywhere, at screens' ratios: the same every run.
    std::uint32_t seed = 2027;
    const auto next = [&seed](double low, double high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * double(seed >> 8) / double(1 << 24);
    };
    for (int k = 0; k < 12; ++k) {
        const double x0 = next(-40, 300), x1 = x0 + next(0.3, 360);
        const int count = int(next(2, 6) * (x1 - x0)) + 2;
        const double around = next(20, 220), step = next(0.1, 12);
        CanvasCall call = Line(count, x0, x1, Walk(around, step));
        call.X2 = float(next(1.6, 8) * 15);
        const qreal ratio = std::array<qreal, 4>{1, 1.25, 2, 3}[std::size_t(k % 4)];
        QTest::addRow("random %d: %d points, %.1f px wide, ratio %.2f", k, count,
                      double(call.X2) / 15, ratio)
            << call << ratio;
    }
}

// The band filled pixel by pixel gives the pixels Qt's antialiased fill of the same band
// gives (a file keeps the band as a polygon), but for rounding.
void TestChartPicture::denseLineFillsAsItsVectors() {
    QFETCH(CanvasCall, call);
    QFETCH(qreal, ratio);
    const QImage painted = Painted(call, ratio);
    const QImage vectors = AsVectors(call, ratio);
    QCOMPARE(painted.size(), vectors.size());
    int worst = 0, differing = 0, inked = 0, big = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const int d = Difference(painted.pixel(x, y), vectors.pixel(x, y));
            worst = std::max(worst, d);
            differing += d > 0;
            big += d > 1;
            inked += vectors.pixel(x, y) != kBack.rgb();
        }
    }
    QVERIFY2(inked > 20, qPrintable(QString::number(inked)));
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("a pixel %1 levels off; of %2 pixels of the "
                                                   "line %3 differ, %4 by more than a level")
                                        .arg(worst)
                                        .arg(inked)
                                        .arg(differing)
                                        .arg(big)));
}

void TestChartPicture::denseLineCoversTheStroke_data() {
    QTest::addColumn<CanvasCall>("call");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("extraPercent");
    // A trend that rises and falls by less than a pixel from one column to the next. Steeper,
    // the band is thinner than the stroke: it is widened up and down only.
    const CanvasCall trend = Line(2600, 10.3, 630.6, [](double x) {
        return 120 + 30 * std::sin(x / 41) + 8 * std::sin(x / 13.7) + 2 * std::sin(x / 4.1);
    });
    QTest::newRow("trend, 4 points a pixel") << trend << qreal(1) << 2;
    QTest::newRow("trend at ratio 2") << trend << qreal(2) << 2;
    QTest::newRow("calm wave, 5 points a pixel")
        << Line(3000, 20, 620, [](double x) { return 120 + 40 * std::sin(x / 37); }) << qreal(1)
        << 2;
    QTest::newRow("level between rows")
        << Line(900, 100.2, 400.7, [](double) { return 80.5; }) << qreal(1) << 2;
    // The box of one column has corners where the stroke's caps are round.
    QTest::newRow("one column") << Line(2, 300.2, 300.6, [](double x) { return x * 40 - 11900; })
                                << qreal(1) << 12;
    QTest::newRow("one column at ratio 2")
        << Line(3, 300.2, 300.6, [](double x) { return x * 40 - 11900; }) << qreal(2) << 12;
}

// The band is what the stroked line would show: nearly every pixel the stroke colours is
// coloured, and little beside it.
void TestChartPicture::denseLineCoversTheStroke() {
    QFETCH(CanvasCall, call);
    QFETCH(qreal, ratio);
    QFETCH(int, extraPercent);
    const QImage painted = Painted(call, ratio);
    const QImage stroked = Stroked(call, ratio);
    int stroke = 0, missed = 0, extra = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const double want = Ink(stroked.pixel(x, y)), got = Ink(painted.pixel(x, y));
            stroke += want > 0.5;
            missed += want > 0.9 && got < 0.5;
            extra += want < 0.1 && got > 0.5;
        }
    }
    QVERIFY2(stroke > 20, qPrintable(QString::number(stroke)));
    const QString counts =
        QStringLiteral("stroke %1, missed %2, extra %3").arg(stroke).arg(missed).arg(extra);
    QVERIFY2(missed * 50 <= stroke, qPrintable(counts));
    QVERIFY2(extra * 100 <= stroke * extraPercent, qPrintable(counts));
}

QTEST_MAIN(TestChartPicture)
#include "tst_chartpicture.moc"

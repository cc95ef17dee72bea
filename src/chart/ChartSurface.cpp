/*
 * Paints chart operations into an off-screen image and shows that image in the widget. Each
 * drawing call makes sure the image exists, converts twips to logical pixels, paints with its own
 * short-lived QPainter and asks for a repaint; paintEvent then only copies the image. The image
 * carries the screen's pixel ratio, so the drawing code never scales by it.
 */
#include "chart/ChartSurface.h"

#include <QPainter>
#include <QPen>

#include "common/Twips.h"
#include "mainwindow/Fonts.h"

namespace {

QColor ToQColor(Rgb c) { return QColor(c.Red, c.Green, c.Blue); }

QPointF ToPixels(float x, float y) { return {Twips::ToPixelsF(x), Twips::ToPixelsF(y)}; }

}  // namespace

ChartSurface::ChartSurface(int widthTwips, int heightTwips, QWidget* parent) : QWidget(parent) {
    setFixedSize(Twips::ToPixels(widthTwips), Twips::ToPixels(heightTwips));
    // Qt then skips erasing the background, so paintEvent has to supply the pixels itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartSurface::EnsureImage() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // An image of the right size is reused, which keeps what earlier calls drew.
    if (!m_image.isNull() && m_image.size() == pixels) return;
    m_image = QImage(pixels, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, so it is filled before anything is drawn on it.
    m_image.fill(ToQColor(m_back));
}

// Only stores the colour; an existing image changes at the next Clear.
void ChartSurface::SetBackColor(Rgb color) { m_back = color; }

void ChartSurface::Clear() {
    EnsureImage();
    m_image.fill(ToQColor(m_back));
    update();
}

void ChartSurface::DrawLine(float x1, float y1, float x2, float y2, Rgb color) {
    EnsureImage();
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ToQColor(color), 1.0));
    painter.drawLine(ToPixels(x1, y1), ToPixels(x2, y2));
    update();
}

void ChartSurface::DrawCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) {
    EnsureImage();
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ToQColor(outline), 1.0));
    painter.setBrush(filledBlack ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    const qreal r = Twips::ToPixelsF(radius);
    painter.drawEllipse(ToPixels(cx, cy), r, r);
    update();
}

void ChartSurface::DrawText(float x, float y, int fontSize, Rgb color, const QString& text) {
    EnsureImage();
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Point sizes mean 96 logical dpi, as on the widgets, whatever the image's own dpi.
    QFont font = MingFont(fontSize);
    // A 12 point font becomes 16 logical pixels, which the image's pixel ratio then scales.
    font.setPixelSize(qRound(fontSize * 96.0 / 72.0));
    painter.setFont(font);
    painter.setPen(ToQColor(color));
    const QPointF at = ToPixels(x, y);
    // The text is anchored at the box's top-left corner; the generous size just leaves it room.
    painter.drawText(QRectF(at, QSizeF(width() * 4, height() * 4)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    update();
}

void ChartSurface::paintEvent(QPaintEvent*) {
    EnsureImage();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_image);
}

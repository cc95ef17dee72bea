// SPDX-License-Identifier: GPL-3.0-or-later
// The SVG writer, a module of its own: Qt SVG is loaded with it on the first SVG save, never
// at start-up.
#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

#include "chart/widgets/SvgModuleApi.h"

extern "C" Q_DECL_EXPORT bool VornixSvgBytes(const QSize* size, const QString* title,
                                             VornixSvgPaint paint, const void* context,
                                             QByteArray* out) {
    QBuffer buffer(out);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(*size);
    svg.setViewBox(QRect(QPoint(0, 0), *size));
    svg.setResolution(96);  // a logical pixel is a pixel of the file
    svg.setTitle(*title);
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    paint(&painter, context);
    return painter.end();
}
